// DemoSpinner: the engine's own small mover for showcase and test scenes (no game code needed):
// it circles its object around where it started (facing the way it goes), or turns it about its
// up axis, and replays the
// particle bursts on its object now and then, so a screenshot at any moment shows motion, a trail
// and a burst. Game time only, so a screenshot after N frames is the same every run.
// Limits: a flat circle in the parent's X/Z plane; the burst replay needs a ParticleSystem on the
// same object.
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/component.h"
#include "platform/gameobject.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/time.h"

namespace mower {

class DemoSpinner : public Component {
    MOWER_COMPONENT(DemoSpinner, Component)
public:
    float orbitRadius = 0.0f;  // world units; 0 stays in place
    float orbitSpeed = 90.0f;  // degrees per second around the start point
    float spinSpeed = 0.0f;    // degrees per second about the object's own up axis
    float replayEvery = 0.0f;  // seconds between particle bursts; 0 never replays
    static void Reflect(TypeBuilder<DemoSpinner>& t) {
        t.Field(MOWER_MEMBER(orbitRadius))
            .Field(MOWER_MEMBER(orbitSpeed))
            .Field(MOWER_MEMBER(spinSpeed))
            .Field(MOWER_MEMBER(replayEvery));
    }

    void Start() override {
        centre_ = transform().localPosition();
        Place();
    }

    void Update() override {
        const float dt = Time::deltaTime();
        angle_ += glm::radians(orbitSpeed) * dt;
        Place();
        if (spinSpeed != 0.0f) transform().Rotate({0.0f, spinSpeed * dt, 0.0f});
        if (replayEvery > 0.0f && (sinceBurst_ += dt) >= replayEvery) {
            sinceBurst_ = 0.0f;
            for (ParticleSystem* p : gameObject()->GetComponents<ParticleSystem>()) p->Play();
        }
    }

private:
    void Place() {
        if (orbitRadius == 0.0f) return;
        transform().SetLocalPosition(
            centre_ + glm::vec3(std::cos(angle_) * orbitRadius, 0.0f, std::sin(angle_) * orbitRadius));
        // Nose along the circle: +Z turned by -angle about Y points along the motion.
        if (spinSpeed == 0.0f) {
            const float ahead = orbitSpeed * orbitRadius >= 0.0f ? 0.0f : 180.0f;
            transform().SetLocalEulerAngles({0.0f, ahead - glm::degrees(angle_), 0.0f});
        }
    }

    glm::vec3 centre_{0.0f};
    float angle_ = 0.0f;
    float sinceBurst_ = 0.0f;
};

MOWER_REGISTER(DemoSpinner)

// The window build references this so the linker keeps the type (nothing else names it).
const TypeInfo& DemoSpinnerType() {
    return DemoSpinner::StaticType();
}

}  // namespace mower
