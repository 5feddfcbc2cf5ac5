// Marching-squares builder, the reusing version. No square objects: each square's configuration
// is read from the map while walking a column, and an edge vertex's interpolated position is only
// worked out when a polygon first uses it. What only the outline query needs (the triangles of
// each vertex, the checked vertices) is derived from the lists when the query runs.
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

}  // namespace

void MeshBuilder::CreateGrid(int width, int height, float squareSize) {
    hasGrid_ = true;
    hasLast_ = false;  // the last map was of another size
    width_ = width;
    height_ = height;
    squareSize_ = squareSize;
    const std::size_t nodes = std::size_t(width) * std::size_t(height);
    const std::size_t squares =
        width > 1 && height > 1 ? std::size_t(width - 1) * std::size_t(height - 1) : 0;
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
    fullSquare_.assign(squares, 0);
    lastMap_.reserve(nodes);
    columnVertices_.reserve(std::size_t(std::max(width, 1)));
    columnTriangles_.reserve(std::size_t(std::max(width, 1)));
    ReserveLists();
}

void MeshBuilder::Prepare(int width, int height, float squareSize) {
    if (width < 0 || height < 0 || (hasGrid_ && width == width_ && height == height_)) return;
    CreateGrid(width, height, squareSize);
}

void MeshBuilder::ReserveLists() {
    if (!hasGrid_) return;
    // The worst case of a map this size (3 vertices per node, 4 triangles per square), so no
    // rebuild grows a list.
    const std::size_t nodes = std::size_t(width_) * std::size_t(height_);
    const std::size_t squares =
        width_ > 1 && height_ > 1 ? std::size_t(width_ - 1) * std::size_t(height_ - 1) : 0;
    const std::size_t maxVertices = nodes * 3;
    mesh_.vertices.reserve(maxVertices);
    mesh_.normals.reserve(maxVertices);
    mesh_.uvs.reserve(maxVertices);
    mesh_.triangles.reserve(squares * 4 * 3);
}

void MeshBuilder::Clear() {
    mesh_.vertices.clear();
    mesh_.triangles.clear();
    mesh_.normals.clear();
    mesh_.uvs.clear();
    outlines_.clear();
    outlineQueryReady_ = false;
}

