// One frame as the GL side submits it: camera and light, the 3D batches (opaque ones sorted by
// state, then transparent ones back to front), their instance and vertex data, and the UI
// batches in drawing order. Plain data with no GL in it, so the CPU half of the renderer
// (culling, batching, vertex building) can be tested and measured without a context.
// Every batch is one draw call; `DrawCalls()` is what FrameStats reports.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render.h"

namespace mower {

// Texture ids of the image library; 0 is the plain white texture, kAtlasTexture the glyph atlas.
inline constexpr int kWhiteTexture = 0;
inline constexpr int kAtlasTexture = -1;

// Colours travel as 8-bit RGBA packed little-end first (r in the low byte), as GL reads them.
std::uint32_t PackColor(const Color& c);

// The GL state one 3D batch needs. Batches of equal state and mesh merge into one draw.
struct WorldState {
    int texture = kWhiteTexture;
    bool lit = true;
    bool blend = false;        // alpha blending, drawn in the transparent pass
    bool cull = true;          // back faces culled (effects and text are two-sided)
    bool flipWinding = false;  // a mirrored transform (negative scale) turns faces inside out
    glm::vec2 texScale{1.0f};
    int pattern = 0;  // a world-space surface look: 0 none, 1 lawn, 2 mown grass
    bool operator==(const WorldState&) const = default;
};

// Per-instance data of a mesh draw: the model matrix, the normal matrix (inverse transpose, so a
// squashed cube keeps its face normals) and the tint.
struct InstanceData {
    glm::mat4 model{1.0f};
    glm::vec3 normal0{1, 0, 0}, normal1{0, 1, 0}, normal2{0, 0, 1};
    std::uint32_t color = 0xffffffffu;
};
static_assert(sizeof(InstanceData) == 16 * 4 + 9 * 4 + 4, "instance data must stay tightly packed");

// Built-per-frame geometry (trails, particles, 3D text), already in world space.
struct WorldVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0, 1, 0};
    glm::vec2 uv{0.0f};
    std::uint32_t color = 0xffffffffu;
};
static_assert(sizeof(WorldVertex) == 36, "world vertices must stay tightly packed");

struct WorldBatch {
    WorldState state;
    // A mesh draw (instanced) when mesh is set, else a range of the frame's world indices: into
    // the kept vertices (DrawList::keptVertices) when `kept`, else into the frame's worldVertices.
    std::shared_ptr<const Mesh> mesh;
    std::uint32_t firstInstance = 0, instanceCount = 0;
    std::uint32_t firstIndex = 0, indexCount = 0;
    bool kept = false;
};

// UI modes, per vertex so plain images, sprites and text share one draw until the sprite changes.
enum class UiMode : std::uint8_t { Plain = 0, Sprite = 1, Glyph = 2 };

struct UiVertex {
    glm::vec2 position{0.0f};  // pixels, origin bottom-left
    glm::vec2 uv{0.0f};
    std::uint32_t color = 0xffffffffu;
    float mode = 0;  // a UiMode
};
static_assert(sizeof(UiVertex) == 24, "UI vertices must stay tightly packed");

struct UiBatch {
    int sprite = kWhiteTexture;  // the sprite texture of the batch's Sprite vertices
    std::uint32_t firstIndex = 0, indexCount = 0;
};

struct DrawList {
    int width = 0, height = 0;  // framebuffer pixels
    Color clearColor{0.19f, 0.3f, 0.47f, 1.0f};

    bool hasCamera = false;
    // Where the 3D scene goes in the framebuffer: x, y (bottom-left), width, height in pixels.
    glm::ivec4 viewport{0, 0, 0, 0};
    glm::mat4 viewProjection{1.0f};
    glm::vec3 lightDirection{0.0f, -1.0f, 0.0f};  // the way light travels, unit length
    glm::vec3 lightColor{0.0f};
    glm::vec3 ambient{1.0f};
    glm::vec3 eye{0.0f};  // the camera's position, for fog
    Color fogColor{0.8f, 0.9f, 1.0f, 1.0f};
    float fogStart = 0.0f, fogEnd = 0.0f;  // no fog while fogEnd <= fogStart
    // A sky gradient behind the scene (drawn when hasSky): skyHorizon at the horizon's height on
    // screen (skyHorizonY, 0 bottom .. 1 top, may lie outside), skyTop at the top of the screen.
    bool hasSky = false;
    Color skyTop, skyHorizon;
    float skyHorizonY = 0.5f;

    std::vector<WorldBatch> opaque;       // sorted by state, then mesh
    std::vector<WorldBatch> decals;       // blended on the ground over the opaque scene, by state and mesh
    std::vector<WorldBatch> transparent;  // back to front
    std::vector<InstanceData> instances;
    std::vector<WorldVertex> worldVertices;
    std::vector<std::uint32_t> worldIndices;
    // World-space copies kept from frame to frame (grass regions, props that do not move), owned by
    // the scene pass; rewritten only where a member changed. Version keptVersion; going from
    // keptSince to it, only [keptDirtyBegin, keptDirtyEnd) changed, so a backend that uploaded
    // keptSince re-uploads just that range (and nothing when the versions are equal).
    const std::vector<WorldVertex>* keptVertices = nullptr;
    std::uint64_t keptVersion = 0, keptSince = 0;
    std::uint32_t keptDirtyBegin = 0, keptDirtyEnd = 0;

    std::vector<UiVertex> uiVertices;
    std::vector<std::uint32_t> uiIndices;
    std::vector<UiBatch> ui;

    // What culling left in and out this frame, for the stats and the tests.
    int visibleRenderers = 0;
    int culledRenderers = 0;

    int DrawCalls() const {
        return int(opaque.size() + decals.size() + transparent.size() + ui.size()) + (hasSky ? 1 : 0);
    }
    void Clear();
};

}  // namespace mower
