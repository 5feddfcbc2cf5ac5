// Built-in low-poly shapes made in code, so simple scenery needs no model file. Each fits the
// unit box around the origin (the plane is 1 x 1 on X/Z facing +Y); faces are flat-shaded
// (unshared vertices), wound clockwise seen from outside.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/render.h"

namespace mower {

// "cube", "cylinder", "sphere", "plane" or "cone"; nullptr for any other name.
std::unique_ptr<Mesh> MakePrimitive(std::string_view name);
bool IsPrimitiveName(std::string_view name);

// A mesh's lists while it is put together, every list one entry per vertex.
struct MeshLists {
    std::vector<glm::vec3> vertices, normals;
    std::vector<glm::vec2> uv;
    std::vector<Color> colors;
    std::vector<std::uint32_t> triangles;
    // Hands the lists to `mesh` (the lists are left empty).
    void MoveInto(Mesh& mesh);
};

// Appends `part` to `into`, moved by `m` (normals turned by its rotation) and tinted `tint`.
void AppendMesh(MeshLists& into, const Mesh& part, const glm::mat4& m, const Color& tint);
void AppendMesh(Mesh& into, const Mesh& part, const glm::mat4& m, const Color& tint);

}  // namespace mower
