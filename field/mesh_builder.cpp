// Marching-squares builder, the tiled reusing version. No square objects: each square's
// configuration is read from the map while walking a column, and an edge vertex's interpolated
// position is only worked out when a polygon first uses it. What only the outline query needs
// (the plain scan, the triangles of each vertex, the checked vertices) is made when it runs.
#include "field/mesh_builder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace mower {

namespace {

// Polygon points of a square, by name, and where each sits: node offset (dx, dy) from the square's
// bottom-left node and which vertex of that node (0 the node, 1 its upper edge, 2 its right edge).
enum Point : std::uint8_t { TL, TR, BR, BL, CT, CR, CB, CL };

struct PointPlace {
    std::uint8_t dx, dy, kind;
};
constexpr PointPlace kPlaces[8] = {
    {0, 1, 0},  // TL
    {1, 1, 0},  // TR
    {1, 0, 0},  // BR
    {0, 0, 0},  // BL
    {0, 1, 2},  // CT: top-left node's right edge
    {1, 0, 1},  // CR: bottom-right node's upper edge
    {0, 0, 2},  // CB: bottom-left node's right edge
    {0, 0, 1},  // CL: bottom-left node's upper edge
};

struct Polygon {
    std::uint8_t count;
    Point points[6];
};
// Configuration = 8 top-left + 4 top-right + 2 bottom-right + 1 bottom-left (grass corners).
// Every polygon is listed clockwise; the saddles 5 and 10 join their corners through the middle.
constexpr Polygon kPolygons[16] = {
    {0, {}},
    {3, {CL, CB, BL}},
    {3, {BR, CB, CR}},
    {4, {CR, BR, BL, CL}},
    {3, {TR, CR, CT}},
    {6, {CT, TR, CR, CB, BL, CL}},
    {4, {CT, TR, BR, CB}},
    {5, {CT, TR, BR, BL, CL}},
    {3, {TL, CT, CL}},
    {4, {TL, CT, CB, BL}},
    {6, {TL, CT, CR, BR, CB, CL}},
    {5, {TL, CT, CR, BR, BL}},
    {4, {TL, TR, CR, CL}},
    {5, {TL, TR, CR, CB, BL}},
    {5, {TL, TR, BR, CB, CL}},
    {4, {TL, TR, BR, BL}},
};

// The new output of the tiles being rebuilt, one after another. One for every builder: rebuilds
// run one at a time on the main thread, and one region's worth of room serves them all.
struct Pending {
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> triangles;
};
Pending& SharedPending() {
    static Pending pending;
    return pending;
}

// Moves `count` indices from `from` to `to` (either side, overlapping or not), adding `shift`.
void AddIndices(std::uint32_t* __restrict to, const std::uint32_t* __restrict from, std::size_t count,
                std::uint32_t shift) {
    for (std::size_t k = 0; k < count; ++k) to[k] = from[k] + shift;
}

void MoveIndices(std::uint32_t* to, const std::uint32_t* from, std::size_t count, std::uint32_t shift) {
    if (to == from) {
        for (std::size_t k = 0; k < count; ++k) to[k] += shift;
    } else if (to + count <= from || from + count <= to) {
        AddIndices(to, from, count, shift);  // apart: the plain loop, which the compiler widens
    } else if (to < from) {
        for (std::size_t k = 0; k < count; ++k) to[k] = from[k] + shift;
    } else {
        for (std::size_t k = count; k-- > 0;) to[k] = from[k] + shift;
    }
}

std::size_t WorstVertices(int squaresX, int squaresY) {
    return std::size_t(squaresX + 1) * std::size_t(squaresY + 1) * 3;
}
std::size_t WorstIndices(int squaresX, int squaresY) {
    return std::size_t(squaresX) * std::size_t(squaresY) * 4 * 3;
}

}  // namespace

MeshBuilder::MeshBuilder(int tile) : tile_(std::max(tile, 1)) {}

