// The one-time tutorial overlay of a player's first match: an animated hand over the field that
// waits for a tap; the tap starts the countdown (through the scene-bound `startTimer` event),
// stores `tutorial` = 1 and hides the overlay. A player who has seen it never sees it again.
// Limits: the overlay sits behind the loading panel in the scene, so it cannot be tapped before
// the panel has slid away. The hand loops forever on real time until the overlay goes.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/tween.h"

namespace mower {

class Tutorial : public Component {
    MOWER_COMPONENT(Tutorial, Component)
public:
    UiEvent startTimer;            // invoked on dismissal; the scene binds StartTimer.TimerOn
    Ref<GameObject> trHand;        // the hand image
    std::vector<glm::vec2> kurva;  // an easing curve kept with the overlay's data; unused

    static void Reflect(TypeBuilder<Tutorial>& t);

    void Awake() override;
    // Bound to the overlay's tap target.
    void OnClick();

private:
    void AnimateHand();
    Sequence hand_;
};

}  // namespace mower
