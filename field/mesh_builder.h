// Marching-squares builder of a region's grass mesh: interpolated marching squares at the grass
// threshold 0.7 over the region's map of levels. The engine-free core that the MeshGenerator
// component wraps; the component hands the lists to the engine mesh and does the one-shot height.
//
// Output (local space, the X-Y plane at Z = 0, centred on the region's origin): each used node
// once, triangles clockwise with X right and Y up, fanned from each square's first polygon point
// in the square order x outer, y inner; uv = (x, y) in world units. Normals are written as each
// vertex is emitted: the sheet is flat and wound clockwise, so recalculating them from the winding
// gives -Z for every vertex, bit for bit (the tests hold the two to that over many cut maps).
//
// Reuse: the node grid is made at the first rebuild and every list is reserved then for the worst
// case a map of that size can give (3 vertices per node, 4 triangles per square), so later
// rebuilds of the same region allocate nothing. A map of another size makes a new grid; a later
// square size is ignored while the grid lives, as the region never changes its scale.
// Hand-over: the lists may be swapped out (the region's engine mesh holds them between rebuilds)
// and must be swapped back in before the next rebuild, which keeps their unchanged part in place;
// lists that no longer match the last rebuild's sizes are rebuilt whole.
// Limits: vertex indices are 32-bit, so large regions do not wrap; a map span shorter than
// width * height gives an empty mesh.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <vector>

#include "field/marching_squares.h"

namespace mower {

class MeshBuilder {
public:
    // Rebuilds the lists from `map` (levels[x * height + y]) with nodes `squareSize` apart.
    // The output of the square columns left of the first changed map column is what the last
    // rebuild made (the scan numbers vertices in column order), so it stays in the lists as it
    // is; the rest is rebuilt.
    void GenerateMesh(std::span<const float> map, int width, int height, float squareSize);

    // Makes the node grid and reserves every list for a map of this size now, so the first
    // rebuild allocates nothing either (nothing when the grid already has this size).
    void Prepare(int width, int height, float squareSize);

    const GrassMeshData& mesh() const { return mesh_; }
    const std::vector<glm::vec3>& vertices() const { return mesh_.vertices; }
    const std::vector<std::uint32_t>& triangles() const { return mesh_.triangles; }
    // The lists for a caller to swap out and back in (see Hand-over above).
    GrassMeshData& lists() { return mesh_; }
    const std::vector<glm::vec3>& normals() const { return mesh_.normals; }
    const std::vector<glm::vec2>& uvs() const { return mesh_.uvs; }

    bool HasGrid() const { return hasGrid_; }
    int gridWidth() const { return width_; }
    int gridHeight() const { return height_; }
    float squareSize() const { return squareSize_; }

    // Outline loops of the current mesh as vertex indices, each closed by repeating its first
    // vertex. Corners of full squares never start or join a loop (they lie inside the sheet on any
    // map with the zero border). A second call before the next rebuild finds no new loops and
    // returns the same list. Nothing in a match needs it; it allocates, the rebuild does not.
    const std::vector<std::vector<int>>& CalculateMeshOutlines();
    // The same over the lists of the last rebuild after they were swapped out (the triangles as
    // they were built, and how many vertices there were).
    const std::vector<std::vector<int>>& CalculateMeshOutlines(std::size_t vertexCount,
                                                               const std::vector<std::uint32_t>& triangles);
    const std::vector<std::vector<int>>& outlines() const { return outlines_; }

private:
    void CreateGrid(int width, int height, float squareSize);
    // Reserves the lists for the worst case of the current grid (nothing when they already hold it).
    void ReserveLists();
    void Clear();
    // Vertex of node (x, y) itself (kind 0), of its edge towards the upper neighbour (1) or
    // towards the right-hand one (2); emitted on first use in this rebuild.
    int AssignVertex(int x, int y, int kind);
    [[gnu::always_inline]] inline int NodeVertex(std::size_t node);
    [[gnu::always_inline]] inline int EmitVertex(int& index, const glm::vec3& position);
    void TriangulateSquare(int x, int y, int configuration);

    // Files the triangles under each vertex in the order they were made, and marks the corners of
    // full squares as checked: the outline query's state, made at its first call after a rebuild.
    void PrepareOutlineQuery(std::size_t vertexCount, const std::vector<std::uint32_t>& triangles);
    int GetConnectedOutlineVertex(int vertex) const;
    bool IsOutlineEdge(int a, int b) const;

    bool hasGrid_ = false;
    int width_ = 0;
    int height_ = 0;
    float squareSize_ = 1.0f;
    std::vector<glm::vec3> nodePositions_;   // per node, fixed by the grid
    std::vector<int> vertexIndex_;           // three per node; -1 until emitted in this rebuild
    std::vector<unsigned char> fullSquare_;  // per square (x-major): full in this rebuild
    std::span<const float> map_;             // the map of the rebuild under way
    GrassMeshData mesh_;
    // The last rebuild: its map, and the list sizes at the start of each square column (and at
    // the end), so the next one can keep the unchanged columns' output.
    bool hasLast_ = false;
    std::vector<float> lastMap_;
    std::vector<std::size_t> columnVertices_, columnTriangles_;

    bool outlineQueryReady_ = false;
    const std::vector<std::uint32_t>* queryTriangles_ = nullptr;  // the lists the query runs on
    std::size_t queryVertices_ = 0;
    std::vector<unsigned char> checked_;  // per vertex: known not to lie on a new outline
    std::vector<int> fileStart_;  // vertex v's triangles are fileEntries_[fileStart_[v] .. fileStart_[v+1])
    std::vector<int> fileEntries_;
    std::vector<std::vector<int>> outlines_;
};

}  // namespace mower
