// Removes a short-lived object (a skull where a mower was eliminated) a fixed time after its
// first frame.
//
// Limits: game seconds, through a delayed call, so a deactivated object is not removed (its
// delayed calls stop with it) and a time scale of 0 holds it. Main thread only.
#pragma once

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class existTime : public Component {
    MOWER_COMPONENT(existTime, Component)
public:
    float eTime = 2.0f;  // seconds of game time before the object is destroyed

    static void Reflect(TypeBuilder<existTime>& t);

    void Start() override;
};

}  // namespace mower
