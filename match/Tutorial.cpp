// The first-match tutorial overlay.
#include "match/Tutorial.h"

#include "platform/gameobject.h"
#include "progression/Var.h"

namespace mower {

// Decides in Awake whether the overlay shows at all, and if so loops a hand animation until
// OnClick ends it. The stored flag links the two: OnClick sets it, and the next Awake reads it and
// hides the object before any animation is made.
MOWER_REGISTER(Tutorial)

void Tutorial::Reflect(TypeBuilder<Tutorial>& t) {
    t.Field(MOWER_MEMBER(startTimer))
        .Field(MOWER_MEMBER(trHand))
        .Field(MOWER_MEMBER(kurva))
        .Method("OnClick", &Tutorial::OnClick);
}

void Tutorial::Awake() {
    if (Var::tutorial == 1) {
        gameObject()->SetActive(false);
        return;
    }
    AnimateHand();
}

void Tutorial::AnimateHand() {
    GameObject* hand = trHand.Get();
    if (!hand) return;
    // A swipe left, back, right and back: the steering gesture, over and over.
    struct Hop {
        glm::vec3 to;
        float power;
    };
    const Hop hops[] = {
        {{-230, -65, 0}, -110}, {{20, -65, 0}, 120}, {{265, -60, 0}, -110}, {{20, -65, 0}, 120}};
    hand_ = Tween::Sequence();
    for (const Hop& h : hops)
        hand_.Append(Tween::LocalJump(hand, h.to, h.power, 0, 2.5f).SetEase(Ease::Flash));
    // Four hops of 2.5 s make one 10 s round.
    hand_.SetLoops(-1).SetUpdate(true).SetOwner(this);
}

void Tutorial::OnClick() {
    startTimer.Invoke();
    Var::tutorial = 1;
    // The sequence repeats without end, so it never finishes by itself.
    hand_.Kill();
    gameObject()->SetActive(false);
}

}  // namespace mower
