// The match start countdown.
#include "match/StartTimer.h"

#include <string>

#include "frontend/DontDestroy.h"
#include "localization/Localizator.h"
#include "match/GameMain.h"
#include "platform/gameobject.h"
#include "platform/tween.h"
#include "progression/Var.h"
#include "services/AnalHelper.h"

namespace mower {

// Runs the countdown as one coroutine, started by TimerOn and ended by destroying the object.
// ShowScaled swaps the number and resets the label's scale, then timer() grows it with a tween.
// Clearing gameOverDO releases the match about 3.2 s in (0.5 s, then three numbers of 0.9 s each);
// the level-start event goes out 2 s later.
MOWER_REGISTER(StartTimer)

void StartTimer::Reflect(TypeBuilder<StartTimer>& t) {
    t.Field(MOWER_MEMBER(txtTime)).Field(MOWER_MEMBER(trTime)).Method("TimerOn", &StartTimer::TimerOn);
}

void StartTimer::Start() {
    if (txtTime) trTime = txtTime->gameObject();
}

void StartTimer::TimerOn() {
    StartCoroutine(timer());
}

void StartTimer::ShowScaled(const std::string& text) {
    if (GameObject* label = trTime.Get()) {
        // The last number's growth is still running; stop it so it cannot overwrite the reset.
        Tweens::Kill(label);
        label->transform().SetLocalScale(glm::vec3(1.0f));
    }
    if (txtTime) txtTime->text = text;
}

Coroutine StartTimer::timer() {
    co_await WaitForSecondsRealtime{0.5f};
    if (DontDestroy::Instance) DontDestroy::Instance->PlayFonMusic(3, 0.8f);
    for (int n = 3; n >= 1; --n) {
        ShowScaled(std::to_string(n));
        if (GameObject* label = trTime.Get()) {
            // Only x and y grow. The tween lasts 1 s but the next number comes after 0.9 s, so
            // each growth is cut slightly short.
            glm::vec3 to = label->transform().localScale();
            to.x = to.y = 2.0f;
            Tween::Scale(label, to, 1.0f).SetUpdate(true);
        }
        co_await WaitForSecondsRealtime{0.9f};
    }
    // Besides clearing the last number, this returns the label to scale 1, so the start word
    // appears at normal size.
    ShowScaled(std::string());
    if (DontDestroy::Instance) DontDestroy::Instance->PlayFonMusic(2, 1.0f);
    if (txtTime) txtTime->text = Localizator::GetTextValue("start");
    if (GameMain::Instance) GameMain::Instance->gameOverDO = false;

    co_await WaitForSecondsRealtime{2.0f};
    // The stored count may be anything, up to INT_MAX; the level shown stops there too.
    const int next = SaturatingAdd(Var::counterGame, 1);
    std::string level = std::to_string(next);
    if (Var::newPlayer == 1) {
        AnalHelper::SendReportB("level_start", "level", EventParam(next));
        AnalHelper::FlushReportsB();
    }
    AnalHelper::SendEvent(AnalHelper::TypeEvent::EV_START, level);
    // Kept last because the coroutine runs on this object.
    Destroy(gameObject());
}

}  // namespace mower
