// The game in the browser: browser services, then the loop the page's animation frames drive.
#include <emscripten.h>

#include <chrono>
#include <cstdlib>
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
#include "services/BuildSettings.h"

namespace {

// A page opened from this machine may name a local promotion server, ?promo=http://127.0.0.1:PORT/
// (the browser test and developers run tools/promo_server on a port of their choosing). Anything
// else, and the parameter on a page served from elsewhere, is ignored.
// clang-format off
EM_JS(char*, mower_js_local_promo_server, (), {
    var params = new URLSearchParams(location.search);
    if (!params.has("promo")) return 0;
    var loopback = function (host) { return host === "127.0.0.1" || host === "localhost" || host === "[::1]"; };
    var address = null;
    try { address = new URL(params.get("promo")); } catch (e) { address = null; }
    if (!loopback(location.hostname) || !address || address.protocol !== "http:" || !loopback(address.hostname) ||
        address.pathname !== "/" || address.search || address.username || address.password) {
        return stringToNewUTF8("");
    }
    return stringToNewUTF8(address.origin + "/");
});
// clang-format on

void UseLocalPromotionServer() {
    char* raw = mower_js_local_promo_server();
    if (!raw) return;
    const std::string address = raw;
    std::free(raw);
    if (address.empty()) {
        mower::Log::Error(
            "web: ignored ?promo= (only http://127.0.0.1:PORT/ or localhost, on a page served "
            "from this machine)");
        return;
    }
    // After the shipped settings are read (step 10), before any scene asks for offers.
    mower::Application::RegisterBootStep(11, "local promotion server", [address] {
        mower::BuildSettings::Set("crossPromotion.baseUrl", address);
        mower::Log::Info("web: promotion server " + address + " (from the page's address)");
    });
}

}  // namespace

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
    UseLocalPromotionServer();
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
