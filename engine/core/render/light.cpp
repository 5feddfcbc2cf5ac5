// The scene's directional light: its registry place follows its enabled state, so Light::main()
// is the first light that is actually on.
#include "engine/core/render/render_world.h"
#include "platform/gameobject.h"
#include "platform/render.h"

namespace mower {

MOWER_REGISTER(Light)

void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field(MOWER_MEMBER(color))
        .Field(MOWER_MEMBER(intensity))
        .Field(MOWER_MEMBER(ambientColor))
        .Field(MOWER_MEMBER(skyTop))
        .Field(MOWER_MEMBER(skyHorizon))
        .Field(MOWER_MEMBER(fogColor))
        .Field(MOWER_MEMBER(fogStart))
        .Field(MOWER_MEMBER(fogEnd));
}

glm::vec3 Light::direction() const {
    return transform().forward();
}

Light* Light::main() {
    const auto& lights = RenderWorld::Get().lights();
    return lights.empty() ? nullptr : lights.front();
}

void Light::OnEnable() {
    RenderWorld::Get().AddLight(this);
}
void Light::OnDisable() {
    RenderWorld::Get().RemoveLight(this);
}

}  // namespace mower
