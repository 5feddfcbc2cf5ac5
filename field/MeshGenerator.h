// The grass mesh of one region: turns the region's grid of levels into a flat sheet whose edge
// follows the cuts (marching squares at the grass threshold 0.7) and hands it to the MeshFilter
// on the same object, which the MeshRenderer draws with the grass material.
//
// The node grid and every list are made at the first rebuild and reused; each region owns one
// engine mesh, made at the first rebuild and refilled (its version moves) on every later one:
// the builder's lists are swapped into it and taken back for the next rebuild, so a rebuild copies
// nothing, the region holds one set of lists, and after its first rebuild it allocates nothing.
// The first rebuild also sets the region's local height to `hightY` once, when `overrideCoordes`.
// Limits: a map of another size than the first is not supported (the grid keeps its first
// sizes); the mesh lies in the local X-Y plane, facing local -Z.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "field/mesh_builder.h"
#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class Mesh;
class MeshFilter;

class MeshGenerator : public Component {
    MOWER_COMPONENT(MeshGenerator, Component)
public:
    bool overrideCoordes = true;  // one-shot: set the local height at the first rebuild
    float hightY = 0.0f;          // that local height (world units above the parent)
    Ref<MeshFilter> meshFilter;   // the mesh holder; looked up at the first rebuild when empty

    static void Reflect(TypeBuilder<MeshGenerator>& t);

    // Readies the storage of a region of this size and its engine mesh (not yet handed to the
    // filter, which keeps showing what it has), so the first rebuild allocates nothing.
    void Prepare(int width, int height, float squareSize);
    // Rebuilds the mesh from `map` (levels[x * height + y]) with nodes `squareSize` apart.
    void GenerateMesh(std::span<const float> map, int width, int height, float squareSize);

    // The lists of the last rebuild (local space): the engine mesh's once it has them.
    const std::vector<glm::vec3>& vertices() const;
    const std::vector<std::uint32_t>& triangles() const;
    const std::vector<glm::vec3>& normals() const;
    const std::vector<glm::vec2>& uvs() const;
    // Outline loops of the current mesh (nothing in a match asks for them).
    const std::vector<std::vector<int>>& CalculateMeshOutlines();
    const std::vector<std::vector<int>>& outlines() const { return builder_.outlines(); }
    static int PredictGeneratedTrianglesCount(int configuration);

    // The engine mesh this region draws (made when the region starts; the filter gets it at the
    // first rebuild; nullptr before either).
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    int rebuildCount() const { return rebuilds_; }

private:
    void MakeMesh();

    MeshBuilder builder_;
    std::shared_ptr<Mesh> mesh_;
    bool handedOver_ = false;  // the last rebuild's lists are in mesh_
    int rebuilds_ = 0;
};

}  // namespace mower
