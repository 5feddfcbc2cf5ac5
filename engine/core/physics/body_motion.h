// Loose debris in 3D: one fixed step of a non-kinematic body's own motion. Gravity, forces and
// drag change the velocity; velocity and angular velocity move the transform; a ground plane at
// y = 0 bounces and slows the body; a slow body resting on the ground falls asleep.
// Limits: a point body (no shape in 3D, no tumbling against the ground, unit inertia per
// kilogram); colliding with other bodies is the planar push-out's job, not this one's.
#pragma once

#include <glm/glm.hpp>

namespace mower {
class Rigidbody;
}

namespace mower::physics {

class BodyMotion {
public:
    // Impact speeds below this stop instead of bouncing (no endless hopping on the ground).
    static constexpr float kBounceSpeed = 0.5f;
    // Below these speeds (units/s, rad/s) for kSleepSeconds, a resting body sleeps.
    static constexpr float kSleepSpeed = 0.1f;
    static constexpr float kSleepAngular = 0.1f;
    static constexpr float kSleepSeconds = 0.5f;

    // Advances the body by `dt` seconds. Kinematic and sleeping bodies are left alone.
    static void Step(Rigidbody& rb, float dt, const glm::vec3& gravity);
};

}  // namespace mower::physics
