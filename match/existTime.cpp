// Timed removal of its own object.
#include "match/existTime.h"

#include "match/ContentPool.h"
#include "platform/gameobject.h"

namespace mower {

// Starts a delayed call at each activation that hands the object to its pool or destroys it.
MOWER_REGISTER(existTime)

void existTime::Reflect(TypeBuilder<existTime>& t) {
    t.Field(MOWER_MEMBER(eTime));
}

void existTime::OnEnable() {
    Invoke("existTime", eTime, [this] {
        // The pool is looked up when the delay ends.
        if (ContentPool* pool = returnTo.Get())
            pool->SetFreeSkullObj(gameObject());
        else
            Destroy(gameObject());
    });
}

}  // namespace mower
