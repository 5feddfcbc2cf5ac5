// Service set-up shared by the program's modes.
#include "app/setup.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#if MOWER_DESKTOP
#include "engine/backends/curl/curl_http.h"
#endif
#if MOWER_HAVE_SQLITE
#include "engine/backends/sqlite/sqlite_prefs.h"
#endif
#include "engine/core/notify/notification_schedule.h"
#include "engine/core/world.h"
#include "platform/ads.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/notifications.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "sdk/EventJournal.h"
#if MOWER_DESKTOP
#include "engine/backends/curl/curl_http.h"
#endif

namespace mower {

namespace fs = std::filesystem;

// Picks the folders for resources and saved data, and installs and removes the process-wide
// services that game code reaches through static calls. SetUpHeadless installs the device, audio,
// HTTP and notifications first and the store last, since its kind depends on whether a data folder
// was given. ShutDownServices takes the services away again once a mode's work is done. The two
// folder lookups only compute paths; they create nothing.
std::string FindResourcesDir() {
    if (const char* env = std::getenv("MOWER_RESOURCES"); env && *env) return env;
    std::error_code ec;
    // The error_code form reports a failed link read instead of throwing, so the relative fallback
    // at the end is used.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path candidate :
             {exe.parent_path() / "resources", exe.parent_path() / "../share/mower-arena/resources",
              exe.parent_path() / "../resources"}) {
            if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec).string();
        }
    }
    return "resources";
}

// A variable set to an empty string counts as unset. With XDG_DATA_HOME empty and HOME=/home/u
// this gives /home/u/.local/share/mower-arena.
std::string DataDir(const Options& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "mower-arena").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local/share/mower-arena").string();
    return "mower-arena-data";
}

void ShutDownServices() {
    // Objects go first, while the services are still installed, so teardown code that calls a
    // service still finds one.
    World::Get().Reset();
    AdNetworks::Reset();
    Http::Install(nullptr);
    Notifications::Install(nullptr);
    Audio::Install(nullptr);
    Prefs::Install(nullptr);
}

void SetUpHeadless(const Options& options) {
    Resources::SetRoot(FindResourcesDir());
    Application::Install(std::make_unique<HeadlessDevice>());
    Audio::Install(MakeNullAudio());
    // Offline unless asked: scripted runs must not depend on the network, except the ones that
    // talk to a server of their own on this machine.
#if MOWER_DESKTOP
    Http::Install(options.online ? MakeCurlHttp() : MakeOfflineHttp());
#else
    if (options.online) Log::Error("--online: this build has no HTTP client; running offline");
    Http::Install(MakeOfflineHttp());
#endif
    // Headless runs record reminders; the runner's `notifications` lists them.
    Notifications::Install(std::make_unique<RecordingNotifications>());
    if (!options.dataDir.empty()) {
        std::error_code ec;
        // The folder has to exist before SQLite opens settings.db inside it.
        fs::create_directories(options.dataDir, ec);
        Application::SetPersistentDataPath(options.dataDir);
#if MOWER_HAVE_SQLITE
        Prefs::Install(MakeSqlitePrefs((fs::path(options.dataDir) / "settings.db").string()));
#else
        Log::Error("--data: this build has no SQLite store; settings are kept in memory for this run");
        Prefs::Install(MakeMemoryPrefs());
#endif
        EventJournal::SetFolder(options.dataDir);
    } else {
        // The path is set but no folder is created here, and settings last only as long as the
        // process.
        Application::SetPersistentDataPath(DataDir(options));
        Prefs::Install(MakeMemoryPrefs());
    }
}

}  // namespace mower
