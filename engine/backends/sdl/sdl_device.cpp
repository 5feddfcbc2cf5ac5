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
    if (SDL_OpenURL(url.c_str()) != 0)
        Log::Error(std::string("could not open the address: ") + SDL_GetError());
}

std::string SdlDevice::PlatformName() const {
    std::string p = SDL_GetPlatform();
    return p;
}

}  // namespace mower
