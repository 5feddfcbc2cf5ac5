// The Rigidbody component: its data fields, the kinematic switch, velocities, forces and sleep.
// The motion itself is stepped by the physics world (body_motion.cpp).
#include <cmath>

#include "engine/core/physics/physics_world.h"
#include "platform/log.h"
#include "platform/physics.h"

namespace mower {

// Holds a body's motion state and the calls that change it. Continuous pushes gather in
// forceAccel_ and torqueAccel_ as accelerations, while impulses and velocity changes go straight
// into velocity_ and angularVelocity_. The velocity setters, AddForce and AddTorque refuse
// non-finite input before touching any state, and finish with WakeUp when they take effect. The
// physics world gets the body on enable, after its mass is checked, and is told to drop it on
// disable and on destroy.
MOWER_REGISTER(Rigidbody)

namespace {
bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    t.Field("isKinematic", &Rigidbody::isKinematic_)
        .Field(MOWER_MEMBER(useGravity))
        .Field(MOWER_MEMBER(mass))
        .Field(MOWER_MEMBER(drag))
        .Field(MOWER_MEMBER(angularDrag))
        .Field(MOWER_MEMBER(bounciness))
        .Field(MOWER_MEMBER(friction))
        .Field(MOWER_MEMBER(groundOffset))
        .Field("velocity", &Rigidbody::velocity_)
        .Field("angularVelocity", &Rigidbody::angularVelocity_);
}

void Rigidbody::OnEnable() {
    // The negated test also catches NaN, which compares false with everything; infinity passes it
    // and needs the second check. AddForce and AddTorque divide by mass, so this must come first.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        Log::Error("Rigidbody on " + gameObject()->Path() + ": mass must be above 0, got " +
                   std::to_string(mass) + "; using 1");
        mass = 1.0f;
    }
    physics::PhysicsWorld::Get().AddBody(this);
}

void Rigidbody::OnDisable() {
    physics::PhysicsWorld::Get().RemoveBody(this);
}
void Rigidbody::OnDestroy() {
    physics::PhysicsWorld::Get().RemoveBody(this);
}

void Rigidbody::SetKinematic(bool kinematic) {
    isKinematic_ = kinematic;
    if (kinematic) {
        // Pending accelerations are cleared along with the velocities, so nothing gathered earlier
        // acts when the body is switched back.
        velocity_ = angularVelocity_ = forceAccel_ = torqueAccel_ = glm::vec3(0.0f);
    } else {
        WakeUp();
    }
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (!Finite(v)) {
        Log::Error("Rigidbody on " + gameObject()->Path() + ": velocity is not finite; ignored");
        return;
    }
    velocity_ = v;
    WakeUp();
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    if (!Finite(w)) {
        Log::Error("Rigidbody on " + gameObject()->Path() + ": angular velocity is not finite; ignored");
        return;
    }
    angularVelocity_ = w;
    WakeUp();
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!Finite(force)) {
        Log::Error("Rigidbody on " + gameObject()->Path() + ": force is not finite; ignored");
        return;
    }
    // Tested after the finite check, so a bad force is logged even on a kinematic body.
    if (isKinematic_) return;  // as the common engines do: forces do not move kinematic bodies
    const float invMass = 1.0f / mass;
    switch (mode) {
        case ForceMode::Force:
            // Adds up over calls: forces of 6 and 2 on mass 2 leave 3 + 1 = 4 here.
            forceAccel_ += force * invMass;
            break;
        case ForceMode::Acceleration:
            forceAccel_ += force;
            break;
        case ForceMode::Impulse:
            velocity_ += force * invMass;
            break;
        case ForceMode::VelocityChange:
            velocity_ += force;
            break;
    }
    WakeUp();
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (!Finite(torque)) {
        Log::Error("Rigidbody on " + gameObject()->Path() + ": torque is not finite; ignored");
        return;
    }
    if (isKinematic_) return;
    // Mass also serves as the resistance to turning, the same about every axis: an impulse of 6 on
    // mass 2 adds 3 to angularVelocity_.
    const float invMass = 1.0f / mass;
    switch (mode) {
        case ForceMode::Force:
            torqueAccel_ += torque * invMass;
            break;
        case ForceMode::Acceleration:
            torqueAccel_ += torque;
            break;
        case ForceMode::Impulse:
            angularVelocity_ += torque * invMass;
            break;
        case ForceMode::VelocityChange:
            angularVelocity_ += torque;
            break;
    }
    WakeUp();
}

void Rigidbody::WakeUp() {
    sleeping_ = false;
    sleepTimer_ = 0.0f;
}

void Rigidbody::Sleep() {
    sleeping_ = true;
    sleepTimer_ = 0.0f;
    // Clearing everything means a later WakeUp, which leaves velocities alone, starts the body
    // from rest.
    velocity_ = angularVelocity_ = forceAccel_ = torqueAccel_ = glm::vec3(0.0f);
}

}  // namespace mower
