// Browser device services.
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "engine/backends/web/web_app.h"
#include "engine/core/locale_name.h"
#include "platform/log.h"

namespace mower {

namespace {

// clang-format off
EM_JS(char*, mower_js_languages, (), {
    var list = (navigator.languages && navigator.languages.length) ? navigator.languages : [navigator.language || ""];
    return stringToNewUTF8(list.join(","));
});
EM_JS(int, mower_js_online, (), { return navigator.onLine ? 1 : 0; });
// With "noopener" the opened page gets no window.opener reference back to the game's page.
EM_JS(void, mower_js_open, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener");
});
// clang-format on

class WebDevice final : public IDevice {
public:
    // Tries the browser's languages in order of preference and returns the first one
    // LanguageNameFromLocale knows, so an unsupported first choice falls through to the next.
    std::string SystemLanguage() const override {
        char* raw = mower_js_languages();
        std::string all = raw ? raw : "";
        // stringToNewUTF8 allocated the text with malloc; it is already copied into `all`, and
        // free accepts null.
        std::free(raw);
        std::size_t start = 0;
        // For "fr,de" start goes 0, 3, 6 and the loop ends, as 6 is past the size of 5; an empty
        // list still gets one pass with an empty tag.
        while (start <= all.size()) {
            std::size_t end = all.find(',', start);
            if (end == std::string::npos) end = all.size();
            std::string tag = all.substr(start, end - start);
            std::size_t dash = tag.find_first_of("-_");
            std::string lang = tag.substr(0, dash), country;
            if (dash != std::string::npos) {
                // Taken after the last separator, so "zh-Hans-CN" gives "zh" and "CN", skipping
                // the script in the middle.
                country = tag.substr(tag.find_last_of("-_") + 1);
                // "zh-Hant" names the script, not the country; the mapping looks at the whole tag.
                if (tag.find("Hant") != std::string::npos) lang = "zh-hant";
            }
            std::string name = LanguageNameFromLocale(lang, country);
            if (name != "Unknown") return name;
            start = end + 1;
        }
        return "Unknown";
    }
    NetworkReachability Reachability() const override {
        // navigator.onLine does not tell the kind of connection, so being online is always
        // reported as ViaLocalArea.
        return mower_js_online() ? NetworkReachability::ViaLocalArea : NetworkReachability::NotReachable;
    }
    void OpenURL(const std::string& url) override {
        // The caller has already refused anything but http and https.
        mower_js_open(url.c_str());
    }
    void Quit() override { Log::Info("web: a page cannot quit itself; ignored"); }
    std::string PlatformName() const override { return "Web"; }
};

}  // namespace

std::unique_ptr<IDevice> MakeWebDevice() {
    return std::make_unique<WebDevice>();
}

}  // namespace mower