void MeshBuilder::CreateGrid(int width, int height, float squareSize) {
    hasGrid_ = true;
    hasLast_ = false;  // the last map was of another size
    width_ = width;
    height_ = height;
    squareSize_ = squareSize;
    const std::size_t nodes = std::size_t(width) * std::size_t(height);
    const float extentX = float(width) * squareSize;
    const float extentY = float(height) * squareSize;
    nodePositions_.resize(nodes);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            nodePositions_[std::size_t(x) * std::size_t(height) + std::size_t(y)] =
                NodePosition(x, y, extentX, extentY, squareSize);
        }
    }
    vertexIndex_.assign(nodes * 3, -1);
    lastMap_.reserve(nodes);

    // The tiles, tile columns outer; the last ones in each direction may be narrower.
    tiles_.clear();
    const int squaresX = width > 1 && height > 1 ? width - 1 : 0;
    const int squaresY = width > 1 && height > 1 ? height - 1 : 0;
    std::size_t worstVertices = 0, worstIndices = 0;
    for (int x0 = 0; x0 < squaresX; x0 += tile_) {
        for (int y0 = 0; y0 < squaresY; y0 += tile_) {
            Tile t{x0, y0, std::min(x0 + tile_, squaresX), std::min(y0 + tile_, squaresY)};
            worstVertices += WorstVertices(t.x1 - t.x0, t.y1 - t.y0);
            worstIndices += WorstIndices(t.x1 - t.x0, t.y1 - t.y0);
            tiles_.push_back(t);
        }
    }
    dirty_.assign(tiles_.size(), 1);
    newStart_.resize(tiles_.size() * 2);
    // Room for every tile at once (a whole rebuild) and for the outline query's plain scan.
    worstVertices = std::max(worstVertices, WorstVertices(squaresX, squaresY));
    worstIndices = std::max(worstIndices, WorstIndices(squaresX, squaresY));
    Pending& pending = SharedPending();
    if (pending.vertices.size() < worstVertices) {
        pending.vertices.resize(worstVertices);
        pending.uvs.resize(worstVertices);
    }
    if (pending.triangles.size() < worstIndices) pending.triangles.resize(worstIndices);
    // The worst case of a map this size, so no rebuild grows a list.
    mesh_.vertices.reserve(worstVertices);
    mesh_.normals.reserve(worstVertices);
    mesh_.uvs.reserve(worstVertices);
    mesh_.triangles.reserve(worstIndices);
}

void MeshBuilder::Prepare(int width, int height, float squareSize) {
    if (width < 0 || height < 0 || (hasGrid_ && width == width_ && height == height_)) return;
    CreateGrid(width, height, squareSize);
}

void MeshBuilder::Clear() {
    mesh_.vertices.clear();
    mesh_.triangles.clear();
    mesh_.normals.clear();
    mesh_.uvs.clear();
    for (Tile& t : tiles_) {
        t.vStart = t.vCount = t.tStart = t.tCount = 0;
        t.lo = glm::vec3(1e30f);
        t.hi = glm::vec3(-1e30f);
    }
    std::fill(dirty_.begin(), dirty_.end(), 1);
}

