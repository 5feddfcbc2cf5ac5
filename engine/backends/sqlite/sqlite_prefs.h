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
};

// Opens (or creates) the store at `path`. A file that is not a readable store is renamed to
// "<path>.damaged-<n>" with an error log line and a fresh store is created in its place.
// Returns the in-memory store, with an error log line, when the folder cannot be written at all.
std::unique_ptr<IPrefsStore> MakeSqlitePrefs(const std::string& path);
std::unique_ptr<IPrefsStore> MakeSqlitePrefs(const std::string& path, const SqlitePrefsOptions& options);

}  // namespace mower
