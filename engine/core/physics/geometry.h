// Planar shape geometry: world shapes on the ground plane (x = world X, y = world Z), their
// bounds, overlap with the shortest separation, and ray hits. No engine objects here.
//
// Every shape is a convex core (a point, a segment or a rectangle) grown by a radius: a circle
// is a point with a radius, a stadium a segment with a radius, a box a rectangle with none.
// Overlap is exact for all pairs: disjoint cores compare their closest distance with the radii,
// crossing cores take the smallest separating-axis overlap plus the radii.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace mower::physics {

// A world pose read from a transform chain.
struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    bool operator==(const Pose&) const = default;
};

enum class ShapeKind : unsigned char { Circle, Box, Stadium };

struct Shape {
    ShapeKind kind = ShapeKind::Circle;
    glm::vec2 center{0.0f};
    glm::vec2 axis{1.0f, 0.0f};  // unit: a box's local x, a stadium's segment direction
    glm::vec2 half{0.0f};        // box: half size along axis and across; stadium: x = half segment
    float radius = 0.0f;         // circle and stadium
};

struct Aabb {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
    }
};

// How to move `a` to separate it from `b`: along `normal` (unit, from b towards a) by `depth`.
struct Separation {
    glm::vec2 normal{1.0f, 0.0f};
    float depth = 0.0f;
};

inline glm::vec2 Perp(glm::vec2 v) {
    return {-v.y, v.x};
}
inline glm::vec2 Plane(const glm::vec3& v) {
    return {v.x, v.z};
}

// World pose of an object-local point.
inline glm::vec3 PosePoint(const Pose& p, const glm::vec3& local) {
    return p.position + p.rotation * (p.scale * local);
}

Aabb BoundsOf(const Shape& s);
// True when the shapes overlap (touching does not count); fills `sep` when given.
bool Overlap(const Shape& a, const Shape& b, Separation* sep = nullptr);
// How far `b` may move against `a` (its centre, nothing else of either shape changing) with the
// answer of Overlap(a, b) staying `overlap`: clear of both tests' rounding by a wide margin, and
// 0 where no such distance is cheaply known. A stadium against a box or circle and a circle
// against a circle or box are known.
float OverlapSlack(const Shape& a, const Shape& b, bool overlap);
// Whether two shapes differ in anything but their centres.
inline bool SameForm(const Shape& a, const Shape& b) {
    return a.kind == b.kind && a.axis == b.axis && a.half == b.half && a.radius == b.radius;
}
// The ray from `origin` along unit `dir`: the entry distance in [0, maxT] and outward normal.
// A ray starting inside the shape does not hit it.
bool RayHit(const Shape& s, glm::vec2 origin, glm::vec2 dir, float maxT, float& t, glm::vec2& normal);
// The same shape moved by `delta`.
inline void Translate(Shape& s, glm::vec2 delta) {
    s.center += delta;
}

}  // namespace mower::physics
