// Planar physics for the match: trigger and solid shapes on the ground plane, bodies that carry
// them, contact start and end, solids that push moving bodies out, loose 3D debris, ray casts.
//
// The plane. Shapes live on world X, Z. A shape is placed by its object's world position and
// rotation and scaled by its lossy scale; height is ignored (a part flying over a tree touches
// it). Plane points and vectors are glm::vec2 with x = world X and y = world Z.
//
// Bodies. A collider belongs to the nearest enabled Rigidbody on its object or an ancestor (its
// body), or to none (a static shape: trees, houses, grass regions). A static shape costs one
// pose check per step and is re-filed in the broadphase only when it moved. Re-parenting a
// collider under another body is noticed when its world pose changes or a body comes or goes.
//
// Contacts, the rule the common engines use for triggers: two colliders of different bodies are
// in contact while their shapes overlap, at least one of them is a trigger, and at least one of
// them belongs to a body. Two static shapes never report (a tree standing in a grass region is
// silent); two solids never report, they push instead. Each collider pair is its own contact: an
// object with two colliders touching one trigger hears two contact starts. A mower therefore
// carries one contact collider. The region-activation capsule under the camera ("OnOffMesh")
// is a trigger on a kinematic body, so it reports against static grass regions and field objects.
//
// Events. After each fixed step (50 Hz, after the components' FixedUpdate) this step's contacts
// are compared with the last step's: ended contacts raise OnTriggerExit, then new ones raise
// OnTriggerEnter, sorted by the colliders' creation order (lower first, then the pair's other
// side). Each event goes to every active component of the collider's object and, when the body
// sits on an ancestor, of the body's object; it carries the other side's collider. Changes made
// between steps (moves, resizes, isTrigger switches, enabling) are seen at the next step.
//
// Ending. A collider that is disabled or whose object is deactivated ends its contacts at the
// next step, and unlike the common engines the exit IS raised, to every side still active: a
// mower's cut list must drop a grass region that was switched off under it. A destroyed collider
// leaves the step at once; its contacts end at the next step or when destruction takes effect
// (end of frame), whichever comes first, with the dying collider as `other` (valid during the
// call only). A callback may destroy or deactivate anything: destruction is deferred, and
// dispatch skips components that are no longer active; a contact whose collider went inactive
// before its start was raised is dropped without events.
//
// Pushing. A solid (non-trigger) collider against a solid collider of a non-kinematic body moves
// the body out along the shortest separation on the plane (a bot stops at a house's face). Two
// non-kinematic bodies share the move by inverse mass. Kinematic bodies are never pushed; a
// pushed body's velocity into the solid is removed.
//
// Debris. A non-kinematic body integrates its own transform in 3D each step: velocity, gravity
// (when useGravity), drag, angular velocity, a ground plane at y = 0 with bounce and friction,
// and sleep when it is slow. Houses' and cars' parts start kinematic and are switched on with
// SetKinematic(false) plus an impulse. Mowers use non-kinematic bodies with useGravity off and
// no velocity: they stay where their steering puts them and are only pushed out of solids.
//
// Queries (ray casts) see shapes where the last step left them; a collider enabled since is
// included at once and one disabled since is left out.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include <glm/glm.hpp>

#include "platform/component.h"

namespace mower {

namespace physics {
struct Pose;
struct Shape;
class PhysicsWorld;
class BodyMotion;
}  // namespace physics

class Rigidbody;

// An axis-aligned rectangle on the ground plane (x = world X, y = world Z), world units.
struct PlaneBounds {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 center() const { return (min + max) * 0.5f; }
    glm::vec2 size() const { return max - min; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool Intersects(const PlaneBounds& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
    }
};

// The base of the three planar shapes. Fields shared by all: isTrigger, center.
class Collider : public Component {
    MOWER_COMPONENT(Collider, Component)
public:
    // A trigger reports contacts and never pushes; a solid pushes moving bodies. A static solid
    // (a wall, a hedge) also holds back a moving body whose own shape is a trigger. Switchable
    // at run time; the change is seen at the next step.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // Centre in the object's local frame (local units, before scale).
    const glm::vec3& center() const { return center_; }
    void SetCenter(const glm::vec3& localCenter);
    // The shape's world rectangle on the plane, computed from the transform as it stands now.
    PlaneBounds bounds() const;
    // The body this collider moves with (nullptr for a static shape), as of the last step.
    Rigidbody* attachedRigidbody() const;
    // Takes the next creation serial, as a collider made now would get. An object made ahead of
    // time and shown later then meets its contacts in the order a copy made at that moment
    // would. Only while disabled (it is not in the physics world); otherwise a log line.
    void TakeNewSerial();

    static void Reflect(TypeBuilder<Collider>& t);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    Collider();
    // Field setters call this so that static shapes pick the change up at the next step.
    void MarkDirty() { dirty_ = true; }
    // Logs a bad field once per collider (with the object's path), so a broken template is one line.
    void ReportBadData(const char* what) const;

    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};

private:
    friend class physics::PhysicsWorld;
    // The world shape for a world pose of the object.
    virtual void BuildShape(const physics::Pose& pose, physics::Shape& out) const = 0;

