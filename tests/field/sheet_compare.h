// Comparing two builds of a grass sheet by what they draw: the multiset of triangles, each as its
// three corners' position, normal and texture coordinate bits, turned so the smallest corner comes
// first (the winding is kept). Vertex order and shared-vertex counts drop out; nothing else does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <glm/glm.hpp>

namespace mower::test {

using Corner = std::array<std::uint32_t, 8>;
using SheetTriangle = std::array<Corner, 3>;

inline Corner CornerBits(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    const float f[8] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y};
    Corner c;
    std::memcpy(c.data(), f, sizeof f);
    return c;
}

inline std::vector<SheetTriangle> SheetTriangles(const std::vector<glm::vec3>& vertices,
                                                 const std::vector<glm::vec3>& normals,
                                                 const std::vector<glm::vec2>& uvs,
                                                 const std::vector<std::uint32_t>& triangles) {
    std::vector<SheetTriangle> out;
    EXPECT_EQ(triangles.size() % 3, 0u);
    EXPECT_EQ(normals.size(), vertices.size());
    EXPECT_EQ(uvs.size(), vertices.size());
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        SheetTriangle tri;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t v = triangles[t + k];
            if (v >= vertices.size() || v >= normals.size() || v >= uvs.size()) {
                ADD_FAILURE() << "index " << v << " past the lists";
                return {};
            }
            tri[k] = CornerBits(vertices[v], normals[v], uvs[v]);
        }
        std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
        out.push_back(tri);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Every vertex is used by a triangle: a stray one would widen the mesh's box.
inline bool EveryVertexUsed(std::size_t vertexCount, const std::vector<std::uint32_t>& triangles) {
    std::vector<char> used(vertexCount, 0);
    for (std::uint32_t v : triangles)
        if (v < vertexCount) used[v] = 1;
    return std::all_of(used.begin(), used.end(), [](char u) { return u != 0; });
}

// The box a pass over the vertices gives (what the engine mesh's RecalculateBounds makes).
inline std::array<glm::vec3, 2> PassBox(const std::vector<glm::vec3>& vertices) {
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const glm::vec3& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    return {lo, hi};
}

inline bool SameBitsVec3(const glm::vec3& a, const glm::vec3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The loops as point sequences, for outlines numbered over different vertex lists.
inline std::vector<std::vector<glm::vec3>> OutlinePoints(const std::vector<std::vector<int>>& loops,
                                                         const std::vector<glm::vec3>& vertices) {
    std::vector<std::vector<glm::vec3>> out;
    for (const std::vector<int>& loop : loops) {
        std::vector<glm::vec3>& points = out.emplace_back();
        for (int v : loop)
            points.push_back(v >= 0 && std::size_t(v) < vertices.size() ? vertices[std::size_t(v)]
                                                                        : glm::vec3(NAN));
    }
    return out;
}

}  // namespace mower::test
