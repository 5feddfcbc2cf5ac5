// The three planar collider components: their fields, setters, and how each turns a world pose
// into a world shape. Bad field values are logged once per collider and read as the nearest
// sane value, so a broken template still loads.
#include <algorithm>
#include <cmath>

#include "engine/core/physics/geometry.h"
#include "engine/core/physics/physics_world.h"
#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/physics.h"

namespace mower {

using physics::PhysicsWorld;
using physics::Plane;
using physics::Pose;
using physics::PosePoint;
using physics::Shape;
using physics::ShapeKind;

MOWER_REGISTER(Collider)
MOWER_REGISTER(CircleCollider)
MOWER_REGISTER(BoxCollider)
MOWER_REGISTER(CapsuleCollider)

namespace {

std::uint32_t NextSerial() {
    static std::uint32_t serial = 0;
    // Increments first, so the first collider constructed gets 1.
    return ++serial;
}

// A size read from data: negative or not a number is bad data.
float Sane(float v, bool& bad) {
    // `bad` is only ever set here, not cleared, so a caller can pass one flag through several
    // calls: (-2, NaN, 3) reads as (2, 0, 3) with the flag raised.
    if (!std::isfinite(v)) {
        bad = true;
        return 0.0f;
    }
    if (v < 0.0f) {
        bad = true;
        return -v;
    }
    return v;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Collider

Collider::Collider() : serial_(NextSerial()) {}

void Collider::TakeNewSerial() {
    // Any other proxy_ value refuses the change: the error is logged and the old serial stays.
    if (proxy_ != 0xffffffffu) {
        Log::Error("Collider on " + gameObject()->Path() + ": a new serial only while disabled");
        return;
    }
    serial_ = NextSerial();
}

void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger_).Field("center", &Collider::center_);
}

void Collider::SetIsTrigger(bool trigger) {
    isTrigger_ = trigger;
    MarkDirty();
}

void Collider::SetCenter(const glm::vec3& localCenter) {
    center_ = localCenter;
    MarkDirty();
}

void Collider::ReportBadData(const char* what) const {
    // One flag serves every message of a collider, so a capsule with both a bad radius and a bad
    // direction logs the radius only. Without it, each BuildShape call would log again.
    if (reported_) return;
    reported_ = true;
    Log::Error(typeInfo().name() + " on " + gameObject()->Path() + ": " + what);
}

// Builds the shape from the transform as it is now instead of asking PhysicsWorld, so the result
// follows a move or a field change at once. Like any BuildShape call, it may log bad data.
PlaneBounds Collider::bounds() const {
    const Transform& t = gameObject()->transform();
    Pose pose{t.position(), t.rotation(), t.lossyScale()};
    Shape s;
    BuildShape(pose, s);
    physics::Aabb box = physics::BoundsOf(s);
    return {box.min, box.max};
}

Rigidbody* Collider::attachedRigidbody() const {
    return PhysicsWorld::Get().BodyOf(this);
}

void Collider::OnEnable() {
    PhysicsWorld::Get().AddCollider(this);
}
void Collider::OnDisable() {
    PhysicsWorld::Get().RemoveCollider(this);
}
void Collider::OnDestroy() {
    PhysicsWorld::Get().ForgetCollider(this);
}

// ---------------------------------------------------------------------------------------------
// Circle

void CircleCollider::Reflect(TypeBuilder<CircleCollider>& t) {
    t.Field("radius", &CircleCollider::radius_);
}

void CircleCollider::SetRadius(float radius) {
    bool bad = false;
    radius_ = Sane(radius, bad);
    // Unlike ReportBadData, the setter logs on every bad call, and it prints the value as passed,
    // not the cleaned one it stored.
    if (bad)
        Log::Error("CircleCollider on " + gameObject()->Path() + ": bad radius " + std::to_string(radius));
    MarkDirty();
}

void CircleCollider::BuildShape(const Pose& pose, Shape& out) const {
    bool bad = false;
    // SetRadius stores cleaned values, but Reflect exposes the field itself, so it is checked
    // again on each build.
    float r = Sane(radius_, bad);
    if (bad) ReportBadData("radius must be a number of at least 0");
    out = Shape{};
    out.kind = ShapeKind::Circle;
    out.center = Plane(PosePoint(pose, center_));
    // A circle cannot stretch into an ellipse, so the larger ground scale wins: radius 0.5 under
    // scale (2, 5, -3) becomes 1.5. The y scale plays no part.
    out.radius = r * std::max(std::abs(pose.scale.x), std::abs(pose.scale.z));
}

// ---------------------------------------------------------------------------------------------
// Box

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.Field("size", &BoxCollider::size_);
}

