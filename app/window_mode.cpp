// The windowed game (and --screenshot): desktop services, then the SDL2 main loop.
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/options.h"
#include "app/setup.h"
#if MOWER_DESKTOP
#include "engine/backends/sdl/sdl_app.h"
#endif
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/http.h"
#include "platform/prefs.h"
#include "platform/resources.h"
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
    std::string data = DataDir(options);
    std::error_code ec;
    fs::create_directories(data, ec);
    Application::SetPersistentDataPath(data);
    Prefs::Install(MakeSqlitePrefs((fs::path(data) / "settings.db").string()));
    EventJournal::SetFolder(data);
    Audio::Install(MakeOpenALAudio());
    Http::Install(MakeCurlHttp());

    DesktopOptions desktop;
    desktop.fullscreen = options.fullscreen;
    desktop.firstScene = options.scene;
    desktop.screenshotPath = options.screenshot;
    desktop.screenshotAfter = options.after;
    int status = RunDesktop(desktop);
    ShutDownServices();
    return status;
#endif
}

}  // namespace mower
