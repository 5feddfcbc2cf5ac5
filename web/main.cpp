// The game in the browser: browser services, then the loop the page's animation frames drive.
#include <emscripten.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <string>

#include "app/scenario_runner.h"
#include "engine/backends/gles/text_cache.h"
#include "engine/backends/openal/openal_factory.h"
#include "engine/backends/web/web_app.h"
#include "engine/core/notify/notification_schedule.h"
#include "engine/core/text/font_packages.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/notifications.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "sdk/EventJournal.h"

int main() {
    using namespace mower;
    Log::SetEcho(true);
    Resources::SetRoot("/resources");  // where the data package is mounted
    Application::Install(MakeWebDevice());
    InstallWebFontPackages();
    Application::SetPersistentDataPath("/data");
    Prefs::Install(MakeWebPrefs());
    Audio::Install(MakeOpenALAudio());
    Http::Install(MakeWebHttp());
    Notifications::Install(std::make_unique<RecordingNotifications>());
    Random::Seed(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return StartWebLoop() ? 0 : 1;
}

// The page's (and the browser test's) window into the game: the scenario runner's reading
// commands, "get CLASS.FIELD", "get PATH COMPONENT.FIELD", "scene", "find PATH", "count PATH".
// "fonts" answers "missing=N PACKAGE=STATE...": the missing-glyph boxes drawn in the last frame
// and the font packages asked for (fetching, ready, failed).
// Returns the runner's answer, or "error: ..." (commands that change the game are refused).
extern "C" EMSCRIPTEN_KEEPALIVE const char* mower_web_query(const char* line) {
    static std::string answer;
    std::string text = line ? line : "";
    std::string cmd = text.substr(0, text.find(' '));
    if (text == "fonts") {
        answer = "missing=" + std::to_string(mower::TextCache::MissingGlyphsLastFrame());
        const std::string packages = mower::FontPackages::Describe();
        if (!packages.empty()) answer += " " + packages;
        return answer.c_str();
    }
    if (cmd != "get" && cmd != "scene" && cmd != "find" && cmd != "count") {
        answer = "error: only get, scene, find and count are answered here";
        return answer.c_str();
    }
    if (cmd == "scene" && text != "scene") {
        answer = "error: loading a scene is not answered here";
        return answer.c_str();
    }
    std::ostringstream out, err;
    mower::ScenarioRunner runner(out, err);
    runner.RunLine(text, 1);
    answer = out.str().empty() ? "error: " + err.str() : out.str();
    while (!answer.empty() && answer.back() == '\n') answer.pop_back();
    return answer.c_str();
}
