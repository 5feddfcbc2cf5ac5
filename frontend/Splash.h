// The opening screen: counts `timer` half-second steps of game time from its first frame, then
// loads the main menu "StartScreen" directly (not behind the loading screen). With the default
// 10 it waits eleven times, so the menu comes 5.5 s after the splash scene starts; a negative
// timer loads at once.
#pragma once

#include "platform/component.h"
#include "platform/coroutine.h"
#include "platform/reflect.h"

namespace mower {

class Splash : public Component {
    MOWER_COMPONENT(Splash, Component)
public:
    int timer = 10;  // remaining half-second steps

    static void Reflect(TypeBuilder<Splash>& t);
    void Start() override;

private:
    Coroutine splashScreen();
};

}  // namespace mower
