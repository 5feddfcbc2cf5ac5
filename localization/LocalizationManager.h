// Chooses the active text language from the device language when it is created, then refreshes
// every active LocalizeText of the loaded scenes. One sits on the long-lived "DontDestroy"
// object, so the choice is made once per app start; a scene may carry another, which makes the
// same choice again.
// Limits: languages outside the game's table get English; Chinese (Simplified) gets English and
// Chinese (Traditional) gets "cn", as the dictionary holds only the traditional texts.
#pragma once

#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class LocalizationManager : public Component {
    MOWER_COMPONENT(LocalizationManager, Component)
public:
    // The dictionary code for one of the engine's language names ("Russian" -> "ru").
    static std::string CodeForLanguage(std::string_view systemLanguage);

    // activeLanguage <- the device language's code, then UpdateTexts().
    static void AutoChange();
    static void UpdateTexts();

    void Awake() override { AutoChange(); }
};

}  // namespace mower
