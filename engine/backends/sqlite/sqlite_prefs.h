// The SQLite settings store. The program installs it at start-up (game code sees only
// platform/prefs.h); the overload with options exists so tests can shorten the wait on a locked
// file.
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

// Opens (or creates) the SQLite store at `path`. A file that is not a sound store is renamed to
// "<path>.damaged-<n>" with an error log line, after its readable values are copied into the
// fresh store made in its place. A file that can be read but not written (read-only, locked, a
// full disk) is used read-only: its values are there and changes wait in memory until the file
// takes them. With no usable file at all the store starts empty and keeps trying to make one.
std::unique_ptr<IPrefsStore> MakeSqlitePrefs(const std::string& path);
std::unique_ptr<IPrefsStore> MakeSqlitePrefs(const std::string& path, const SqlitePrefsOptions& options);

}  // namespace mower
