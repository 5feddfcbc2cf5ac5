// The house's burst: score and sound, then the parts fly and the pieces become fences.
#include "match/House.h"

#include "match/PlayerControl.h"
#include "platform/gameobject.h"
#include "platform/random.h"

namespace mower {

MOWER_REGISTER(House)

void House::Reflect(TypeBuilder<House>& t) {
    t.Field(MOWER_MEMBER(coll))
        .Field(MOWER_MEMBER(rbChild))
        .Field(MOWER_MEMBER(objChild))
        .Field(MOWER_MEMBER(vec3));
}

// v starts at 0 so that the loop draws at least once.
int House::DrawSide() {
    int v = 0;
    while (v == 0) v = Random::Range(-1, 1);
    return v;
}

void House::OnTriggerEnter(Collider* other) {
    // A contact that fails this test returns before any part or piece is touched.
    if (!FlattenedBy(other, coll.Get())) return;

    for (auto& part : rbChild) {
        Rigidbody* body = part.Get();
        if (!body) continue;
        // Must come before AddForce, as a kinematic body ignores forces.
        body->SetKinematic(false);
        const int x = DrawSide();
        const int z = DrawSide();
        // Both sides are drawn afresh for each part, so the parts scatter: x = -1 and z = 1 give
        // (-3, 3, 3), always upwards.
        vec3 = glm::vec3(static_cast<float>(x), 1.0f, static_cast<float>(z)) * kImpulse;
        body->AddForce(vec3, ForceMode::Impulse);
    }
    for (auto& piece : objChild)
        if (objScore* s = piece.Get()) s->type = TypeObj::Fence;
}

}  // namespace mower
