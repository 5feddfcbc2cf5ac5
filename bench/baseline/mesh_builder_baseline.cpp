// The plain grass mesh builder: every call makes its node grid, squares and triangle records anew.
#include "bench/baseline/mesh_builder_baseline.h"

#include <utility>

namespace mower {

// Turns a grid of levels into a triangle mesh by marching squares, then traces the mesh's outlines
// on request. Each build makes control nodes that own their edge nodes, and squares that only
// point at them; every square's corner pattern picks a polygon, which is split into triangles. A
// node remembers its vertex index, so neighbouring squares share vertices. Triangles are also
// filed under each of their corners, and the outline walk reads those records together with the
// set of checked vertices, so it must follow a build.
MeshBuilderBaseline::ControlNode::ControlNode(const glm::vec3& at, float surfaceLevel, float rightLevel,
                                              float upLevel, float size)
    : Node(at), squareSize(size), r(rightLevel), u(upLevel), surface(surfaceLevel) {
    above = Node(AbovePosition(at, EdgeFraction(surface, u), squareSize));
    right = Node(RightPosition(at, EdgeFraction(surface, r), squareSize));
}

MeshBuilderBaseline::Square::Square(ControlNode* tl, ControlNode* tr, ControlNode* br, ControlNode* bl)
    : topLeft(tl), topRight(tr), bottomRight(br), bottomLeft(bl) {
    // The edge nodes belong to the corners, so two squares meeting at an edge reach the same node:
    // this square's centreRight is the centreLeft of the square to its right. That is what lets
    // them share a vertex.
    centreTop = &topLeft->right;
    centreRight = &bottomRight->above;
    centreBottom = &bottomLeft->right;
    centreLeft = &bottomLeft->above;
    // Each corner has its own bit, giving 0 to 15: with only the two left corners active the value
    // is 8 + 1 = 9.
    if (topLeft->active()) configuration += 8;
    if (topRight->active()) configuration += 4;
    if (bottomRight->active()) configuration += 2;
    if (bottomLeft->active()) configuration += 1;
}

MeshBuilderBaseline::SquareGrid::SquareGrid(std::span<const float> map, int width, int height, float size)
    : length(width), length2(height), squareSize(size) {
    num = float(length) * squareSize;
    num2 = float(length2) * squareSize;
    // Squares point into the node rows, so every row is sized before the first square is made.
    array.reserve(std::size_t(length));
    for (int x = 0; x < length; ++x) {
        std::vector<ControlNode>& column = array.emplace_back();
        column.reserve(std::size_t(length2));
        for (int y = 0; y < length2; ++y) {
            column.emplace_back(NodePosition(x, y, num, num2, squareSize), MapLevel(map, width, height, x, y),
                                MapLevel(map, width, height, x + 1, y),
                                MapLevel(map, width, height, x, y + 1), squareSize);
        }
    }
    // A square needs a node on each side, so 43 x 43 nodes give 42 x 42 squares, and a grid with
    // fewer than two nodes either way gives none.
    for (int x = 0; x + 1 < length; ++x) {
        std::vector<Square>& column = squares.emplace_back();
        for (int y = 0; y + 1 < length2; ++y) {
            column.emplace_back(&array[x][y + 1], &array[x + 1][y + 1], &array[x + 1][y], &array[x][y]);
        }
    }
}

GrassMeshData MeshBuilderBaseline::GenerateMesh(std::span<const float> map, int width, int height,
                                                float squareSize) {
    // The builder keeps its members between calls, so whatever the last mesh left is dropped
    // first. This happens before the size check, so rejected input leaves no vertices for
    // CalculateMeshOutlines to walk.
    triangleDictionary_.clear();
    outlines_.clear();
    checkedVertices_.clear();
    vertices_ = {};
    triangles_ = {};
    vertexCount_ = 0;
    GrassMeshData mesh;
    if (width < 0 || height < 0 || map.size() < std::size_t(width) * std::size_t(height)) return mesh;

    // The grid lives only for this call. Its nodes start without a vertex index, and what outlasts
    // it, the triangle records and checked vertices, holds indices rather than node pointers.
    SquareGrid grid(map, width, height, squareSize);
    std::size_t predicted = 0;
    for (const auto& column : grid.squares) {
        for (const Square& square : column)
            predicted += 3 * std::size_t(PredictGeneratedTrianglesCount(square.configuration));
    }
    triangles_.reserve(predicted);
    for (auto& column : grid.squares) {
        for (Square& square : column) TriangulateSquare(square);
    }

    // Taken before the move below empties the list; the outline search needs the count later.
    vertexCount_ = int(vertices_.size());
    mesh.vertices = std::move(vertices_);
    mesh.triangles.assign(triangles_.begin(), triangles_.end());
    mesh.uvs.reserve(mesh.vertices.size());
    for (const glm::vec3& v : mesh.vertices) mesh.uvs.emplace_back(v.x, v.y);
    RecalculateNormals(mesh.vertices, mesh.triangles, mesh.normals);
    return mesh;
}

// Every case lists its polygon's points in order around the edge, because MeshFromPoints fans them
// from the first; changing the order changes the triangles or their winding. Cases 5 and 10, with
// two opposite corners active, join both corners in one six-point polygon.
void MeshBuilderBaseline::TriangulateSquare(Square& s) {
    switch (s.configuration) {
        case 0:
            break;
        case 1:
            MeshFromPoints({s.centreLeft, s.centreBottom, s.bottomLeft});
            break;
        case 2:
            MeshFromPoints({s.bottomRight, s.centreBottom, s.centreRight});
            break;
        case 3:
            MeshFromPoints({s.centreRight, s.bottomRight, s.bottomLeft, s.centreLeft});
            break;
        case 4:
            MeshFromPoints({s.topRight, s.centreRight, s.centreTop});
            break;
        case 5:
            MeshFromPoints(
                {s.centreTop, s.topRight, s.centreRight, s.centreBottom, s.bottomLeft, s.centreLeft});
            break;
        case 6:
            MeshFromPoints({s.centreTop, s.topRight, s.bottomRight, s.centreBottom});
            break;
        case 7:
            MeshFromPoints({s.centreTop, s.topRight, s.bottomRight, s.bottomLeft, s.centreLeft});
            break;
        case 8:
            MeshFromPoints({s.topLeft, s.centreTop, s.centreLeft});
            break;
        case 9:
            MeshFromPoints({s.topLeft, s.centreTop, s.centreBottom, s.bottomLeft});
            break;
        case 10:
            MeshFromPoints(
                {s.topLeft, s.centreTop, s.centreRight, s.bottomRight, s.centreBottom, s.centreLeft});
            break;
        case 11:
            MeshFromPoints({s.topLeft, s.centreTop, s.centreRight, s.bottomRight, s.bottomLeft});
            break;
        case 12:
            MeshFromPoints({s.topLeft, s.topRight, s.centreRight, s.centreLeft});
            break;
        case 13:
            MeshFromPoints({s.topLeft, s.topRight, s.centreRight, s.centreBottom, s.bottomLeft});
            break;
        case 14:
            MeshFromPoints({s.topLeft, s.topRight, s.bottomRight, s.centreBottom, s.centreLeft});
            break;
        case 15:
            MeshFromPoints({s.topLeft, s.topRight, s.bottomRight, s.bottomLeft});
            // The corners of a full square are marked as checked, so the outline search neither
            // starts at them nor steps onto them. Their indices exist only once MeshFromPoints has
            // run.
            checkedVertices_.insert(s.topLeft->vertexIndex);
            checkedVertices_.insert(s.topRight->vertexIndex);
            checkedVertices_.insert(s.bottomRight->vertexIndex);
            checkedVertices_.insert(s.bottomLeft->vertexIndex);
            break;
        default:
            break;
    }
}

// Splits the polygon into a fan around its first point, so n points give n - 2 triangles: five
// points give 0-1-2, 0-2-3 and 0-3-4. Indices are assigned first because CreateTriangle reads
// them.
void MeshBuilderBaseline::MeshFromPoints(std::initializer_list<Node*> points) {
    AssignVertcis(points);
    const Node* const* p = points.begin();
    if (points.size() >= 3) CreateTriangle(*p[0], *p[1], *p[2]);
    if (points.size() >= 4) CreateTriangle(*p[0], *p[2], *p[3]);
    if (points.size() >= 5) CreateTriangle(*p[0], *p[3], *p[4]);
    if (points.size() >= 6) CreateTriangle(*p[0], *p[4], *p[5]);
}

void MeshBuilderBaseline::AssignVertcis(std::initializer_list<Node*> points) {
    for (Node* point : points) {
        // A node already used by an earlier square keeps its index and adds no second vertex.
        if (point->vertexIndex == -1) {
            point->vertexIndex = int(vertices_.size());
            vertices_.push_back(point->position);
        }
    }
}

void MeshBuilderBaseline::CreateTriangle(const Node& a, const Node& b, const Node& c) {
    triangles_.push_back(a.vertexIndex);
    triangles_.push_back(b.vertexIndex);
    triangles_.push_back(c.vertexIndex);
    AddTriangleToDictionary(Triangle(a.vertexIndex, b.vertexIndex, c.vertexIndex));
}

void MeshBuilderBaseline::AddTriangleToDictionary(const Triangle& triangle) {
    for (int v : triangle.vertices) triangleDictionary_[v].push_back(triangle);
}

// Each unchecked vertex with an outline edge starts a loop, which FollowOutline extends until it
// finds no further vertex. A mesh of the single triangle 0, 1, 2 gives 0, 1, 2, 0.
const std::vector<std::vector<int>>& MeshBuilderBaseline::CalculateMeshOutlines() {
    for (int v = 0; v < vertexCount_; ++v) {
        if (checkedVertices_.count(v)) continue;
        const int next = GetConnectedOutlineVertex(v);
        if (next == -1) continue;
        checkedVertices_.insert(v);
        outlines_.push_back({v});
        const int outlineIndex = int(outlines_.size()) - 1;
        FollowOutline(next, outlineIndex);
        outlines_[std::size_t(outlineIndex)].push_back(v);
    }
    return outlines_;
}

void MeshBuilderBaseline::FollowOutline(int vertexIndex, int outlineIndex) {
    outlines_[std::size_t(outlineIndex)].push_back(vertexIndex);
    // Marked before the search goes on, so the walk cannot step back onto this vertex and must
    // come to an end.
    checkedVertices_.insert(vertexIndex);
    const int next = GetConnectedOutlineVertex(vertexIndex);
    if (next != -1) FollowOutline(next, outlineIndex);
}

int MeshBuilderBaseline::GetConnectedOutlineVertex(int vertexIndex) {
    auto found = triangleDictionary_.find(vertexIndex);
    if (found == triangleDictionary_.end()) return -1;
    for (const Triangle& triangle : found->second) {
        for (int j = 0; j < triangle.Count(); ++j) {
            const int b = triangle.vertices[std::size_t(j)];
            // The vertex itself has to be skipped: a loop's start is not yet marked as checked,
            // and if it lies in just one triangle, IsOutlineEdge would accept it as its own
            // neighbour.
            if (b != vertexIndex && !checkedVertices_.count(b) && IsOutlineEdge(vertexIndex, b)) return b;
        }
    }
    return -1;
}

// An edge is on the outline when exactly one triangle holds both its ends. In a four-point fan,
// edge 0-1 is in one triangle and counts, while the diagonal 0-2 is in two and does not.
bool MeshBuilderBaseline::IsOutlineEdge(int vertexA, int vertexB) {
    auto found = triangleDictionary_.find(vertexA);
    if (found == triangleDictionary_.end()) return false;
    int shared = 0;
    for (const Triangle& triangle : found->second) {
        if (triangle.Contains(vertexB)) ++shared;
    }
    return shared == 1;
}

}  // namespace mower
