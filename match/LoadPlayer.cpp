// The loading panel: icons, names from the leaderboard, bars filling, the slide away.
#include "match/LoadPlayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "match/LeaderBoard.h"
#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/tween.h"
#include "progression/Var.h"

namespace mower {

// Fills the loading panel's rows with random progress that measures no real loading. Start
// launches one coroutine, LoadInfo, which resets the rows, picks icons, waits before copying names
// from the leaderboard, and then steps the bars until they are full. SlideAway ends the sequence:
// its tween's completion starts the countdown when the tutorial flag allows it and hides the
// panel.
MOWER_REGISTER(LoadPlayer)

void LoadPlayer::Reflect(TypeBuilder<LoadPlayer>& t) {
    t.Field(MOWER_MEMBER(CarModel))
        .Field(MOWER_MEMBER(Name))
        .Field(MOWER_MEMBER(Percent))
        .Field(MOWER_MEMBER(Car))
        .Field(MOWER_MEMBER(ProgressBar))
        .Field(MOWER_MEMBER(StartTime))
        .Field(MOWER_MEMBER(_transform));
}

void LoadPlayer::Start() {
    _transform = gameObject();
    if (ProgressBar.size() != kRows || Percent.size() != kRows || Car.size() != kRows || Name.size() != kRows)
        Log::Error("LoadPlayer: the panel needs exactly " + std::to_string(kRows) +
                   " rows of bars, labels and icons");
    StartCoroutine(LoadInfo());
}

void LoadPlayer::PickIcons() {
    // Returns a pointer into the model's own CarSkin list, or null for an index out of range or an
    // unset model. On null the row keeps the sprite it already had.
    auto iconOf = [this](int model, int skin) -> const std::string* {
        if (model < 0 || model >= static_cast<int>(CarModel.size()) || !CarModel[model]) return nullptr;
        const auto& skins = CarModel[model]->CarSkin;
        if (skin < 0 || skin >= static_cast<int>(skins.size())) return nullptr;
        return &skins[skin];
    };
    for (std::size_t row = 0; row < Car.size(); ++row) {
        const std::string* icon = nullptr;
        if (row == 0) {
            icon = iconOf(Var::actModel, Var::actSkin);
            if (!icon)
                Log::Error("LoadPlayer: no icon for model " + std::to_string(Var::actModel.get()) + " skin " +
                           std::to_string(Var::actSkin.get()));
        } else if (!CarModel.empty()) {
            int model = Random::Range(0, static_cast<int>(CarModel.size()) - 1);
            int skins = CarModel[model] ? static_cast<int>(CarModel[model]->CarSkin.size()) : 0;
            if (skins > 0) icon = iconOf(model, Random::Range(0, skins - 1));
        }
        if (icon && Car[row]) Car[row]->sprite = *icon;
    }
}

// Copies names in the leaderboard's own order. Entries past the last label are dropped, and labels
// past the last entry keep their text.
void LoadPlayer::ShowNames() {
    if (!LeaderBoard::Instance) return;
    std::size_t row = 0;
    for (const auto& entry : LeaderBoard::Instance->Leaderboard) {
        if (row >= Name.size()) break;
        if (Name[row]) Name[row]->text = entry.first;
        ++row;
    }
}

Coroutine LoadPlayer::LoadInfo() {
    for (auto& label : Percent)
        if (label) label->text = "0%";
    for (auto& bar : ProgressBar)
        if (bar) bar->fillAmount = 0.0f;
    PickIcons();

    // By now the player and every bot have registered with the leaderboard.
    co_await WaitForSecondsRealtime{0.5f};
    ShowNames();

    for (;;) {
        int full = 0;
        for (std::size_t i = 0; i < ProgressBar.size(); ++i) {
            Image* bar = ProgressBar[i].Get();
            if (!bar) continue;
            // Each step adds at most 0.03, so a bar needs at least 34 steps, about one second. The
            // clamp makes the last value exactly 1.0, which the equality test below relies on;
            // truncation keeps 0.999 at "99%", so "100%" shows only on a full bar.
            bar->fillAmount = std::min(bar->fillAmount + Random::Range(0.0f, 0.03f), 1.0f);
            if (i < Percent.size() && Percent[i])
                Percent[i]->text =
                    std::to_string(static_cast<int>(std::trunc(bar->fillAmount * 100.0f))) + "%";
            if (bar->fillAmount == 1.0f) ++full;
        }
        if (full == kRows) break;
        co_await WaitForSecondsRealtime{0.03f};
    }
    SlideAway();
}

void LoadPlayer::SlideAway() {
    GameObject* panel = _transform.Get();
    if (!panel) return;
    // SetUpdate(true) runs the slide on unscaled time, like the waits in LoadInfo.
    Tween::LocalMoveY(panel, 1700.0f, 1.5f).SetUpdate(true).OnComplete([this] {
        if (Var::tutorial == 1 && StartTime) StartTime->TimerOn();
        gameObject()->SetActive(false);
    });
}

}  // namespace mower
