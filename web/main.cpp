// The game in the browser: browser services, then the loop the page's animation frames drive.
#include <emscripten.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <string>

#include "app/scenario_runner.h"
#include "engine/backends/web/web_app.h"
#include "engine/core/notify/notification_schedule.h"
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
    Application::SetPersistentDataPath("/data");
    Prefs::Install(MakeWebPrefs());
    Audio::Install(MakeNullAudio());
    Http::Install(MakeOfflineHttp());
    Notifications::Install(std::make_unique<RecordingNotifications>());
    Random::Seed(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return StartWebLoop() ? 0 : 1;
}

// The page's (and the browser test's) window into the game: the scenario runner's `get`, e.g.
// "GameMain.state" or "Player/Mower Transform.position". Returns the runner's answer or its error.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mower_web_get(const char* what) {
    static std::string answer;
    std::ostringstream out, err;
    mower::ScenarioRunner runner(out, err);
    runner.RunLine(std::string("get ") + (what ? what : ""), 1);
    answer = out.str().empty() ? "error: " + err.str() : out.str();
    while (!answer.empty() && answer.back() == '\n') answer.pop_back();
    return answer.c_str();
}
