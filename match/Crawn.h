// The crown over the match leader. The leaderboard hands it to each new leader; it rides 2 units
// above the leader's origin in the leader's own space, so it grows with the mower, and spins a
// degree per fixed step about its own Z axis while a camera sees it.
//
// Limits: needs a renderer on its own object for the visibility callbacks (the template has one);
// the crown's object is the one it moves, so it stays on an eliminated bot until someone else
// leads. Main thread only.
#pragma once

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class Crawn : public Component {
    MOWER_COMPONENT(Crawn, Component)
public:
    bool isRotate = false;    // seen by a camera: the crown spins
    Ref<GameObject> trCrown;  // its own object, bound at the first frame

    static void Reflect(TypeBuilder<Crawn>& t);

    void Start() override;
    void FixedUpdate() override;
    void OnBecameVisible() override { isRotate = true; }
    void OnBecameInvisible() override { isRotate = false; }

    // Puts the crown on `Leader`: its child, at local (0, 2, 0) and local scale 1.
    void GetCrawn(GameObject* Leader);
};

}  // namespace mower
