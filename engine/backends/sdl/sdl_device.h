// The desktop device over SDL2: the device language from the preferred locales, reachability
// from the network interfaces, opening an address, quitting.
#pragma once

#include <string>

#include "engine/core/locale_name.h"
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

}  // namespace mower
