// Debris motion: semi-implicit Euler (velocity first, then position), which keeps a resting
// body still and a bouncing one losing height as it should.
#include "engine/core/physics/body_motion.h"

#include <algorithm>
#include <cmath>

#include "platform/physics.h"

namespace mower::physics {

namespace {

// Scales the horizontal part of `v` down by `amount` units per second of speed, never past zero.
void SlowHorizontal(glm::vec3& v, float amount) {
    float speed = std::sqrt(v.x * v.x + v.z * v.z);
    if (speed <= 0.0f) return;
    float keep = std::max(0.0f, speed - amount) / speed;
    v.x *= keep;
    v.z *= keep;
}

}  // namespace

void BodyMotion::Step(Rigidbody& rb, float dt, const glm::vec3& gravity) {
    if (rb.isKinematic_ || rb.sleeping_ || !rb.isActiveAndEnabled()) {
        rb.forceAccel_ = rb.torqueAccel_ = glm::vec3(0.0f);
        return;
    }
    Transform& t = rb.transform();
    glm::vec3 v = rb.velocity_ + (rb.forceAccel_ + (rb.useGravity ? gravity : glm::vec3(0.0f))) * dt;
    glm::vec3 w = rb.angularVelocity_ + rb.torqueAccel_ * dt;
    rb.forceAccel_ = rb.torqueAccel_ = glm::vec3(0.0f);
    v *= 1.0f / (1.0f + std::max(0.0f, rb.drag) * dt);
    w *= 1.0f / (1.0f + std::max(0.0f, rb.angularDrag) * dt);

    const float friction = std::max(0.0f, rb.friction);
    const float bounce = std::clamp(rb.bounciness, 0.0f, 1.0f);
    glm::vec3 pos = t.position();
    bool moved = false;
    if (v != glm::vec3(0.0f)) {
        pos += v * dt;
        moved = true;
    }
    bool grounded = false;
    if (pos.y <= rb.groundOffset) {
        if (pos.y < rb.groundOffset) {
            pos.y = rb.groundOffset;
            moved = true;
        }
        grounded = true;
        if (v.y < 0.0f) {
            float impact = -v.y;
            v.y = impact > kBounceSpeed ? impact * bounce : 0.0f;
            // Coulomb: the ground's push on impact limits how much sliding it can take away.
            SlowHorizontal(v, friction * impact);
            w *= std::max(0.0f, 1.0f - 0.5f * friction);
        }
        if (v.y == 0.0f) {
            SlowHorizontal(v, friction * std::abs(gravity.y) * dt);
            w *= std::max(0.0f, 1.0f - 2.0f * friction * dt);
        }
    }
    if (moved) t.SetPosition(pos);
    if (w != glm::vec3(0.0f)) {
        glm::quat q = t.rotation();
        q = glm::normalize(q + glm::quat(0.0f, w.x, w.y, w.z) * q * (0.5f * dt));
        t.SetRotation(q);
    }
    rb.velocity_ = v;
    rb.angularVelocity_ = w;

    const bool slow =
        glm::dot(v, v) < kSleepSpeed * kSleepSpeed && glm::dot(w, w) < kSleepAngular * kSleepAngular;
    if (slow && (grounded || !rb.useGravity)) {
        rb.sleepTimer_ += dt;
        if (rb.sleepTimer_ >= kSleepSeconds) rb.Sleep();
    } else {
        rb.sleepTimer_ = 0.0f;
    }
}

}  // namespace mower::physics
