// A bot's camera visibility, handed to the bot.
#include "match/CheckInCam.h"

#include "match/Enemy.h"
#include "platform/gameobject.h"

namespace mower {

MOWER_REGISTER(CheckInCam)

void CheckInCam::Reflect(TypeBuilder<CheckInCam>& t) {
    t.Field(MOWER_MEMBER(enemy));
}

void CheckInCam::Start() {
    for (GameObject* go = gameObject(); go && !enemy; go = go->parent()) enemy = go->GetComponent<Enemy>();
}

void CheckInCam::SetCanCut(bool canCut) {
    if (Component* bot = enemy.Get()) static_cast<Enemy*>(bot)->CanCut = canCut;
}

}  // namespace mower