void BoxCollider::SetSize(const glm::vec3& size) {
    bool bad = false;
    // All three sizes are cleaned and kept, though BuildShape reads only x and z for the
    // footprint.
    size_ = {Sane(size.x, bad), Sane(size.y, bad), Sane(size.z, bad)};
    if (bad) Log::Error("BoxCollider on " + gameObject()->Path() + ": bad size, taken as its magnitude");
    MarkDirty();
}

void BoxCollider::BuildShape(const Pose& pose, Shape& out) const {
    bool bad = false;
    glm::vec2 full{Sane(size_.x, bad), Sane(size_.z, bad)};
    if (bad) ReportBadData("size must be numbers of at least 0");
    out = Shape{};
    out.kind = ShapeKind::Box;
    out.center = Plane(PosePoint(pose, center_));
    // The box turns with the object about Y: its local x as seen from above. A box tipped so
    // that x points up takes its direction from local z instead.
    glm::vec2 ax = Plane(pose.rotation * glm::vec3(1.0f, 0.0f, 0.0f));
    // Seen from above, a local x pointing straight up has almost no length left and so no
    // direction to normalise.
    if (glm::dot(ax, ax) < 1e-8f) {
        glm::vec2 az = Plane(pose.rotation * glm::vec3(0.0f, 0.0f, 1.0f));
        // A quarter turn of local z gives the matching x: z at (0, 1) yields (1, 0), the same axis
        // an unrotated box has.
        ax = {az.y, -az.x};
    }
    float len = glm::length(ax);
    // A length that is tiny or not a number fails this test, and the box falls back to the world x
    // axis instead of dividing by it.
    out.axis = len > 1e-6f ? ax / len : glm::vec2(1.0f, 0.0f);
    // Absolute scales keep a mirrored object from getting negative extents: size (2, 1, 4) under
    // scale (1, 1, -3) gives half extents (1, 6).
    out.half = 0.5f * full * glm::vec2(std::abs(pose.scale.x), std::abs(pose.scale.z));
}

// ---------------------------------------------------------------------------------------------
// Capsule

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.Field("radius", &CapsuleCollider::radius_)
        .Field("height", &CapsuleCollider::height_)
        .Field("direction", &CapsuleCollider::direction_, {"X", "Y", "Z"});
}

void CapsuleCollider::SetRadius(float radius) {
    bool bad = false;
    radius_ = Sane(radius, bad);
    if (bad)
        Log::Error("CapsuleCollider on " + gameObject()->Path() + ": bad radius " + std::to_string(radius));
    MarkDirty();
}

void CapsuleCollider::SetHeight(float height) {
    bool bad = false;
    height_ = Sane(height, bad);
    if (bad)
        Log::Error("CapsuleCollider on " + gameObject()->Path() + ": bad height " + std::to_string(height));
    MarkDirty();
}

void CapsuleCollider::SetDirection(Direction direction) {
    direction_ = direction;
    MarkDirty();
}

void CapsuleCollider::BuildShape(const Pose& pose, Shape& out) const {
    bool bad = false;
    float radius = Sane(radius_, bad);
    float height = Sane(height_, bad);
    if (bad) ReportBadData("radius and height must be numbers of at least 0");
    int dir = static_cast<int>(direction_);
    // Must come before `dir` is used as an index below; data can hold a number outside the enum.
    if (dir < 0 || dir > 2) {
        ReportBadData("direction must be 0 (X), 1 (Y) or 2 (Z); taken as Y");
        dir = 1;
    }
    glm::vec3 local{0.0f};
    local[dir] = 1.0f;
    const glm::vec3 s = glm::abs(pose.scale);
    // The remainder picks the two axes across the capsule: for Y (1) these are 2 and 0. The larger
    // one scales the radius so the caps stay round.
    const float radial = std::max(s[(dir + 1) % 3], s[(dir + 2) % 3]);
    const float r = radius * radial;
    // Height counts both caps, so the radius comes off the half height: height 2 and radius 0.5
    // leave 0.5 at unit scale. Height 0.6 would leave -0.2, which is held at 0 and makes the
    // capsule a ball.
    const float halfSegment = std::max(0.0f, 0.5f * height * s[dir] - r);
    // The capsule's segment seen from above: its world axis projected onto the ground.
    glm::vec2 seg = Plane(pose.rotation * local) * halfSegment;
    // Tilt shortens the segment: lying flat it keeps its full half length, raised 60 degrees it
    // keeps half, and upright it shrinks to nothing.
    float len = glm::length(seg);
    out = Shape{};
    out.center = Plane(PosePoint(pose, center_));
    out.radius = r;
    // An upright or ball-like capsule has a round footprint, and returning here also avoids
    // dividing by a length near zero.
    if (len < 1e-5f) {
        out.kind = ShapeKind::Circle;
        return;
    }
    out.kind = ShapeKind::Stadium;
    out.axis = seg / len;
    // Holds the half length of the segment without its caps; the width comes from `radius` alone,
    // hence the 0.
    out.half = {len, 0.0f};
}

}  // namespace mower
