// Timed removal of its own object.
#include "match/existTime.h"

#include "platform/gameobject.h"

namespace mower {

MOWER_REGISTER(existTime)

void existTime::Reflect(TypeBuilder<existTime>& t) {
    t.Field(MOWER_MEMBER(eTime));
}

void existTime::Start() {
    Invoke("existTime", eTime, [this] { Destroy(gameObject()); });
}

}  // namespace mower
