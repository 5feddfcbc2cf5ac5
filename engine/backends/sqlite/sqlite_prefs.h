// The SQLite settings store's tuning knobs. Game code uses MakeSqlitePrefs(path) from
// platform/prefs.h; this overload exists so tests can shorten the wait on a locked file.
#pragma once

#include <memory>
#include <string>

#include "platform/prefs.h"

namespace mower {

struct SqlitePrefsOptions {
    // How long one open or one write waits for another process that holds the file's lock
    // (milliseconds of real time) before it gives up and logs the failure.
    int busyTimeoutMs = 1000;
    // How long after a failed write Tick() tries again (milliseconds of real time); each change in
    // between also tries.
    int retryIntervalMs = 2000;
};

std::unique_ptr<IPrefsStore> MakeSqlitePrefs(const std::string& path, const SqlitePrefsOptions& options);

}  // namespace mower
