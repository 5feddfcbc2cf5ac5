// Shared marching-squares pieces: the triangle-count table and normals from the winding.
#include "field/marching_squares.h"

#include <cmath>

namespace mower {

int PredictGeneratedTrianglesCount(int configuration) {
    // Polygon corners minus two: one corner 1, a side 2, three corners 3, a saddle 4, full 2.
    static constexpr int kCounts[16] = {0, 1, 1, 2, 1, 4, 2, 3, 1, 2, 4, 3, 2, 3, 3, 2};
    if (configuration < 0 || configuration > 15) return 0;
    return kCounts[configuration];
}

void RecalculateNormals(const std::vector<glm::vec3>& vertices, const std::vector<std::uint32_t>& triangles,
                        std::vector<glm::vec3>& normals) {
    normals.assign(vertices.size(), glm::vec3(0.0f));
    const std::size_t count = vertices.size();
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const std::uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a >= count || b >= count || c >= count) continue;
        const glm::vec3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (glm::vec3& n : normals) {
        // A flat sheet sums to (0, 0, z): its unit normal is exact, and this is nearly every vertex.
        if (n.x == 0.0f && n.y == 0.0f) {
            n = glm::vec3(0.0f, 0.0f, n.z > 0.0f ? 1.0f : -1.0f);
            continue;
        }
        // Double keeps tiny sliver sums from underflowing when squared.
        const double x = n.x, y = n.y, z = n.z;
        const double length = std::sqrt(x * x + y * y + z * z);
        if (length > 0.0 && std::isfinite(length)) {
            n = glm::vec3(float(x / length), float(y / length), float(z / length));
        } else {
            n = glm::vec3(0.0f, 0.0f, -1.0f);
        }
    }
}

}  // namespace mower
