// Meshes by name for MeshFilter: built-in primitives and model resources ("models/<name>.json",
// a list of coloured primitives placed in the model's space). Each name is built once per
// resources folder and shared; filters copy before editing.
#pragma once

#include <memory>
#include <string_view>

#include "platform/render.h"

namespace mower {

class MeshLibrary {
public:
    // The shared mesh of a primitive or model; nullptr (with one log line per name) when missing.
    static std::shared_ptr<Mesh> Get(std::string_view name);
    static void ClearCache();
};

}  // namespace mower
