// The six planes of a camera's view volume, taken from its view-projection matrix, and the box
// test the visibility pass uses. Conservative: a box near a corner may count as inside.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/render.h"

namespace mower {

struct Frustum {
    std::array<glm::vec4, 6> planes{};  // inside where dot(plane.xyz, p) + plane.w >= 0

    // From a matrix whose clip space is OpenGL's (-w..w on every axis).
    static Frustum FromMatrix(const glm::mat4& viewProjection) {
        Frustum f;
        glm::mat4 m = glm::transpose(viewProjection);  // rows of the matrix as columns
        f.planes = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
        for (glm::vec4& p : f.planes) {
            float len = glm::length(glm::vec3(p));
            if (len > 0) p /= len;
        }
        return f;
    }

    bool Contains(const glm::vec3& p) const {
        for (const glm::vec4& plane : planes)
            if (glm::dot(glm::vec3(plane), p) + plane.w < 0) return false;
        return true;
    }

    // Where a box lies: wholly outside one plane, wholly inside every plane, or across. Worked
    // with the same arithmetic as Intersects, so every box inside an Outside box fails
    // Intersects and every non-empty box inside an Inside box passes it.
    // `across`, when given, gets a bit for each plane an Across box reaches past: a box inside
    // this one needs testing against those planes only (IntersectsPlanes), as the arithmetic is
    // monotone in the corners.
    enum class Side { Outside, Across, Inside };
    // `margin`, when given, gets how far (in plane units) the box's corners may move against
    // the planes before an Inside or Outside answer can change (0 for Across).
    Side Classify(const Bounds& b, std::uint8_t* across = nullptr, float* margin = nullptr) const {
        if (margin) *margin = 0.0f;
        if (b.IsEmpty()) return Side::Outside;
        std::uint8_t mask = 0;
        float nearest = 3.4e38f;
        for (std::size_t i = 0; i < planes.size(); ++i) {
            const glm::vec4& plane = planes[i];
            const glm::vec3 n(plane);
            const glm::vec3 near{plane.x >= 0 ? b.min.x : b.max.x, plane.y >= 0 ? b.min.y : b.max.y,
                                 plane.z >= 0 ? b.min.z : b.max.z};
            // The near corner inside means the far one is too (the sums are monotone in the
            // corner), so only a plane the near corner misses needs its far corner.
            const float nearValue = glm::dot(n, near) + plane.w;
            if (nearValue >= 0) {
                nearest = std::min(nearest, nearValue);
                continue;
            }
            const glm::vec3 far{plane.x >= 0 ? b.max.x : b.min.x, plane.y >= 0 ? b.max.y : b.min.y,
                                plane.z >= 0 ? b.max.z : b.min.z};
            const float farValue = glm::dot(n, far) + plane.w;
            if (farValue < 0) {
                if (margin) *margin = -farValue;  // outside while this plane misses it
                return Side::Outside;
            }
            mask = std::uint8_t(mask | (1u << i));
        }
        if (across) *across = mask;
        if (margin && !mask) *margin = nearest;  // inside while every plane holds its corners
        return mask ? Side::Across : Side::Inside;
    }

    // False only when the box lies wholly outside one plane.
    bool Intersects(const Bounds& b) const { return IntersectsPlanes(b, 0x3f); }
    // The same over the planes of `mask` only.
    bool IntersectsPlanes(const Bounds& b, std::uint8_t mask) const {
        if (b.IsEmpty()) return false;
        for (std::size_t i = 0; i < planes.size(); ++i) {
            if (!(mask & (1u << i))) continue;
            const glm::vec4& plane = planes[i];
            // The box corner furthest along the plane's normal.
            glm::vec3 far{plane.x >= 0 ? b.max.x : b.min.x, plane.y >= 0 ? b.max.y : b.min.y,
                          plane.z >= 0 ? b.max.z : b.min.z};
            if (glm::dot(glm::vec3(plane), far) + plane.w < 0) return false;
        }
        return true;
    }
};

}  // namespace mower
