// The 3D camera and the behaviour that makes it follow a target. Perspective only; the camera
// looks along its object's forward (+Z) axis with +Y up. Screen points are pixels of the screen
// (platform/screen.h: a virtual 1080 x 1920 portrait screen headless), origin bottom-left.
#pragma once

#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class GameObject;

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
    MOWER_COMPONENT(Camera, Component)
public:
    float fieldOfView = 60.0f;     // vertical, degrees (clamped to 1..179 when used)
    float nearClipPlane = 0.3f;    // world units
    float farClipPlane = 1000.0f;  // world units
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
    // The part of the screen the camera draws into, in 0..1 of the screen from the bottom-left
    // (a 3D view inside a UI panel). Pixel sizes, the aspect and viewport points are the
    // rectangle's; screen points stay the whole screen's.
    glm::vec2 viewportOrigin{0.0f, 0.0f};
    glm::vec2 viewportSize{1.0f, 1.0f};
    static void Reflect(TypeBuilder<Camera>& t);

    // The active, enabled camera of the object tagged "MainCamera" (nullptr when none). Cached;
    // looked up again once the cached one is destroyed, disabled or re-tagged.
    static Camera* main();

    int pixelWidth() const;  // of the viewport rectangle
    int pixelHeight() const;
    // The viewport's bottom-left corner in screen pixels.
    glm::vec2 pixelOrigin() const;
    float aspect() const;  // width / height

    glm::mat4 worldToCameraMatrix() const;  // scale of the object is ignored
    glm::mat4 projectionMatrix() const;     // clip space of OpenGL: z in -1..1
    glm::mat4 viewProjection() const { return projectionMatrix() * worldToCameraMatrix(); }

    // World point to screen pixels; z is the distance in front of the camera along its forward
    // axis (negative behind it, where x and y mean nothing).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // The same in 0..1 of the camera's viewport rectangle.
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    // Screen pixels (x, y) at z world units in front of the camera to a world point.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    // The ray from the camera's position through the screen point.
    Ray ScreenPointToRay(const glm::vec2& screen) const;
    // Where the ray through the screen point meets the ground plane y = `height`. False (and
    // `out` untouched) when the ray runs parallel to it or away from it.
    bool ScreenToGround(const glm::vec2& screen, glm::vec3& out, float height = 0.0f) const;

    void OnEnable() override;
    void OnDisable() override;
};

// Keeps the camera at a fixed world offset from a target, optionally smoothed. The target is the
// reference set in data or, while that is empty, the first active object with `targetTag`
// (looked for again every half second of real time until one appears).
class CameraFollow : public Component {
    MOWER_COMPONENT(CameraFollow, Component)
public:
    Ref<GameObject> target;
    std::string targetTag = "Player";
    glm::vec3 offset{0.0f, 20.0f, -14.0f};  // world units from the target to the camera
    float smoothTime = 0.0f;                // seconds to catch up (0: stay rigidly on the target)
    bool lookAtTarget = false;              // turn to the target each frame; else keep the rotation
    // How much the rig pulls back along the offset as the target grows: the offset is scaled by
    // 1 + growthPull * (target scale - 1), eased over growthSmoothTime. 0 keeps it fixed.
    float growthPull = 0.0f;
    float growthSmoothTime = 0.8f;
    // A child that must stay on the followed point (e.g. a trigger volume under the view): its
    // local position is scaled by the same pull-back.
    Ref<GameObject> pullChild;
    static void Reflect(TypeBuilder<CameraFollow>& t);

    // The offset scale in use (1 while the target is at unit scale).
    float pull() const { return pull_; }

    // Jumps to the target's offset at once (after the target was moved far, e.g. a respawn).
    void Snap();
    void LateUpdate() override;

private:
    GameObject* Resolve();
    glm::vec3 Goal(GameObject& go, bool snap);
    glm::vec3 velocity_{0.0f};
    float pull_ = 1.0f, pullVelocity_ = 0.0f;
    glm::vec3 childBase_{0.0f};
    bool childBaseKnown_ = false;
    double nextSearch_ = 0;
    bool placed_ = false;  // the first placement after finding a target is a snap
};

}  // namespace mower
