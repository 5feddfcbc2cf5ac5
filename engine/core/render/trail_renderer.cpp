// Trails: a point is laid whenever the object has moved `minVertexDistance` since the last one,
// and points older than `time` are dropped. Sampling runs in LateUpdate, after the game moved
// things this frame; ages are game time, so a paused game keeps its trails.
#include <algorithm>
#include <cmath>

#include "platform/gameobject.h"
#include "platform/render.h"
#include "platform/time.h"

namespace mower {

MOWER_REGISTER(TrailRenderer)

void TrailRenderer::Reflect(TypeBuilder<TrailRenderer>& t) {
    t.Field(MOWER_MEMBER(time))
        .Field(MOWER_MEMBER(startWidth))
        .Field(MOWER_MEMBER(endWidth))
        .Field(MOWER_MEMBER(minVertexDistance))
        .Field(MOWER_MEMBER(emitting))
        .Field(MOWER_MEMBER(material));
}

float TrailRenderer::WidthAt(float age) const {
    float k = time > 0 ? std::clamp(age / time, 0.0f, 1.0f) : 1.0f;
    return startWidth + (endWidth - startWidth) * k;
}

void TrailRenderer::OnCreate() {
    // At most one point a frame lives `time` seconds: room for that many at 60 frames a second,
    // made with the scene (a faster display grows it once). Bounded against a data typo.
    constexpr float kFramesPerSecond = 60.0f;
    constexpr std::size_t kMaxReserved = 4096;
    if (time > 0.0f)
        points_.reserve(
            std::min(kMaxReserved, static_cast<std::size_t>(std::ceil(time * kFramesPerSecond)) + 2));
}

void TrailRenderer::Clear() {
    points_.clear();
    pointsBox_ = Bounds{};
    pointsBoxStale_ = false;
}

void TrailRenderer::LateUpdate() {
    const double now = Time::time();
    while (!points_.empty() && now - points_.front().laidAt >= time) {
        points_.pop_front();
        pointsBoxStale_ = true;  // the box may have been held out by that point
    }
    if (!emitting) return;
    glm::vec3 p = transform().position();
    float step = std::max(minVertexDistance, 0.0f);
    if (points_.empty() || glm::distance(points_.back().position, p) >= step) {
        points_.push_back({p, now});
        pointsBox_.Encapsulate(p);
    }
}

Bounds TrailRenderer::bounds() const {
    if (points_.empty()) return {};
    if (pointsBoxStale_) {
        pointsBox_ = Bounds{};
        for (const Point& pt : points_) pointsBox_.Encapsulate(pt.position);
        pointsBoxStale_ = false;
    }
    Bounds b = pointsBox_;
    b.Encapsulate(transform().position());
    b.Expand(std::max(std::abs(startWidth), std::abs(endWidth)));
    return b;
}

}  // namespace mower
