// Pieces shared by both grass mesh builders: the grass threshold, the per-configuration triangle
// counts, node placement and edge interpolation, the output lists, and normals from the winding.
// Both builders place every vertex through these helpers, so their lists agree bit for bit.
// Map layout everywhere: levels[x * height + y], x along local X, y along local Y.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace mower {

// A node is grass at or above this level; edges are cut where the interpolated level crosses it.
inline constexpr float kGrassThreshold = 0.7f;

// The lists the renderer uploads: one position, normal and texture coordinate per vertex, and three
// vertex indices per triangle. Triangles run clockwise in the local X-Y plane (X right, Y up).
// The index type is the engine mesh's, so the lists can be handed to it without a copy.
struct GrassMeshData {
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> triangles;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
};

// Triangles a square of the given corner configuration (0..15) yields; 0 for anything else.
int PredictGeneratedTrianglesCount(int configuration);

inline bool IsGrass(float level) {
    return level >= kGrassThreshold;
}

// Level of cell (x, y); 0 beyond the last column or row, which is how the last nodes see past the map.
inline float MapLevel(std::span<const float> map, int width, int height, int x, int y) {
    if (x >= width || y >= height) return 0.0f;
    return map[std::size_t(x) * std::size_t(height) + std::size_t(y)];
}

// Local position of control node (x, y): the grid is centred on the region's origin.
inline glm::vec3 NodePosition(int x, int y, float extentX, float extentY, float squareSize) {
    return {-extentX / 2.0f + float(x) * squareSize + squareSize / 2.0f,
            -extentY / 2.0f + float(y) * squareSize + squareSize / 2.0f, 0.0f};
}

// Where along the edge from a node of level `from` to its neighbour of level `to` the threshold
// is crossed, 0..1. Edges with equal ends never carry a vertex; they get 0 rather than a NaN.
inline float EdgeFraction(float from, float to) {
    float t = (kGrassThreshold - from) / (to - from);
    if (!(t > 0.0f)) return 0.0f;
    return t > 1.0f ? 1.0f : t;
}

inline glm::vec3 AbovePosition(const glm::vec3& node, float t, float squareSize) {
    return {node.x, node.y + t * squareSize, node.z};
}

inline glm::vec3 RightPosition(const glm::vec3& node, float t, float squareSize) {
    return {node.x + t * squareSize, node.y, node.z};
}

// Per-vertex normals recalculated from the triangles (area-weighted face normals, normalised), as
// the mesh would do it after upload. A vertex that only sits in zero-area triangles (levels of
// exactly 0.7 collapse an edge onto its node) gets the sheet's facing -Z instead of a zero vector.
// Writes into `normals` without allocating once its capacity covers the vertex count.
void RecalculateNormals(const std::vector<glm::vec3>& vertices, const std::vector<std::uint32_t>& triangles,
                        std::vector<glm::vec3>& normals);

}  // namespace mower
