// The grass mesh builder written the plain way, step for step: a node grid of control nodes with
// their edge nodes, square objects, a Triangle record per triangle filed per vertex in a hash map,
// and a hash set of checked vertices; all of it made afresh on every call. It is the yardstick
// for MeshBuilder (same lists, same outlines) and the baseline of its benchmark; the game uses
// MeshBuilder. Same map layout and limits as MeshBuilder, except that every call takes its own
// square size.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "field/marching_squares.h"

namespace mower {

class MeshBuilderBaseline {
public:
    struct Triangle {
        std::array<int, 3> vertices{};
        Triangle(int a, int b, int c) : vertices{a, b, c} {}
        int Count() const { return int(vertices.size()); }
        bool Contains(int v) const { return vertices[0] == v || vertices[1] == v || vertices[2] == v; }
    };

    struct Node {
        bool isOutlineEdge = false;
        glm::vec3 position{0.0f};
        int vertexIndex = -1;  // -1: no vertex in the mesh being built yet
        Node() = default;
        explicit Node(const glm::vec3& at) : position(at) {}
    };

    // A grid corner with the edge nodes towards its upper and right-hand neighbours.
    struct ControlNode : Node {
        float squareSize = 0.0f;
        float r = 0.0f;  // level of the right-hand neighbour
        float u = 0.0f;  // level of the upper neighbour
        Node above;
        Node right;
        float surface = 0.0f;
        ControlNode(const glm::vec3& at, float surface, float r, float u, float squareSize);
        bool active() const { return IsGrass(surface); }
    };

    struct Square {
        ControlNode* topLeft;
        ControlNode* topRight;
        ControlNode* bottomRight;
        ControlNode* bottomLeft;
        Node* centreTop;
        Node* centreRight;
        Node* centreBottom;
        Node* centreLeft;
        int configuration = 0;
        Square(ControlNode* topLeft, ControlNode* topRight, ControlNode* bottomRight,
               ControlNode* bottomLeft);
    };

    struct SquareGrid {
        int length = 0;
        int length2 = 0;
        float squareSize = 0.0f;
        float num = 0.0f;   // extent along X
        float num2 = 0.0f;  // extent along Y
        std::vector<std::vector<ControlNode>> array;
        std::vector<std::vector<Square>> squares;
        SquareGrid(std::span<const float> map, int width, int height, float squareSize);
    };

    // Builds the mesh lists from scratch (levels[x * height + y], nodes squareSize apart).
    GrassMeshData GenerateMesh(std::span<const float> map, int width, int height, float squareSize);

    // Outline loops of the last mesh built, each closed by repeating its first vertex.
    const std::vector<std::vector<int>>& CalculateMeshOutlines();

private:
    void TriangulateSquare(Square& square);
    void MeshFromPoints(std::initializer_list<Node*> points);
    void AssignVertcis(std::initializer_list<Node*> points);
    void CreateTriangle(const Node& a, const Node& b, const Node& c);
    void AddTriangleToDictionary(const Triangle& triangle);
    void FollowOutline(int vertexIndex, int outlineIndex);
    int GetConnectedOutlineVertex(int vertexIndex);
    bool IsOutlineEdge(int vertexA, int vertexB);

    std::unordered_map<int, std::vector<Triangle>> triangleDictionary_;
    std::vector<std::vector<int>> outlines_;
    std::unordered_set<int> checkedVertices_;
    std::vector<glm::vec3> vertices_;  // the lists being filled; handed out when the mesh is done
    std::vector<int> triangles_;
    int vertexCount_ = 0;
};

}  // namespace mower
