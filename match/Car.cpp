// The car's jump: score and sound, then every part is thrown straight up.
#include "match/Car.h"

#include "match/PlayerControl.h"
#include "platform/gameobject.h"

namespace mower {

MOWER_REGISTER(Car)

void Car::Reflect(TypeBuilder<Car>& t) {
    t.Field("coll", &Car::coll).Field("rbChild", &Car::rbChild).Field("CarPath", &Car::CarPath);
}

void Car::OnTriggerEnter(Collider* other) {
    if (MatchStopped() || !other || !other->CompareTag("Player")) return;
    if (BoxCollider* box = coll.Get(); box && !box->enabled()) return;  // flattened already
    PlayerControl* player = MowerOf<PlayerControl>(other);
    if (!player || player->scoreLevel < objLevel) return;

    PlaySound(kTrackHouse);
    CountFlattened();
    player->scoreAdd(objLevel);
    if (BoxCollider* box = coll.Get()) box->SetEnabled(false);
    gameObject()->SetTag("Untagged");  // what is left is no target for the bots
    for (auto& part : rbChild) {
        Rigidbody* body = part.Get();
        if (!body) continue;
        body->SetKinematic(false);
        body->AddForce(glm::vec3(0.0f, kJump, 0.0f), ForceMode::Impulse);
    }
}

}  // namespace mower
