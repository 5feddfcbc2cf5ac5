// The desktop device over SDL2: the device language from the preferred locales, reachability
// from the network interfaces, opening an address, quitting.
#pragma once

#include <string>

#include "platform/app.h"

namespace mower {

class SdlDevice final : public IDevice {
public:
    std::string SystemLanguage() const override;
    NetworkReachability Reachability() const override;
    void OpenURL(const std::string& url) override;
    void Quit() override { quit_ = true; }
    std::string PlatformName() const override;
    bool quitRequested() const { return quit_; }

private:
    bool quit_ = false;
};

// Maps a locale ("pt_BR", "zh-Hant-TW", "sr") to the engine's language name ("Portuguese",
// "ChineseTraditional"); "Unknown" for anything else.
std::string LanguageNameFromLocale(const std::string& language, const std::string& country);

}  // namespace mower
