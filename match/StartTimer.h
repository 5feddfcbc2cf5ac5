// The 3-2-1 countdown before a match: countdown music, the numbers growing on the label, then the
// match music with the localized start word, and `GameMain.gameOverDO` cleared so the clock and
// every match object start. Started by the loading panel or by the tutorial's dismissal.
// Limits: all waits are real time (the countdown keeps its pace under a changed time scale); the
// countdown object destroys itself 2 s after the start word. A second TimerOn() while counting
// starts a second routine, as the callers never do.
#pragma once

#include "platform/component.h"
#include "platform/coroutine.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace mower {

class StartTimer : public Component {
    MOWER_COMPONENT(StartTimer, Component)
public:
    Ref<Text> txtTime;       // the countdown label (scene)
    Ref<GameObject> trTime;  // the label's object, bound at the first frame

    static void Reflect(TypeBuilder<StartTimer>& t);

    void Start() override;
    // Starts the countdown routine.
    void TimerOn();

private:
    Coroutine timer();
    void ShowScaled(const std::string& text);
};

}  // namespace mower
