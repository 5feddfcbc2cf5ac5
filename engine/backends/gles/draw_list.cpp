// The draw list's helpers.
#include "engine/backends/gles/draw_list.h"

#include <algorithm>
#include <cmath>

namespace mower {

// Packs colours into the 32-bit form the vertex data carries and puts a draw list back to its
// starting state between frames.
std::uint32_t PackColor(const Color& c) {
    auto byte = [](float v) {
        // A NaN or infinite channel becomes 0, because clamp would pass NaN on to lround. 0.5
        // gives 127.5, which rounds to 128.
        v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
        return std::uint32_t(std::lround(v * 255.0f));
    };
    return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (byte(c.a) << 24);
}

void DrawList::Clear() {
    // Scalars are copied from a default-built list; the vectors are cleared in place, so they keep
    // their capacity.
    const DrawList defaults;
    clearColor = defaults.clearColor;
    viewProjection = defaults.viewProjection;
    lightDirection = defaults.lightDirection;
    lightColor = defaults.lightColor;
    ambient = defaults.ambient;
    eye = defaults.eye;
    fogColor = defaults.fogColor;
    fogStart = defaults.fogStart;
    fogEnd = defaults.fogEnd;
    hasSky = false;
    hasCamera = false;
    viewport = defaults.viewport;
    opaque.clear();
    decals.clear();
    transparent.clear();
    instances.clear();
    worldVertices.clear();
    worldIndices.clear();
    keptVertices = nullptr;
    keptVersion = keptSince = 0;
    keptDirtyBegin = keptDirtyEnd = 0;
    uiVertices.clear();
    uiIndices.clear();
    ui.clear();
    visibleRenderers = culledRenderers = 0;
}

}  // namespace mower
