// Wheels turn only while seen, so a field full of parked cars costs nothing off screen.
#include "match/Wheel.h"

#include "platform/gameobject.h"

namespace mower {

MOWER_REGISTER(Wheel)

void Wheel::Reflect(TypeBuilder<Wheel>& t) {
    t.Field("isRotate", &Wheel::isRotate)
        .Field("trWheel", &Wheel::trWheel)
        .Field("sideRotate", &Wheel::sideRotate);
}

void Wheel::Awake() {
    trWheel = gameObject();
}

void Wheel::FixedUpdate() {
    if (!isRotate) return;
    if (GameObject* wheel = trWheel.Get()) wheel->transform().Rotate(sideRotate);
}

}  // namespace mower