void MeshBuilder::GenerateMesh(std::span<const float> map, int width, int height, float squareSize) {
    const bool sameGrid = hasGrid_ && width == width_ && height == height_;
    const bool valid = width >= 0 && height >= 0 && map.size() >= std::size_t(width) * std::size_t(height);
    outlines_.clear();
    outlineQueryReady_ = false;
    tilesRebuilt_ = 0;
    // Whether the lists still are what the last rebuild made (they may have been swapped out
    // and back, or replaced meanwhile).
    const std::size_t vertexTotal = tiles_.empty() ? 0 : tiles_.back().vStart + tiles_.back().vCount;
    const std::size_t indexTotal = tiles_.empty() ? 0 : tiles_.back().tStart + tiles_.back().tCount;
    const bool reuse = valid && sameGrid && hasLast_ && !tiles_.empty() &&
                       mesh_.vertices.size() == vertexTotal && mesh_.triangles.size() == indexTotal &&
                       mesh_.normals.size() == vertexTotal && mesh_.uvs.size() == vertexTotal;
    hasLast_ = false;
    if (!valid) {
        Clear();
        lo_ = glm::vec3(1e30f);
        hi_ = glm::vec3(-1e30f);
        return;
    }
    if (!sameGrid) CreateGrid(width, height, squareSize);
    if (!reuse) {
        Clear();
    } else {
        // A changed node changes the squares it is a corner of: up to four, in up to four tiles.
        // (Skipping mown nodes cut lower, which change no square, cost more to find than the
        // tiles it saved.)
        std::fill(dirty_.begin(), dirty_.end(), 0);
        const int squaresX = width_ - 1, squaresY = height_ - 1;
        const int tilesY = (squaresY + tile_ - 1) / tile_;
        const std::size_t column = std::size_t(height_);
        for (int x = 0; x < width_; ++x) {
            const float* now = map.data() + std::size_t(x) * column;
            const float* was = lastMap_.data() + std::size_t(x) * column;
            if (std::memcmp(now, was, column * sizeof(float)) == 0) continue;
            // Levels compared as bits: a rebuild follows exactly what the map holds.
            // (memcmp, not std::bit_cast: the browser build's C++ library has none.)
            auto same = [&](int y) { return std::memcmp(now + y, was + y, sizeof(float)) == 0; };
            int first = 0, last = height_ - 1;
            while (same(first)) ++first;
            while (same(last)) --last;
            const int sx0 = std::max(x - 1, 0), sx1 = std::min(x, squaresX - 1);
            const int sy0 = std::max(first - 1, 0), sy1 = std::min(last, squaresY - 1);
            for (int tx = sx0 / tile_; tx <= sx1 / tile_; ++tx)
                for (int ty = sy0 / tile_; ty <= sy1 / tile_; ++ty) dirty_[std::size_t(tx * tilesY + ty)] = 1;
        }
    }
    map_ = map;
    Place();
    lo_ = glm::vec3(1e30f);
    hi_ = glm::vec3(-1e30f);
    for (const Tile& t : tiles_) {
        lo_ = glm::min(lo_, t.lo);
        hi_ = glm::max(hi_, t.hi);
    }
    lastMap_.assign(map.begin(), map.begin() + std::ptrdiff_t(std::size_t(width_) * std::size_t(height_)));
    hasLast_ = true;
    map_ = {};  // the caller's map is only borrowed for the rebuild
}

void MeshBuilder::BuildTile(const Tile& tile, std::size_t vertexAt, std::size_t indexAt) {
    // Nodes x0..x1, y0..y1 carry every vertex the tile's squares use; they number afresh.
    for (int x = tile.x0; x <= tile.x1; ++x) {
        int* index = vertexIndex_.data() + (std::size_t(x) * std::size_t(height_) + std::size_t(tile.y0)) * 3;
        std::fill(index, index + std::size_t(tile.y1 - tile.y0 + 1) * 3, -1);
    }
    Pending& pending = SharedPending();
    outVertices_ = pending.vertices.data() + vertexAt;
    outUvs_ = pending.uvs.data() + vertexAt;
    outTriangles_ = pending.triangles.data() + indexAt;
    tileV_ = tileT_ = 0;
    tileLo_ = glm::vec3(1e30f);
    tileHi_ = glm::vec3(-1e30f);
    for (int x = tile.x0; x < tile.x1; ++x) {
        const float* left = map_.data() + std::size_t(x) * std::size_t(height_);
        const float* right = left + height_;
        // Bottom corners of the first square; each square's top pair is the next one's bottom.
        bool leftGrass = IsGrass(left[tile.y0]);
        bool rightGrass = IsGrass(right[tile.y0]);
        for (int y = tile.y0; y < tile.y1; ++y) {
            const bool topLeft = IsGrass(left[y + 1]);
            const bool topRight = IsGrass(right[y + 1]);
            const int configuration =
                (topLeft ? 8 : 0) | (topRight ? 4 : 0) | (rightGrass ? 2 : 0) | (leftGrass ? 1 : 0);
            if (configuration != 0) TriangulateSquare(x, y, configuration);
            leftGrass = topLeft;
            rightGrass = topRight;
        }
    }
}

