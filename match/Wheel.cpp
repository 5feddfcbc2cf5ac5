// Wheels turn only while seen, so a field full of parked cars costs nothing off screen.
#include "match/Wheel.h"

#include "platform/gameobject.h"

namespace mower {

MOWER_REGISTER(Wheel)

void Wheel::Reflect(TypeBuilder<Wheel>& t) {
    t.Field(MOWER_MEMBER(isRotate)).Field(MOWER_MEMBER(trWheel)).Field(MOWER_MEMBER(sideRotate));
}

void Wheel::Awake() {
    trWheel = gameObject();
}

void Wheel::FixedUpdate() {
    if (!isRotate) return;
    if (GameObject* wheel = trWheel.Get()) wheel->transform().Rotate(sideRotate);
}

}  // namespace mower
