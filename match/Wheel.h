// A spinning wheel of a parked car: while a camera sees it, it turns by `sideRotate` (degrees
// about its own axes) each fixed step; out of sight it stands still.
// Limits: the wheel's object must carry its renderer, as the visibility callbacks come from it.
#pragma once

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class Wheel : public Component {
    MOWER_COMPONENT(Wheel, Component)
public:
    bool isRotate = false;
    Ref<GameObject> trWheel;     // its own transform
    glm::vec3 sideRotate{0.0f};  // scene value: degrees per fixed step

    static void Reflect(TypeBuilder<Wheel>& t);

    void Awake() override;
    void FixedUpdate() override;
    void OnBecameVisible() override { isRotate = true; }
    void OnBecameInvisible() override { isRotate = false; }
};

}  // namespace mower
