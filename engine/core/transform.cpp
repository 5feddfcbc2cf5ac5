// Transforms: local pose, world pose derived through the parent chain.
#include "platform/transform.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "platform/gameobject.h"

namespace mower {

glm::quat QuatFromEuler(const glm::vec3& d) {
    // Y (yaw), then X (pitch), then Z (roll): the order look-around cameras and our data use.
    glm::vec3 r = glm::radians(d);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 EulerFromQuat(const glm::quat& q) {
    glm::mat4 m = glm::mat4_cast(glm::normalize(q));
    float yaw, pitch, roll;
    glm::extractEulerAngleYXZ(m, yaw, pitch, roll);
    auto wrap = [](float deg) {
        float w = std::fmod(deg, 360.0f);
        if (w < 0) w += 360.0f;
        if (w >= 360.0f - 1e-4f) w = 0;
        return w;
    };
    return {wrap(glm::degrees(pitch)), wrap(glm::degrees(yaw)), wrap(glm::degrees(roll))};
}

Transform* Transform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

namespace {
std::uint64_t nextStamp = 1;
std::uint64_t lastPass = 0;
}  // namespace

Transform::ReadOnlyPass::ReadOnlyPass() : outer_(openPass_ == 0) {
    if (outer_) openPass_ = ++lastPass;
}

Transform::ReadOnlyPass::~ReadOnlyPass() {
    if (outer_) openPass_ = 0;
}

// The local values and their cached copy compared as bytes: a few wide compares instead of ten
// float ones (this runs for every renderer and shape every frame). A value that differs only in
// its bits (-0 for 0) just rebuilds the same matrix.
template <class T>
inline bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

const glm::mat4& Transform::CachedWorld() const {
    Cache& c = cache_;
    if (CheckedInThisPass()) return c.world;
    c.checkedInPass = openPass_;
    const Transform* p = parent();
    if (p && !p->CheckedInThisPass()) p->CachedWorld();
    const std::uint64_t parentStamp = p ? p->cache_.stamp : 0;
    if (c.stamp != 0 && c.parent == p && c.parentStamp == parentStamp &&
        SameBits(c.position, localPosition_) && SameBits(c.rotation, localRotation_) &&
        SameBits(c.scale, localScale_))
        return c.world;
    return Remake(p);
}

const glm::mat4& Transform::Remake(const Transform* p) const {
    Cache& c = cache_;
    glm::mat4 local = glm::mat4_cast(localRotation_);
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = glm::vec4(localPosition_, 1.0f);
    c.world = p ? p->cache_.world * local : local;
    c.position = localPosition_;
    c.rotation = localRotation_;
    c.scale = localScale_;
    c.parent = p;
    c.parentStamp = p ? p->cache_.stamp : 0;
    c.stamp = nextStamp++;
    return c.world;
}

glm::mat4 Transform::localToWorld() const {
    return CachedWorld();
}

glm::mat4 Transform::worldToLocal() const {
    return glm::inverse(localToWorld());
}

glm::vec3 Transform::position() const {
    Transform* p = parent();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const glm::vec3& world) {
    Transform* p = parent();
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

glm::quat Transform::rotation() const {
    Transform* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const glm::quat& world) {
    Transform* p = parent();
    SetLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
}

glm::vec3 Transform::eulerAngles() const {
    return EulerFromQuat(rotation());
}
void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(QuatFromEuler(degrees));
}
glm::vec3 Transform::localEulerAngles() const {
    return EulerFromQuat(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    SetLocalRotation(QuatFromEuler(degrees));
}

glm::vec3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocal() * glm::vec4(world, 1.0f));
}

void Transform::Translate(const glm::vec3& delta, bool worldSpace) {
    SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::Rotate(const glm::vec3& eulerDegrees) {
    SetLocalRotation(localRotation_ * QuatFromEuler(eulerDegrees));
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    // quatLookAtLH looks down +Z, matching forward().
    SetRotation(glm::quatLookAtLH(dir, up));
}

}  // namespace mower
