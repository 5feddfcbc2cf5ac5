// A bot's camera visibility, handed to the bot.
#include "match/CheckInCam.h"

#include "platform/gameobject.h"
#if __has_include("match/Enemy.h")
#include "match/Enemy.h"
#define MOWER_HAS_BOTS 1
#endif

namespace mower {

MOWER_REGISTER(CheckInCam)

void CheckInCam::Reflect(TypeBuilder<CheckInCam>& t) {
    t.Field("enemy", &CheckInCam::enemy);
}

void CheckInCam::Start() {
#ifdef MOWER_HAS_BOTS
    for (GameObject* go = gameObject(); go && !enemy; go = go->parent()) enemy = go->GetComponent<Enemy>();
#else
    // waiting for the bots: enemy = the Enemy component on this object or its parents
#endif
}

void CheckInCam::SetCanCut(bool canCut) {
#ifdef MOWER_HAS_BOTS
    if (Component* bot = enemy.Get()) static_cast<Enemy*>(bot)->CanCut = canCut;
#else
    (void)canCut;  // waiting for the bots: enemy->CanCut = canCut
#endif
}

}  // namespace mower
