// A popup's rise, pop and fade.
#include "match/PopupRise.h"

#include <algorithm>

#include "platform/gameobject.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace mower {

// Plays a popup's motion from a state captured once. Awake stores the resting place, scale and
// label alpha, and each OnEnable starts its tweens from those values rather than the current ones,
// so repeated showings do not add up.
MOWER_REGISTER(PopupRise)

void PopupRise::Reflect(TypeBuilder<PopupRise>& t) {
    t.Field(MOWER_MEMBER(rise))
        .Field(MOWER_MEMBER(duration))
        .Field(MOWER_MEMBER(pop))
        .Field(MOWER_MEMBER(fade))
        .Field(MOWER_MEMBER(fadeDelay))
        .Field(MOWER_MEMBER(stagger));
}

void PopupRise::Awake() {
    restPosition_ = transform().localPosition();
    restScale_ = transform().localScale();
    if (Text* label = GetComponent<Text>()) restAlpha_ = label->color.a;
}

void PopupRise::OnEnable() {
    GameObject* go = gameObject();
    // Tweens left from an earlier showing would otherwise keep moving and fading the object after
    // the reset below.
    Tweens::Kill(go);
    go->transform().SetLocalPosition(restPosition_);
    if (stagger != glm::vec2(0.0f))
        if (GameObject* parent = go->parent()) {
            int up = 0;
            for (GameObject* sibling : parent->children())
                if (sibling != go && sibling->activeSelf() && sibling->GetComponent<PopupRise>()) ++up;
            // With stagger (0, 40) and four other popups up, k is 4 % 3 = 1, so this one starts 40
            // units above its resting place.
            const float k = float(up % 3);
            go->transform().SetLocalPosition(go->transform().localPosition() +
                                             glm::vec3(stagger.x * k, stagger.y * k, 0.0f));
        }
    Text* label = GetComponent<Text>();
    if (label) label->color.a = restAlpha_;
    if (pop) {
        go->transform().SetLocalScale(restScale_ * 0.6f);
        Tween::Scale(go, restScale_, 0.25f).SetEase(Ease::OutBack);
    }
    Tween::LocalMoveY(go, rise, duration).SetRelative();
    // The fade ends with the rise: by default 1.2 - 0.6 = 0.6 s. The floor keeps its length
    // positive when the delay reaches the duration.
    if (fade && label) Tween::Fade(label, 0.0f, std::max(duration - fadeDelay, 0.01f)).SetDelay(fadeDelay);
}

}  // namespace mower
