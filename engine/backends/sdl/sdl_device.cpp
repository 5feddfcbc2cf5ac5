// SDL2 device services. SDL_OpenURL runs the desktop's opener in a child and reports only that it
// launched; the caller has already refused anything but http and https.
#include "engine/backends/sdl/sdl_device.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/log.h"

namespace mower {

std::string LanguageNameFromLocale(const std::string& languageIn, const std::string& countryIn) {
    std::string lang = languageIn, country = countryIn;
    std::transform(lang.begin(), lang.end(), lang.begin(), [](unsigned char c) { return std::tolower(c); });
    std::transform(country.begin(), country.end(), country.begin(), [](unsigned char c) { return std::toupper(c); });
    // "zh-Hant" arrives as one language string on some systems.
    if (lang.rfind("zh", 0) == 0) {
        bool traditional = lang.find("hant") != std::string::npos || country == "TW" || country == "HK" || country == "MO";
        return traditional ? "ChineseTraditional" : "ChineseSimplified";
    }
    lang = lang.substr(0, lang.find_first_of("-_"));
    static const std::map<std::string, std::string> kNames = {
        {"af", "Afrikaans"},  {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
        {"ca", "Catalan"},    {"cs", "Czech"},      {"da", "Danish"},     {"nl", "Dutch"},      {"en", "English"},
        {"et", "Estonian"},   {"fo", "Faroese"},    {"fi", "Finnish"},    {"fr", "French"},     {"de", "German"},
        {"el", "Greek"},      {"he", "Hebrew"},     {"iw", "Hebrew"},     {"hu", "Hungarian"},  {"is", "Icelandic"},
        {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},    {"ja", "Japanese"},   {"ko", "Korean"},
        {"lv", "Latvian"},    {"lt", "Lithuanian"}, {"nb", "Norwegian"},  {"nn", "Norwegian"},  {"no", "Norwegian"},
        {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},    {"sr", "SerboCroatian"},
        {"hr", "SerboCroatian"}, {"sk", "Slovak"},  {"sl", "Slovenian"},  {"es", "Spanish"},    {"sv", "Swedish"},
        {"th", "Thai"},       {"tr", "Turkish"},    {"uk", "Ukrainian"},  {"vi", "Vietnamese"}, {"hi", "Hindi"},
    };
    auto it = kNames.find(lang);
    return it == kNames.end() ? "Unknown" : it->second;
}

std::string SdlDevice::SystemLanguage() const {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    std::string name = "Unknown";
    if (locales) {
        for (SDL_Locale* l = locales; l->language; ++l) {
            name = LanguageNameFromLocale(l->language, l->country ? l->country : "");
            if (name != "Unknown") break;
        }
        SDL_free(locales);
    }
    return name;
}

NetworkReachability SdlDevice::Reachability() const {
    // As well as a desktop can tell: a running interface other than loopback.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr) continue;
        unsigned flags = a->ifa_flags;
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) up = true;
    }
    freeifaddrs(list);
    return up ? NetworkReachability::ViaLocalArea : NetworkReachability::NotReachable;
}

void SdlDevice::OpenURL(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) Log::Error(std::string("could not open the address: ") + SDL_GetError());
}

std::string SdlDevice::PlatformName() const {
    std::string p = SDL_GetPlatform();
    return p;
}

}  // namespace mower
