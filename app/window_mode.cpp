// The windowed game (and --screenshot): desktop services, then the SDL2 main loop.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <system_error>

#include <unistd.h>

#include "app/autopilot.h"
#include "app/options.h"
#include "app/setup.h"
#if MOWER_DESKTOP
#include "engine/backends/curl/curl_http.h"
#include "engine/backends/notify/desktop_notifications.h"
#include "engine/backends/openal/openal_factory.h"
#include "engine/backends/sdl/sdl_app.h"
#include "engine/backends/sqlite/sqlite_prefs.h"
#endif
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/http.h"
#include "platform/notifications.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "sdk/EventJournal.h"

namespace mower {

int RunWindow(const Options& options) {
#if !MOWER_DESKTOP
    (void)options;
    std::cerr << "mower: this build has no window (configured without the desktop backends);\n"
                 "run it headless: mower --headless --script FILE|-\n";
    return 1;
#else
    namespace fs = std::filesystem;
    Resources::SetRoot(FindResourcesDir());
    std::error_code ec;
    if (!options.screenshot.empty() && options.dataDir.empty()) {
        // A screenshot plays as a new player would and never touches the player's own profile:
        // an in-memory store, and a scratch folder for whatever the services write.
        fs::path scratch = fs::temp_directory_path(ec) / ("mower-shot-" + std::to_string(::getpid()));
        fs::create_directories(scratch, ec);
        Application::SetPersistentDataPath(scratch.string());
        Prefs::Install(MakeMemoryPrefs());
    } else {
        std::string data = DataDir(options);
        fs::create_directories(data, ec);
        Application::SetPersistentDataPath(data);
        Prefs::Install(MakeSqlitePrefs((fs::path(data) / "settings.db").string()));
        EventJournal::SetFolder(data);
    }

    Audio::Install(MakeOpenALAudio());
    Http::Install(MakeCurlHttp());
    // A screenshot replays virtual time: it must not show or drop the player's real reminders.
    if (options.screenshot.empty())
        Notifications::Install(MakeDesktopNotifications(WallClock::UnixSeconds()));

    // Screenshots replay the same match for the same --seed; play draws a new one each time.
    Random::Seed(options.screenshot.empty()
                     ? static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())
                     : options.seed);

    DesktopOptions desktop;
    desktop.fullscreen = options.fullscreen;
    if (options.width > 0) {
        desktop.width = options.width;
        desktop.height = options.height;
    }
    desktop.firstScene = options.scene;
    desktop.screenshotPath = options.screenshot;
    desktop.screenshotAfter = options.after;
    desktop.frameStats = options.frameStats;
    std::unique_ptr<Autopilot> pilot;
    std::string pilotScene;
    if (options.autopilot) {
        // A fresh pilot for every match scene, as the simulator does.
        desktop.beforeFrame = [&pilot, &pilotScene, &options] {
            std::string scene = SceneManager::ActiveSceneName();
            if (scene != pilotScene) {
                if (pilot) pilot->Release();
                pilot.reset();
                pilotScene = scene;
                if (scene == "GameScreen") pilot = std::make_unique<Autopilot>(options.seed);
            }
            if (pilot) pilot->Step();
        };
    }
    int status = RunDesktop(desktop);
    ShutDownServices();
    if (!options.screenshot.empty() && options.dataDir.empty())
        fs::remove_all(fs::temp_directory_path(ec) / ("mower-shot-" + std::to_string(::getpid())), ec);
    return status;
#endif
}

}  // namespace mower