void MeshBuilder::Place() {
    // The dirty tiles' new output, one after another, and the new place of every tile.
    std::size_t first = tiles_.size();
    std::size_t vAt = 0, tAt = 0;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        if (!dirty_[i]) continue;
        first = std::min(first, i);
        BuildTile(tiles_[i], vAt, tAt);
        Tile& t = tiles_[i];
        t.pendingV = vAt;
        t.pendingT = tAt;
        t.newV = tileV_;
        t.newT = tileT_;
        t.lo = tileLo_;
        t.hi = tileHi_;
        vAt += tileV_;
        tAt += tileT_;
        ++tilesRebuilt_;
    }
    if (first == tiles_.size()) return;  // nothing changed
    std::size_t vEnd = tiles_[first].vStart, tEnd = tiles_[first].tStart;
    for (std::size_t i = first; i < tiles_.size(); ++i) {
        const Tile& t = tiles_[i];
        newStart_[i * 2] = vEnd;
        newStart_[i * 2 + 1] = tEnd;
        vEnd += dirty_[i] ? t.newV : t.vCount;
        tEnd += dirty_[i] ? t.newT : t.tCount;
    }
    // Room first; the normals are all the sheet's, so they only follow the count.
    if (vEnd > mesh_.vertices.size()) {
        mesh_.vertices.resize(vEnd);
        mesh_.uvs.resize(vEnd);
    }
    mesh_.normals.resize(vEnd, glm::vec3(0.0f, 0.0f, -1.0f));
    if (tEnd > mesh_.triangles.size()) mesh_.triangles.resize(tEnd);

    // The kept tiles move to their new places: those moving down first, in order, then those
    // moving up, last first. Neither overwrites a kept tile that has not moved yet (the new
    // places keep the tiles' order), and the rebuilt tiles are written last.
    // Per list, each tile's range is moved on its own; moving down runs in order, up in reverse.
    auto moveVertices = [&](std::size_t i) {
        const Tile& t = tiles_[i];
        const std::size_t v = newStart_[i * 2];
        std::memmove(mesh_.vertices.data() + v, mesh_.vertices.data() + t.vStart,
                     t.vCount * sizeof(glm::vec3));
        std::memmove(mesh_.uvs.data() + v, mesh_.uvs.data() + t.vStart, t.vCount * sizeof(glm::vec2));
    };
    auto moveIndices = [&](std::size_t i) {
        const Tile& t = tiles_[i];
        MoveIndices(mesh_.triangles.data() + newStart_[i * 2 + 1], mesh_.triangles.data() + t.tStart,
                    t.tCount, std::uint32_t(newStart_[i * 2]) - std::uint32_t(t.vStart));
    };
    for (std::size_t i = first; i < tiles_.size(); ++i) {
        if (dirty_[i]) continue;
        if (newStart_[i * 2] < tiles_[i].vStart) moveVertices(i);
        if (newStart_[i * 2 + 1] < tiles_[i].tStart ||
            (newStart_[i * 2 + 1] == tiles_[i].tStart && newStart_[i * 2] != tiles_[i].vStart))
            moveIndices(i);
    }
    for (std::size_t i = tiles_.size(); i-- > first;) {
        if (dirty_[i]) continue;
        if (newStart_[i * 2] > tiles_[i].vStart) moveVertices(i);
        if (newStart_[i * 2 + 1] > tiles_[i].tStart) moveIndices(i);
    }
    const Pending& pending = SharedPending();
    for (std::size_t i = first; i < tiles_.size(); ++i) {
        Tile& t = tiles_[i];
        t.vStart = newStart_[i * 2];
        t.tStart = newStart_[i * 2 + 1];
        if (!dirty_[i]) continue;
        t.vCount = t.newV;
        t.tCount = t.newT;
        std::memcpy(mesh_.vertices.data() + t.vStart, pending.vertices.data() + t.pendingV,
                    t.vCount * sizeof(glm::vec3));
        std::memcpy(mesh_.uvs.data() + t.vStart, pending.uvs.data() + t.pendingV,
                    t.vCount * sizeof(glm::vec2));
        MoveIndices(mesh_.triangles.data() + t.tStart, pending.triangles.data() + t.pendingT, t.tCount,
                    std::uint32_t(t.vStart));
    }
    mesh_.vertices.resize(vEnd);
    mesh_.uvs.resize(vEnd);
    mesh_.triangles.resize(tEnd);
}

