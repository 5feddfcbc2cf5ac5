// Forwards the entry scene to the next one at its first frame with a direct load. It holds the
// place of the consent window's gate, which will load the same `NextScene` once answered; the
// scene name is scene data, so the code never names the splash scene.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class SceneGate : public Component {
    MOWER_COMPONENT(SceneGate, Component)
public:
    std::string NextScene;  // the scene to load; "" = stay

    static void Reflect(TypeBuilder<SceneGate>& t);
    void Start() override;
};

}  // namespace mower
