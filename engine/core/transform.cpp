// Transforms: local pose, world pose derived through the parent chain.
#include "platform/transform.h"

#include <cassert>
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

// Compared as bits: a write of the value already there is no change (the UI sync and tweens
// that hold still write every frame), and -0 for 0 just rebuilds the same matrix.
template <class T>
inline bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

std::vector<Transform*>& Transform::moved() {
    // Never destroyed: objects freed during shutdown still take themselves off it.
    static auto* list = new std::vector<Transform*>();
    return *list;
}

Transform::~Transform() {
    if (queued_) std::erase(moved(), this);
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    if (SameBits(p, localPosition_)) return;
    localPosition_ = p;
    MarkStale();
}

void Transform::SetLocalRotation(const glm::quat& q) {
    if (SameBits(q, localRotation_)) return;
    localRotation_ = q;
    MarkStale();
}

void Transform::SetLocalScale(const glm::vec3& s) {
    if (SameBits(s, localScale_)) return;
    localScale_ = s;
    MarkStale();
}

void Transform::SetRenderers(Renderer* first) {
    renderers_ = first;
    // The render world hears of every move from now on: one already pending is told now.
    if (first && stale_ && !queued_) {
        queued_ = true;
        moved().push_back(this);
    }
}

void Transform::MarkStale() {
    assert(openPasses_ == 0 && "a transform moved inside a read-only pass");
    if (stale_) return;  // and so is everything below it, its watchers told
    stale_ = true;
    if (renderers_ && !queued_) {
        queued_ = true;
        moved().push_back(this);
    }
    for (GameObject* child : owner_->children()) child->transform().MarkStale();
}

void Transform::Remake() const {
    const Transform* p = parent();
    glm::mat4 local = glm::mat4_cast(localRotation_);
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = glm::vec4(localPosition_, 1.0f);
    world_ = p ? p->CachedWorld() * local : local;
    stale_ = false;
    stamp_ = nextStamp++;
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
