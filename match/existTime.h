// Removes a short-lived object (a skull where a mower was eliminated) a fixed time after it was
// shown; an object of a pool (`returnTo`) goes back to the pool instead, and its timer starts
// again each time it is shown.
//
// Limits: game seconds, through a delayed call, so a deactivated object is not removed (its
// delayed calls stop with it) and a time scale of 0 holds it. Main thread only.
#pragma once

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class ContentPool;

class existTime : public Component {
    MOWER_COMPONENT(existTime, Component)
public:
    float eTime = 2.0f;  // seconds of game time before the object is destroyed

    Ref<ContentPool> returnTo;  // set by the pool that reuses this object (not scene data)

    static void Reflect(TypeBuilder<existTime>& t);

    void OnEnable() override;
};

}  // namespace mower