inline std::uint32_t MeshBuilder::EmitVertex(int& index, const glm::vec3& position) {
    index = int(tileV_);
    outVertices_[tileV_] = position;
    outUvs_[tileV_] = glm::vec2(position.x, position.y);
    ++tileV_;
    // The same min/max a pass over the finished list makes.
    tileLo_ = glm::min(tileLo_, position);
    tileHi_ = glm::max(tileHi_, position);
    return std::uint32_t(index);
}

inline std::uint32_t MeshBuilder::NodeVertex(std::size_t node) {
    int& index = vertexIndex_[node * 3];
    return index >= 0 ? std::uint32_t(index) : EmitVertex(index, nodePositions_[node]);
}

inline std::uint32_t MeshBuilder::EdgeVertex(int x, int y, int kind) {
    const std::size_t node = std::size_t(x) * std::size_t(height_) + std::size_t(y);
    if (kind == 0) return NodeVertex(node);
    int& index = vertexIndex_[node * 3 + std::size_t(kind)];
    if (index >= 0) return std::uint32_t(index);
    const glm::vec3& at = nodePositions_[node];
    const float surface = map_[node];
    if (kind == 1) {
        return EmitVertex(
            index,
            AbovePosition(at, EdgeFraction(surface, MapLevel(map_, width_, height_, x, y + 1)), squareSize_));
    }
    return EmitVertex(
        index,
        RightPosition(at, EdgeFraction(surface, MapLevel(map_, width_, height_, x + 1, y)), squareSize_));
}

inline void MeshBuilder::TriangulateSquare(int x, int y, int configuration) {
    std::uint32_t* tris = outTriangles_ + tileT_;
    if (configuration == 15) {
        // Most squares of a region are full: no edge points, no table.
        const std::size_t bottomLeft = std::size_t(x) * std::size_t(height_) + std::size_t(y);
        const std::size_t topLeft = bottomLeft + 1;
        const std::size_t bottomRight = bottomLeft + std::size_t(height_);
        const std::size_t topRight = bottomRight + 1;
        const std::uint32_t tl = NodeVertex(topLeft), tr = NodeVertex(topRight);
        const std::uint32_t br = NodeVertex(bottomRight), bl = NodeVertex(bottomLeft);
        tris[0] = tl;
        tris[1] = tr;
        tris[2] = br;
        tris[3] = tl;
        tris[4] = br;
        tris[5] = bl;
        tileT_ += 6;
        return;
    }
    const Polygon& polygon = kPolygons[configuration];
    std::uint32_t ids[6];
    for (int i = 0; i < polygon.count; ++i) {
        const PointPlace& place = kPlaces[polygon.points[i]];
        ids[i] = EdgeVertex(x + place.dx, y + place.dy, place.kind);
    }
    for (int i = 2; i < polygon.count; ++i) {
        tris[0] = ids[0];
        tris[1] = ids[i - 1];
        tris[2] = ids[i];
        tris += 3;
    }
    tileT_ += std::size_t(polygon.count - 2) * 3;
}

bool MeshBuilder::IsOutlineEdge(int a, int b) const {
    int shared = 0;
    for (int i = fileStart_[std::size_t(a)]; i < fileStart_[std::size_t(a) + 1]; ++i) {
        const std::uint32_t* t = queryTriangles_.data() + std::size_t(fileEntries_[std::size_t(i)]) * 3;
        const std::uint32_t ub = std::uint32_t(b);
        if (t[0] == ub || t[1] == ub || t[2] == ub) {
            if (++shared > 1) return false;
        }
    }
    return shared == 1;
}

int MeshBuilder::GetConnectedOutlineVertex(int vertex) const {
    for (int i = fileStart_[std::size_t(vertex)]; i < fileStart_[std::size_t(vertex) + 1]; ++i) {
        const std::uint32_t* t = queryTriangles_.data() + std::size_t(fileEntries_[std::size_t(i)]) * 3;
        for (int j = 0; j < 3; ++j) {
            const int b = int(t[j]);
            if (b != vertex && !checked_[std::size_t(b)] && IsOutlineEdge(vertex, b)) return b;
        }
    }
    return -1;
}

