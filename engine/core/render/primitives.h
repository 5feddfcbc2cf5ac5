// Built-in low-poly shapes made in code, so simple scenery needs no model file. Each fits the
// unit box around the origin (the plane is 1 x 1 on X/Z facing +Y); faces are flat-shaded
// (unshared vertices), wound clockwise seen from outside.
#pragma once

#include <memory>
#include <string_view>

#include "platform/render.h"

namespace mower {

// "cube", "cylinder", "sphere", "plane" or "cone"; nullptr for any other name.
std::unique_ptr<Mesh> MakePrimitive(std::string_view name);
bool IsPrimitiveName(std::string_view name);

// Appends `part` to `into`, moved by `m` (normals turned by its rotation) and tinted `tint`.
void AppendMesh(Mesh& into, const Mesh& part, const glm::mat4& m, const Color& tint);

}  // namespace mower