    std::uint32_t serial_ = 0;           // creation order: the contact dispatch order
    std::uint32_t proxy_ = 0xffffffffu;  // slot in the physics world while enabled
    mutable bool dirty_ = true;
    mutable bool reported_ = false;
};

// A disc: the footprint of a sphere or an upright cylinder. Scaled by the larger of |x|, |z| scale.
class CircleCollider final : public Collider {
    MOWER_COMPONENT(CircleCollider, Collider)
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);  // world units before scale; negative is logged and taken as 0
    static void Reflect(TypeBuilder<CircleCollider>& t);

private:
    void BuildShape(const physics::Pose& pose, physics::Shape& out) const override;
    float radius_ = 0.5f;
};

// A rectangle that turns with the object about Y. `size` is the full box size in local units;
// only x (along the object's right) and z (along its forward) matter on the plane.
class BoxCollider final : public Collider {
    MOWER_COMPONENT(BoxCollider, Collider)
public:
    const glm::vec3& size() const { return size_; }
    void SetSize(const glm::vec3& size);  // negative components are logged and taken as their size
    static void Reflect(TypeBuilder<BoxCollider>& t);

private:
    void BuildShape(const physics::Pose& pose, physics::Shape& out) const override;
    glm::vec3 size_{1.0f};
};

// A capsule's footprint: a stadium (a segment swept by a disc). `height` is the full length
// including both caps, along `direction`, one of the object's local axes; that axis is turned to
// world and projected onto the plane, so an upright (Y) capsule on an upright object is a disc,
// and the camera's activation capsule (direction Y on a pitched camera) reaches along the view's
// up direction as seen on the ground. Radius scales by the larger of the two other axes' scales,
// height by the axis' own. A height below twice the radius is a disc.
class CapsuleCollider final : public Collider {
    MOWER_COMPONENT(CapsuleCollider, Collider)
public:
    enum class Direction { X = 0, Y = 1, Z = 2 };

    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    Direction direction() const { return direction_; }
    void SetDirection(Direction direction);
    static void Reflect(TypeBuilder<CapsuleCollider>& t);

private:
    void BuildShape(const physics::Pose& pose, physics::Shape& out) const override;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Direction direction_ = Direction::Y;
};

// How AddForce and AddTorque apply their argument (the common engines' four modes).
enum class ForceMode {
    Force,           // newtons: accumulated and applied over the next step, divided by mass
    Acceleration,    // world units / s^2: over the next step, mass ignored
    Impulse,         // newton-seconds: velocity changes by impulse / mass at once
    VelocityChange,  // world units / s: added to the velocity at once
};

// A moving body: its colliders move with its transform and take part in contacts and pushing.
// Fields set by data: isKinematic, useGravity, mass, drag, angularDrag, bounciness, friction,
// groundOffset, velocity, angularVelocity.
class Rigidbody final : public Component {
    MOWER_COMPONENT(Rigidbody, Component)
public:
    // Mass in kilograms (> 0); splits pushes between two bodies and divides forces.
    float mass = 1.0f;
    // Falls at the world's gravity while non-kinematic.
    bool useGravity = true;
    // Velocity damping per second (drag) and angular damping per second (angularDrag).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    // Ground contact: share of the downward speed kept upward on impact (0..1), and the friction
    // factor that slows sliding and spinning on the ground.
    float bounciness = 0.3f;
    float friction = 0.6f;
    // Height of the body's origin above the ground when it rests (a part whose pivot is at its
    // middle rests at half its height).
    float groundOffset = 0.0f;

    bool isKinematic() const { return isKinematic_; }
    // Kinematic: moved only by its transform, never pushed, velocity cleared. Turning it off wakes
    // the body (a house's part becomes debris).
    void SetKinematic(bool kinematic);

    // World units per second, and radians per second about a world axis.
    const glm::vec3& velocity() const { return velocity_; }
    void SetVelocity(const glm::vec3& v);
    const glm::vec3& angularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(const glm::vec3& w);
    // Forces on the centre of mass; torques about it (a unit inertia per kilogram). Waking.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    // A slow body on the ground stops integrating until something wakes it.
    bool IsSleeping() const { return sleeping_; }
    void WakeUp();
    void Sleep();

    static void Reflect(TypeBuilder<Rigidbody>& t);
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class physics::PhysicsWorld;
    friend class physics::BodyMotion;
    bool isKinematic_ = false;
    bool sleeping_ = false;
    bool registered_ = false;
    float sleepTimer_ = 0.0f;
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    glm::vec3 forceAccel_{0.0f};  // accumulated acceleration for the next step
    glm::vec3 torqueAccel_{0.0f};
};

// The first shape a ray met. `collider` is valid until the end of the frame; keep a Ref.
struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};   // on the ground plane (y = 0)
    glm::vec3 normal{0.0f};  // the shape's outward normal on the plane (y = 0)
    float distance = 0.0f;   // from the origin, measured on the plane
    GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
};

// Which colliders a query may hit. Triggers are hit by default, as in the common engines.
struct RaycastFilter {
    bool hitTriggers = true;
    // Optional: return false to skip a collider (its own mower, a tag, ...).
    std::function<bool(const Collider&)> accept;
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Casts from `origin` along `direction`, both projected onto the plane, up to `maxDistance`
    // (plane units). True with `hit` filled for the nearest shape; a shape that contains the
    // origin is not hit. A direction with no horizontal part hits nothing.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, const RaycastFilter& filter = {});

    // World gravity for debris (default (0, -9.81, 0)).
    static glm::vec3 gravity();
    static void SetGravity(const glm::vec3& g);
    // Broadphase cell size in world units (default 4): about the size of the common shapes.
    // Non-positive or non-finite values are logged and ignored.
    static float cellSize();
    static void SetCellSize(float size);
};

}  // namespace mower