const std::vector<std::vector<int>>& MeshBuilder::CalculateMeshOutlines() {
    if (outlineQueryReady_) return outlines_;  // walked already: nothing new to find
    outlines_.clear();
    outlineQueryReady_ = true;
    if (!hasLast_ || tiles_.empty()) return outlines_;
    map_ = lastMap_;
    // Where each node's vertices sit in the tiled lists: numbered again tile by tile, as built.
    const std::size_t slots = vertexIndex_.size();
    std::vector<int> listIndex(slots, -1);
    for (const Tile& t : tiles_) {
        BuildTile(t, 0, 0);
        for (int x = t.x0; x <= t.x1; ++x) {
            for (int y = t.y0; y <= t.y1; ++y) {
                const std::size_t node = (std::size_t(x) * std::size_t(height_) + std::size_t(y)) * 3;
                for (std::size_t k = 0; k < 3; ++k)
                    if (vertexIndex_[node + k] >= 0 && listIndex[node + k] < 0)
                        listIndex[node + k] = int(t.vStart) + vertexIndex_[node + k];
            }
        }
    }
    // The plain scan: the whole map as one tile, into room of its own.
    const Tile whole{0, 0, width_ - 1, height_ - 1};
    BuildTile(whole, 0, 0);
    const std::size_t vertexCount = tileV_;
    queryTriangles_.assign(outTriangles_, outTriangles_ + tileT_);
    meshIndex_.assign(vertexCount, -1);
    for (std::size_t slot = 0; slot < slots; ++slot)
        if (vertexIndex_[slot] >= 0) meshIndex_[std::size_t(vertexIndex_[slot])] = listIndex[slot];
    // Corners of full squares lie inside the sheet.
    checked_.assign(vertexCount, 0);
    for (int x = 0; x + 1 < width_; ++x) {
        for (int y = 0; y + 1 < height_; ++y) {
            const std::size_t bottomLeft = std::size_t(x) * std::size_t(height_) + std::size_t(y);
            const std::size_t corners[4] = {bottomLeft, bottomLeft + 1, bottomLeft + std::size_t(height_),
                                            bottomLeft + std::size_t(height_) + 1};
            bool full = true;
            for (std::size_t c : corners) full = full && IsGrass(lastMap_[c]);
            if (!full) continue;
            for (std::size_t c : corners) checked_[std::size_t(vertexIndex_[c * 3])] = 1;
        }
    }
    // Each plain vertex's triangles, in the order they were made.
    fileStart_.assign(vertexCount + 1, 0);
    for (std::uint32_t v : queryTriangles_) ++fileStart_[std::size_t(v) + 1];
    for (std::size_t v = 0; v < vertexCount; ++v) fileStart_[v + 1] += fileStart_[v];
    fileEntries_.resize(queryTriangles_.size());
    std::vector<int> cursor(fileStart_.begin(), fileStart_.end() - 1);
    for (std::size_t i = 0; i < queryTriangles_.size(); ++i)
        fileEntries_[std::size_t(cursor[std::size_t(queryTriangles_[i])]++)] = int(i / 3);
    map_ = {};

    plainOutlines_.clear();
    for (int v = 0; v < int(vertexCount); ++v) {
        if (checked_[std::size_t(v)]) continue;
        int next = GetConnectedOutlineVertex(v);
        if (next < 0) continue;
        checked_[std::size_t(v)] = 1;
        std::vector<int>& outline = plainOutlines_.emplace_back();
        outline.push_back(v);
        // Walked in a loop rather than by recursion: a long edge must not run out of stack.
        while (next >= 0) {
            outline.push_back(next);
            checked_[std::size_t(next)] = 1;
            next = GetConnectedOutlineVertex(next);
        }
        outline.push_back(v);
    }
    for (const std::vector<int>& loop : plainOutlines_) {
        std::vector<int>& mapped = outlines_.emplace_back();
        mapped.reserve(loop.size());
        for (int v : loop) mapped.push_back(meshIndex_[std::size_t(v)]);
    }
    return outlines_;
}

}  // namespace mower
