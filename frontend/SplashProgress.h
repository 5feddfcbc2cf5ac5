// The splash's loading bar: fills as the splash's half-second steps run out, and names the
// share in its label ("42%"). It reads the splash's `timer` (its starting count is taken at the
// first frame) and eases between steps by game time, so the bar moves smoothly to full just as
// the menu loads.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace mower {

class Splash;

class SplashProgress : public Component {
    MOWER_COMPONENT(SplashProgress, Component)
public:
    Ref<Splash> splash;  // the splash whose steps are shown
    Ref<Image> fill;     // a Filled image: its fillAmount is the progress
    Ref<Text> label;     // optional: the progress in whole percent
    float progress = 0.0f;

    static void Reflect(TypeBuilder<SplashProgress>& t);
    void Awake() override;
    void Update() override;

private:
    int steps_ = 0;  // the splash's waits in all (its starting timer + 1)
    int lastTimer_ = 1 << 30;
    double stepStarted_ = 0;
};

}  // namespace mower
