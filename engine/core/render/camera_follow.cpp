// The follow camera. It moves in LateUpdate, after the joystick and the game moved the target,
// so the visibility pass that follows sees this frame's view. Smoothing is a critically damped
// spring on game time (the usual smooth-damp), so it eases in without overshoot.
#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/gameobject.h"
#include "platform/time.h"

namespace mower {

MOWER_REGISTER(CameraFollow)

void CameraFollow::Reflect(TypeBuilder<CameraFollow>& t) {
    t.Field(MOWER_MEMBER(target))
        .Field(MOWER_MEMBER(targetTag))
        .Field(MOWER_MEMBER(offset))
        .Field(MOWER_MEMBER(smoothTime))
        .Field(MOWER_MEMBER(lookAtTarget))
        .Field(MOWER_MEMBER(growthPull))
        .Field(MOWER_MEMBER(growthSmoothTime))
        .Field(MOWER_MEMBER(pullChild));
}

namespace {
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& goal, glm::vec3& velocity, float smoothTime,
                     float dt) {
    float omega = 2.0f / std::max(smoothTime, 1e-4f);
    float x = omega * dt;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    glm::vec3 change = current - goal;
    glm::vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    glm::vec3 result = goal + (change + temp) * decay;
    // Never pass the goal: that would be an overshoot.
    if (glm::dot(goal - current, result - goal) > 0) {
        result = goal;
        velocity = glm::vec3(0.0f);
    }
    return result;
}
}  // namespace

// A growing mower is followed from further back along the same view line, so the camera's angle
// stays and the field simply shows more of itself; the pull eases so a level-up glides out.
glm::vec3 CameraFollow::Goal(GameObject& go, bool snap) {
    float goalPull = 1.0f;
    if (growthPull > 0.0f) {
        glm::vec3 s = go.transform().lossyScale();
        float grown = std::max(std::max(std::abs(s.x), std::abs(s.z)), 1e-3f);
        goalPull = std::max(0.1f, 1.0f + growthPull * (grown - 1.0f));
    }
    if (snap || growthSmoothTime <= 0.0f) {
        pull_ = goalPull;
        pullVelocity_ = 0.0f;
    } else {
        float dt = float(Time::deltaTime());
        float omega = 2.0f / std::max(growthSmoothTime, 1e-4f);
        float x = omega * dt;
        float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        float change = pull_ - goalPull;
        float temp = (pullVelocity_ + omega * change) * dt;
        pullVelocity_ = (pullVelocity_ - omega * temp) * decay;
        pull_ = goalPull + (change + temp) * decay;
    }
    if (GameObject* child = pullChild.Get()) {
        if (!childBaseKnown_) {
            childBase_ = child->transform().localPosition();
            childBaseKnown_ = true;
        }
        child->transform().SetLocalPosition(childBase_ * pull_);
    }
    return go.transform().position() + offset * pull_;
}

GameObject* CameraFollow::Resolve() {
    if (GameObject* go = target.Get()) return go;
    if (targetTag.empty()) return nullptr;
    // A tag search walks every object; while nothing is found, look only twice a second.
    if (Time::unscaledTime() < nextSearch_) return nullptr;
    nextSearch_ = Time::unscaledTime() + 0.5;
    if (GameObject* go = FindWithTag(targetTag)) {
        target = go;
        placed_ = false;
        return go;
    }
    return nullptr;
}

void CameraFollow::Snap() {
    GameObject* go = Resolve();
    if (!go) return;
    glm::vec3 goal = Goal(*go, true);
    transform().SetPosition(goal);
    velocity_ = glm::vec3(0.0f);
    if (lookAtTarget) transform().LookAt(go->transform().position());
    placed_ = true;
}

void CameraFollow::LateUpdate() {
    GameObject* go = Resolve();
    if (!go) return;
    if (!placed_ || smoothTime <= 0) {
        Snap();
        return;
    }
    glm::vec3 goal = Goal(*go, false);
    transform().SetPosition(
        SmoothDamp(transform().position(), goal, velocity_, smoothTime, Time::deltaTime()));
    if (lookAtTarget) transform().LookAt(go->transform().position());
}

}  // namespace mower
