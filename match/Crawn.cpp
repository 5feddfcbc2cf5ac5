// The leader's crown: placement on the leader and the spin while visible.
#include "match/Crawn.h"

#include "platform/gameobject.h"
#include "platform/log.h"

namespace mower {

MOWER_REGISTER(Crawn)

void Crawn::Reflect(TypeBuilder<Crawn>& t) {
    t.Field(MOWER_MEMBER(isRotate)).Field(MOWER_MEMBER(trCrown));
}

void Crawn::Start() {
    trCrown = gameObject();
}

void Crawn::FixedUpdate() {
    if (!isRotate) return;
    if (GameObject* crown = trCrown.Get()) crown->transform().Rotate({0.0f, 0.0f, 1.0f});
}

void Crawn::GetCrawn(GameObject* Leader) {
    if (!Leader) {
        Log::Error("Crawn: no leader to put the crown on");
        return;
    }
    GameObject* crown = gameObject();
    // The world rotation is kept, so the spin axis stays upright on a mower that only turns.
    crown->SetParent(Leader, true);
    crown->transform().SetLocalPosition({0.0f, 2.0f, 0.0f});
    crown->transform().SetLocalScale(glm::vec3(1.0f));
}

}  // namespace mower
