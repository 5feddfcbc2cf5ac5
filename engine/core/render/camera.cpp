// Camera maths. Our camera looks along +Z with +Y up, X to the right of the screen (the
// left-handed frame of the common engines), so the projection is the left-handed one.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/render/render_world.h"
#include "platform/camera.h"
#include "platform/gameobject.h"
#include "platform/screen.h"

namespace mower {

MOWER_REGISTER(Camera)

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field(MOWER_MEMBER(fieldOfView))
        .Field(MOWER_MEMBER(nearClipPlane))
        .Field(MOWER_MEMBER(farClipPlane))
        .Field(MOWER_MEMBER(backgroundColor))
        .Field(MOWER_MEMBER(viewportOrigin))
        .Field(MOWER_MEMBER(viewportSize));
}

Camera* Camera::main() {
    return RenderWorld::Get().MainCamera();
}

void Camera::OnEnable() {
    RenderWorld::Get().AddCamera(this);
}
void Camera::OnDisable() {
    RenderWorld::Get().RemoveCamera(this);
}

namespace {
// A rectangle from data is kept on the screen and never empty.
float Part(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
}  // namespace

int Camera::pixelWidth() const {
    float size = std::min(Part(viewportSize.x), 1.0f - Part(viewportOrigin.x));
    return std::max(1, static_cast<int>(std::lround(size * std::max(1, Screen::width()))));
}
int Camera::pixelHeight() const {
    float size = std::min(Part(viewportSize.y), 1.0f - Part(viewportOrigin.y));
    return std::max(1, static_cast<int>(std::lround(size * std::max(1, Screen::height()))));
}
glm::vec2 Camera::pixelOrigin() const {
    return {std::lround(Part(viewportOrigin.x) * std::max(1, Screen::width())),
            std::lround(Part(viewportOrigin.y) * std::max(1, Screen::height()))};
}
float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

glm::mat4 Camera::worldToCameraMatrix() const {
    glm::mat4 pose =
        glm::translate(glm::mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::inverse(pose);
}

glm::mat4 Camera::projectionMatrix() const {
    // Bad data (a zero or negative range, a silly angle) must not make a singular matrix.
    float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    float n = std::max(nearClipPlane, 1e-3f);
    float f = std::max(farClipPlane, n + 1e-3f);
    return glm::perspectiveLH_NO(glm::radians(fov), aspect(), n, f);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec4 clip = viewProjection() * glm::vec4(world, 1.0f);
    // w is the depth along the forward axis; at the camera's own plane there is no answer.
    float w = std::abs(clip.w) < 1e-7f ? 1e-7f : clip.w;
    return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, clip.w};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 v = WorldToViewportPoint(world);
    glm::vec2 o = pixelOrigin();
    return {o.x + v.x * pixelWidth(), o.y + v.y * pixelHeight(), v.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    // The point on the ray whose depth along the forward axis is screen.z.
    Ray ray = ScreenPointToRay({screen.x, screen.y});
    float along = glm::dot(ray.direction, transform().forward());
    return ray.GetPoint(along > 1e-6f ? screen.z / along : screen.z);
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    glm::vec2 o = pixelOrigin();
    glm::vec2 ndc{(screen.x - o.x) / pixelWidth() * 2.0f - 1.0f,
                  (screen.y - o.y) / pixelHeight() * 2.0f - 1.0f};
    // In camera space the screen point lies on the plane at depth 1.
    float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)) * 0.5f);
    glm::vec3 local{ndc.x * tanHalf * aspect(), ndc.y * tanHalf, 1.0f};
    Ray ray;
    ray.origin = transform().position();
    ray.direction = glm::normalize(transform().rotation() * local);
    return ray;
}

bool Camera::ScreenToGround(const glm::vec2& screen, glm::vec3& out, float height) const {
    Ray ray = ScreenPointToRay(screen);
    if (std::abs(ray.direction.y) < 1e-6f) return false;
    float t = (height - ray.origin.y) / ray.direction.y;
    if (t < 0) return false;
    out = ray.GetPoint(t);
    out.y = height;
    return true;
}

}  // namespace mower