void MeshBuilder::GenerateMesh(std::span<const float> map, int width, int height, float squareSize) {
    const bool sameGrid = hasGrid_ && width == width_ && height == height_;
    const bool valid = width >= 0 && height >= 0 && map.size() >= std::size_t(width) * std::size_t(height);
    // Whether the lists still are what the last rebuild made (they may have been swapped out
    // and back, or replaced meanwhile).
    const std::size_t lastVertices = mesh_.vertices.size();
    const bool reuse = valid && sameGrid && hasLast_ && width_ > 1 && height_ > 1 &&
                       lastVertices == columnVertices_.back() &&
                       mesh_.triangles.size() == columnTriangles_.back() &&
                       mesh_.normals.size() == lastVertices && mesh_.uvs.size() == lastVertices;
    // The first square column whose output can differ: a changed node column changes the squares
    // on both its sides.
    int from = 0;
    if (reuse) {
        int changed = width_;
        const std::size_t column = std::size_t(height_) * sizeof(float);
        for (int x = 0; x < width_; ++x) {
            if (std::memcmp(map.data() + std::size_t(x) * std::size_t(height_),
                            lastMap_.data() + std::size_t(x) * std::size_t(height_), column) != 0) {
                changed = x;
                break;
            }
        }
        from = std::clamp(changed - 1, 0, width_ - 1);
    }
    const std::size_t keepVertices = reuse ? columnVertices_[std::size_t(from)] : 0;
    const std::size_t keepTriangles = reuse ? columnTriangles_[std::size_t(from)] : 0;
    if (reuse) {
        mesh_.vertices.resize(keepVertices);
        mesh_.normals.resize(keepVertices);
        mesh_.uvs.resize(keepVertices);
        mesh_.triangles.resize(keepTriangles);
        outlines_.clear();
        outlineQueryReady_ = false;
    } else {
        Clear();
    }
    hasLast_ = false;
    if (!valid) {
        map_ = {};
        return;
    }
    if (!sameGrid) CreateGrid(width, height, squareSize);
    map_ = map;
    if (reuse) {
        // Vertices numbered past the kept part are gone: their nodes get new numbers.
        const int keep = int(keepVertices);
        for (auto it = vertexIndex_.begin() + std::ptrdiff_t(std::size_t(from) * std::size_t(height_) * 3);
             it != vertexIndex_.end(); ++it)
            if (*it >= keep) *it = -1;
    } else {
        std::fill(vertexIndex_.begin(), vertexIndex_.end(), -1);
    }
    const std::size_t squareColumns = width_ > 1 ? std::size_t(width_ - 1) : 0;
    columnVertices_.resize(squareColumns + 1);
    columnTriangles_.resize(squareColumns + 1);

    for (int x = from; x + 1 < width_; ++x) {
        columnVertices_[std::size_t(x)] = mesh_.vertices.size();
        columnTriangles_[std::size_t(x)] = mesh_.triangles.size();
        const float* left = map_.data() + std::size_t(x) * std::size_t(height_);
        const float* right = left + height_;
        // Bottom corners of the first square; each square's top pair is the next one's bottom.
        unsigned char* full =
            height_ > 1 ? fullSquare_.data() + std::size_t(x) * std::size_t(height_ - 1) : nullptr;
        bool leftGrass = IsGrass(left[0]);
        bool rightGrass = IsGrass(right[0]);
        for (int y = 0; y + 1 < height_; ++y) {
            const bool topLeft = IsGrass(left[y + 1]);
            const bool topRight = IsGrass(right[y + 1]);
            const int configuration =
                (topLeft ? 8 : 0) | (topRight ? 4 : 0) | (rightGrass ? 2 : 0) | (leftGrass ? 1 : 0);
            // The corners of a full square are inside the sheet; the outline walk skips them.
            full[y] = configuration == 15;
            if (configuration != 0) TriangulateSquare(x, y, configuration);
            leftGrass = topLeft;
            rightGrass = topRight;
        }
    }
    columnVertices_[squareColumns] = mesh_.vertices.size();
    columnTriangles_[squareColumns] = mesh_.triangles.size();
    lastMap_.assign(map.begin(), map.begin() + std::ptrdiff_t(std::size_t(width_) * std::size_t(height_)));
    hasLast_ = true;
    map_ = {};  // the caller's map is only borrowed for the rebuild
}

inline int MeshBuilder::EmitVertex(int& index, const glm::vec3& position) {
    index = int(mesh_.vertices.size());
    mesh_.vertices.push_back(position);
    // What the winding gives every vertex of the flat, clockwise sheet (see the header).
    mesh_.normals.emplace_back(0.0f, 0.0f, -1.0f);
    mesh_.uvs.emplace_back(position.x, position.y);
    return index;
}

inline int MeshBuilder::NodeVertex(std::size_t node) {
    int& index = vertexIndex_[node * 3];
    return index >= 0 ? index : EmitVertex(index, nodePositions_[node]);
}

