// The loading panel before a match: one row per mower (name, icon, progress bar and percentage)
// whose bars fill at random speeds; then the panel slides up and, for a player who has seen the
// tutorial, starts the countdown. Otherwise the tutorial overlay starts it when it is tapped.
// Limits: the panel is built with exactly 10 rows (its end test waits for 10 full bars; any other
// row count is logged at the first frame and the panel never finishes). Row 0 is the player; the
// other rows' icons are random and need not match the bots. All waits are real time.
#pragma once

#include <vector>

#include "match/CarIcon.h"
#include "match/StartTimer.h"
#include "platform/component.h"
#include "platform/coroutine.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace mower {

class LoadPlayer : public Component {
    MOWER_COMPONENT(LoadPlayer, Component)
public:
    static constexpr int kRows = 10;

    std::vector<Ref<CarIcon>> CarModel;   // icons per model, then per skin
    std::vector<Ref<Text>> Name;          // one per row
    std::vector<Ref<Text>> Percent;       // one per row
    std::vector<Ref<Image>> Car;          // one per row; row 0 is the player
    std::vector<Ref<Image>> ProgressBar;  // filled images, one per row
    Ref<StartTimer> StartTime;            // the countdown of this scene
    Ref<GameObject> _transform;           // the panel itself, bound at the first frame

    static void Reflect(TypeBuilder<LoadPlayer>& t);

    void Start() override;

private:
    Coroutine LoadInfo();
    void PickIcons();
    void ShowNames();
    void SlideAway();
};

}  // namespace mower
