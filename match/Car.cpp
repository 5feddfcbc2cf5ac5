// The car's jump: score and sound, then every part is thrown straight up.
#include "match/Car.h"

#include "match/PlayerControl.h"
#include "platform/gameobject.h"

namespace mower {

MOWER_REGISTER(Car)

void Car::Reflect(TypeBuilder<Car>& t) {
    t.Field(MOWER_MEMBER(coll)).Field(MOWER_MEMBER(rbChild)).Field(MOWER_MEMBER(CarPath));
}

void Car::OnTriggerEnter(Collider* other) {
    if (!FlattenedBy(other, coll.Get())) return;
    for (auto& part : rbChild) {
        Rigidbody* body = part.Get();
        if (!body) continue;
        body->SetKinematic(false);
        body->AddForce(glm::vec3(0.0f, kJump, 0.0f), ForceMode::Impulse);
    }
}

}  // namespace mower