int MeshBuilder::AssignVertex(int x, int y, int kind) {
    const std::size_t node = std::size_t(x) * std::size_t(height_) + std::size_t(y);
    if (kind == 0) return NodeVertex(node);
    int& index = vertexIndex_[node * 3 + std::size_t(kind)];
    if (index >= 0) return index;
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

void MeshBuilder::TriangulateSquare(int x, int y, int configuration) {
    std::vector<std::uint32_t>& tris = mesh_.triangles;
    if (configuration == 15) {
        // Most squares of a region are full: no edge points, no table.
        const std::size_t bottomLeft = std::size_t(x) * std::size_t(height_) + std::size_t(y);
        const std::size_t topLeft = bottomLeft + 1;
        const std::size_t bottomRight = bottomLeft + std::size_t(height_);
        const std::size_t topRight = bottomRight + 1;
        const int tl = NodeVertex(topLeft), tr = NodeVertex(topRight);
        const int br = NodeVertex(bottomRight), bl = NodeVertex(bottomLeft);
        const std::uint32_t utl = std::uint32_t(tl), utr = std::uint32_t(tr), ubr = std::uint32_t(br),
                            ubl = std::uint32_t(bl);
        // Room for the worst case is reserved, so these never grow the list.
        tris.push_back(utl);
        tris.push_back(utr);
        tris.push_back(ubr);
        tris.push_back(utl);
        tris.push_back(ubr);
        tris.push_back(ubl);
        return;
    }
    const Polygon& polygon = kPolygons[configuration];
    std::uint32_t ids[6];
    for (int i = 0; i < polygon.count; ++i) {
        const PointPlace& place = kPlaces[polygon.points[i]];
        ids[i] = std::uint32_t(AssignVertex(x + place.dx, y + place.dy, place.kind));
    }
    for (int i = 2; i < polygon.count; ++i) {
        tris.push_back(ids[0]);
        tris.push_back(ids[i - 1]);
        tris.push_back(ids[i]);
    }
}

void MeshBuilder::PrepareOutlineQuery(std::size_t vertexCount, const std::vector<std::uint32_t>& tris) {
    queryTriangles_ = &tris;
    queryVertices_ = vertexCount;
    outlines_.clear();
    checked_.assign(vertexCount, 0);
    // Corners of the full squares: their node vertices, numbered in this rebuild.
    for (int x = 0; x + 1 < width_; ++x) {
        for (int y = 0; y + 1 < height_; ++y) {
            if (!fullSquare_[std::size_t(x) * std::size_t(height_ - 1) + std::size_t(y)]) continue;
            const std::size_t bottomLeft = std::size_t(x) * std::size_t(height_) + std::size_t(y);
            for (std::size_t node : {bottomLeft, bottomLeft + 1, bottomLeft + std::size_t(height_),
                                     bottomLeft + std::size_t(height_) + 1})
                checked_[std::size_t(vertexIndex_[node * 3])] = 1;
        }
    }
    fileStart_.assign(vertexCount + 1, 0);
    for (std::uint32_t v : tris) ++fileStart_[std::size_t(v) + 1];
    for (std::size_t v = 0; v < vertexCount; ++v) fileStart_[v + 1] += fileStart_[v];
    fileEntries_.resize(tris.size());
    std::vector<int> cursor(fileStart_.begin(), fileStart_.end() - 1);
    for (std::size_t i = 0; i < tris.size(); ++i) {
        fileEntries_[std::size_t(cursor[std::size_t(tris[i])]++)] = int(i / 3);
    }
    outlineQueryReady_ = true;
}

bool MeshBuilder::IsOutlineEdge(int a, int b) const {
    int shared = 0;
    for (int i = fileStart_[std::size_t(a)]; i < fileStart_[std::size_t(a) + 1]; ++i) {
        const std::uint32_t* t = queryTriangles_->data() + std::size_t(fileEntries_[std::size_t(i)]) * 3;
        const std::uint32_t ub = std::uint32_t(b);
        if (t[0] == ub || t[1] == ub || t[2] == ub) {
            if (++shared > 1) return false;
        }
    }
    return shared == 1;
}

int MeshBuilder::GetConnectedOutlineVertex(int vertex) const {
    for (int i = fileStart_[std::size_t(vertex)]; i < fileStart_[std::size_t(vertex) + 1]; ++i) {
        const std::uint32_t* t = queryTriangles_->data() + std::size_t(fileEntries_[std::size_t(i)]) * 3;
        for (int j = 0; j < 3; ++j) {
            const int b = int(t[j]);
            if (b != vertex && !checked_[std::size_t(b)] && IsOutlineEdge(vertex, b)) return b;
        }
    }
    return -1;
}

const std::vector<std::vector<int>>& MeshBuilder::CalculateMeshOutlines() {
    return CalculateMeshOutlines(mesh_.vertices.size(), mesh_.triangles);
}

const std::vector<std::vector<int>>& MeshBuilder::CalculateMeshOutlines(
    std::size_t vertexCountNow, const std::vector<std::uint32_t>& triangles) {
    if (!outlineQueryReady_ || queryTriangles_ != &triangles || queryVertices_ != vertexCountNow)
        PrepareOutlineQuery(vertexCountNow, triangles);
    const int vertexCount = int(vertexCountNow);
    for (int v = 0; v < vertexCount; ++v) {
        if (checked_[std::size_t(v)]) continue;
        int next = GetConnectedOutlineVertex(v);
        if (next < 0) continue;
        checked_[std::size_t(v)] = 1;
        std::vector<int>& outline = outlines_.emplace_back();
        outline.push_back(v);
        // Walked in a loop rather than by recursion: a long edge must not run out of stack.
        while (next >= 0) {
            outline.push_back(next);
            checked_[std::size_t(next)] = 1;
            next = GetConnectedOutlineVertex(next);
        }
        outline.push_back(v);
    }
    return outlines_;
}

}  // namespace mower
