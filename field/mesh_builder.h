// Marching-squares builder of a region's grass mesh: interpolated marching squares at the grass
// threshold 0.7 over the region's map of levels. The engine-free core that the MeshGenerator
// component wraps; the component hands the lists to the engine mesh and does the one-shot height.
//
// Output (local space, the X-Y plane at Z = 0, centred on the region's origin): triangles
// clockwise with X right and Y up, each fanned from its square's first polygon point; uv = (x, y)
// in world units; every normal (0, 0, -1), which is what recalculating them from the winding of
// the flat clockwise sheet gives, bit for bit (the tests hold the two to that over many cut maps).
//
// Tiles: the squares are grouped into tiles of kTile x kTile squares, and the lists hold the
// tiles one after another (tile columns outer, tile rows inner), each tile scanned square column
// by square column as the plain build does and numbering its own vertices. A node on a tile's
// edge is emitted by each tile that uses it, at the same position, so the lists describe the same
// triangles as one plain scan of the map (same positions, normals and uvs; the tests compare the
// two over many cut maps); only the order and the count of shared vertices differ. The sheet is
// flat and its triangles never overlap, so that order cannot change a drawn pixel. A rebuild
// redoes only the tiles with a changed node, and moves the rest of the lists up or down; the
// lists are still a function of the map alone (a fresh builder makes the same bits).
//
// Reuse: the node grid is made at the first rebuild and every list is reserved then for the worst
// case a map of that size can give, so later rebuilds of the same region allocate nothing. A map of
// another size makes a new grid; a later square size is ignored while the grid lives, as the
// region never changes its scale.
// Hand-over: the lists may be swapped out (the region's engine mesh holds them between rebuilds)
// and must be swapped back in before the next rebuild, which keeps the unchanged tiles in place;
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
    // Squares per tile side. A cut changes a disc a few cells across: it touches a few tiles.
    static constexpr int kTile = 7;

    // `tile` squares per tile side; a tile as large as the map gives the plain scan order.
    explicit MeshBuilder(int tile = kTile);

    // Rebuilds the lists from `map` (levels[x * height + y]) with nodes `squareSize` apart. Tiles
    // whose squares' corners all hold the levels of the last rebuild keep their output.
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
    // The box round the last rebuild's vertices, exactly what a pass over them gives (min/max;
    // an empty mesh gives min 1e30 and max -1e30), made from the tiles' boxes.
    glm::vec3 boundsMin() const { return lo_; }
    glm::vec3 boundsMax() const { return hi_; }
    // Tiles the last rebuild made again (all of them on a first or whole rebuild).
    int tilesRebuilt() const { return tilesRebuilt_; }

    bool HasGrid() const { return hasGrid_; }
    int gridWidth() const { return width_; }
    int gridHeight() const { return height_; }
    float squareSize() const { return squareSize_; }

    // Outline loops of the last rebuild's mesh, each closed by repeating its first vertex, as
    // indices into its vertex list (a node that several tiles emit is named by its first copy).
    // The loops are walked over the plain scan of the map, so they start and run as the plain
    // build's do. Corners of full squares never start or join a loop (they lie inside the sheet
    // on any map with the zero border). A second call before the next rebuild finds no new loops
    // and returns the same list. Nothing in a match needs it; it allocates, the rebuild does not.
    const std::vector<std::vector<int>>& CalculateMeshOutlines();
    const std::vector<std::vector<int>>& outlines() const { return outlines_; }

private:
    struct Tile {
        int x0, y0, x1, y1;                  // its squares: columns x0..x1-1, rows y0..y1-1
        std::size_t vStart = 0, vCount = 0;  // its range of the vertex lists
        std::size_t tStart = 0, tCount = 0;  // its range of the triangle list
        glm::vec3 lo{1e30f}, hi{-1e30f};
        // While rebuilt: where its new output waits, and how long it is.
        std::size_t pendingV = 0, pendingT = 0, newV = 0, newT = 0;
    };

    void CreateGrid(int width, int height, float squareSize);
    void Clear();
    // Scans the squares of `tile` into the shared room for new output at the given places,
    // numbering its vertices from 0.
    void BuildTile(const Tile& tile, std::size_t vertexAt, std::size_t indexAt);
    // Rebuilds the dirty tiles and puts them and the kept ones in their new places in the lists.
    void Place();
    // Vertex of node (x, y) itself (kind 0), of its edge towards the upper neighbour (1) or
    // towards the right-hand one (2); emitted on first use in the tile being built.
    [[gnu::always_inline]] inline std::uint32_t NodeVertex(std::size_t node);
    [[gnu::always_inline]] inline std::uint32_t EdgeVertex(int x, int y, int kind);
    [[gnu::always_inline]] inline std::uint32_t EmitVertex(int& index, const glm::vec3& position);
    [[gnu::always_inline]] inline void TriangulateSquare(int x, int y, int configuration);

    int GetConnectedOutlineVertex(int vertex) const;
    bool IsOutlineEdge(int a, int b) const;

    int tile_;
    bool hasGrid_ = false;
    int width_ = 0;
    int height_ = 0;
    float squareSize_ = 1.0f;
    std::vector<glm::vec3> nodePositions_;  // per node, fixed by the grid
    std::vector<int> vertexIndex_;          // three per node; -1 until emitted in this tile
    std::span<const float> map_;            // the map of the rebuild under way
    GrassMeshData mesh_;
    std::vector<Tile> tiles_;
    std::vector<unsigned char> dirty_;  // per tile, in this rebuild
    int tilesRebuilt_ = 0;
    glm::vec3 lo_{1e30f}, hi_{-1e30f};
    std::vector<std::size_t> newStart_;  // per tile: its new vertex and index starts
    // The tile being built: where its output goes (room for the worst case), filled by count.
    glm::vec3* outVertices_ = nullptr;
    glm::vec2* outUvs_ = nullptr;
    std::uint32_t* outTriangles_ = nullptr;
    std::size_t tileV_ = 0, tileT_ = 0;
    glm::vec3 tileLo_{1e30f}, tileHi_{-1e30f};
    // The last rebuild's map, to find the tiles a new one changes.
    bool hasLast_ = false;
    std::vector<float> lastMap_;

    // The outline query's state, made at its first call after a rebuild: the plain scan of the
    // last map, each of its vertices' index in the tiled lists, the triangles filed per vertex.
    bool outlineQueryReady_ = false;
    std::vector<std::uint32_t> queryTriangles_;
    std::vector<int> meshIndex_;          // plain vertex -> index in the tiled lists
    std::vector<unsigned char> checked_;  // per vertex: known not to lie on a new outline
    std::vector<int> fileStart_;  // vertex v's triangles are fileEntries_[fileStart_[v] .. fileStart_[v+1])
    std::vector<int> fileEntries_;
    std::vector<std::vector<int>> outlines_;
    std::vector<std::vector<int>> plainOutlines_;  // the loops in plain numbering, as walked
};

}  // namespace mower
