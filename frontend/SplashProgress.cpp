// The splash's loading bar.
#include "frontend/SplashProgress.h"

#include <algorithm>
#include <cmath>

#include "frontend/Splash.h"
#include "platform/time.h"

namespace mower {

MOWER_REGISTER(SplashProgress)

void SplashProgress::Reflect(TypeBuilder<SplashProgress>& t) {
    t.Field("splash", &SplashProgress::splash)
        .Field("fill", &SplashProgress::fill)
        .Field("label", &SplashProgress::label)
        .Field("progress", &SplashProgress::progress);
}

void SplashProgress::Awake() {
    // Taken before the splash's first frame counts its first step.
    if (Splash* s = splash.Get()) steps_ = std::max(s->timer + 1, 1);
}

void SplashProgress::Update() {
    Splash* s = splash.Get();
    if (steps_ <= 0 || !s) return;
    // The splash lowers its timer as each half-second wait begins; between two changes the bar
    // runs on by game time, so it moves smoothly and is full when the last wait ends.
    if (s->timer != lastTimer_) {
        lastTimer_ = s->timer;
        stepStarted_ = Time::time();
    }
    const int done = std::clamp(steps_ - 2 - s->timer, 0, steps_);
    const double within = std::clamp((Time::time() - stepStarted_) / 0.5, 0.0, 1.0);
    progress = float(std::clamp((done + within) / steps_, 0.0, 1.0));
    if (Image* image = fill.Get()) image->fillAmount = progress;
    if (Text* text = label.Get()) text->text = std::to_string(int(std::floor(progress * 100.0f))) + "%";
}

}  // namespace mower
