// The 3D half of a frame on the CPU: every live renderer culled against the main camera's view,
// meshes grouped into instanced batches by state and mesh (so two hundred props of a few kinds
// cost a handful of draws), opaque batches sorted by state, transparent ones back to front, and
// the per-frame geometry of trails, particle bursts and 3D text built in world space.
// Materials become state here: see-through ones blend at a third of their alpha with depth
// writes off; effects and text are unlit and two-sided whatever their material says.
// Meshes marked drawMerged (the grass regions), and small meshes drawn fewer than kInstancedFrom
// times in a frame (a house's parts, a lone cart), join the per-frame world geometry instead of
// an instanced draw each: every such renderer keeps a world-space copy, made again only when its
// mesh, transform or tint changes, and all of one state become a single draw. A small mesh that
// moved within the last kStillFrames frames (a bot's body) is instanced instead: copying it into
// world space every frame would cost more than its draw.
// Reads the scene only. Limits: one directional light; transparent batches are sorted by their
// box centres, not per triangle, and particles within one burst are not sorted.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/backends/gles/draw_list.h"

namespace mower {

class Camera;
class ImageLibrary;
class MeshRenderer;
class ParticleSystem;
class TextCache;
class TextMesh;
class TrailRenderer;

class Camera;
// The camera's viewport rectangle in pixels of a width x height framebuffer, never empty.
glm::ivec4 ViewportOf(const Camera& camera, int width, int height);

class ScenePass {
public:
    // The alpha a see-through material keeps, so the mower shows through trees and walls.
    static constexpr float kSeeThroughAlpha = 0.35f;
    // A mesh seen this many times or more keeps its instanced draw; below, small ones merge.
    static constexpr std::size_t kInstancedFrom = 8;
    static constexpr std::size_t kMergeVertices = 2048;
    static constexpr std::uint8_t kStillFrames = 8;
    static constexpr std::size_t kKeptReserve = std::size_t(1) << 19;  // kept vertices

    ScenePass(ImageLibrary& images, TextCache& text) : images_(images), text_(text) {}

    // Fills the 3D part of `out` (camera, light, batches, instances, world geometry).
    void Build(DrawList& out, int width, int height);
    // Whether small meshes seen only a few times merge into the world geometry (on by default;
    // drawMerged meshes always do).
    void SetMergeSmallGroups(bool on) { mergeSmallGroups_ = on; }

private:
    struct MeshRecord {
        WorldState state;
        std::shared_ptr<const Mesh> mesh;
        InstanceData instance;
        float depth = 0;
        const void* owner = nullptr;  // the renderer, which keys its world-space copy
        Color tint;
    };
    // A range of scratch indices into out.worldVertices, re-emitted in drawing order.
    struct GeometryRecord {
        WorldState state;
        std::uint32_t first = 0, count = 0;
        float depth = 0;
        bool kept = false;  // indexes the kept vertices
    };

    struct View {
        const Camera* camera = nullptr;
        glm::vec3 position{0.0f}, forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
        float pixelsPerUnitAtOne = 1;  // screen pixels of one world unit one unit in front
    };

    WorldState StateOf(const Material& m, Color& tint) const;
    float DepthOf(const glm::vec3& p) const { return glm::dot(p - view_.position, view_.forward); }

    void AddMesh(MeshRenderer& r);
    struct Baked;
    // The record's world-space copy, noting whether its transform held since the last frame.
    Baked& BakedFor(const MeshRecord& rec);
    // Appends the world-space copy of a record's mesh to the frame's opaque geometry.
    void AddMerged(const MeshRecord& rec, Baked& baked, DrawList& out);
    void AddTrail(TrailRenderer& r, DrawList& out);
    void AddParticles(ParticleSystem& r, DrawList& out);
    void AddText(TextMesh& r, DrawList& out);
    void AddGeometry(const WorldState& state, std::uint32_t firstIndex, float depth, bool blend,
                     bool kept = false);
    // Room for n vertices in the kept store at baked's place, moved to the end when it outgrew it.
    void Place(Baked& baked, std::uint32_t n);
    void CompactKept();
    void Free(std::uint32_t base, std::uint32_t capacity);
    void Quad(DrawList& out, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
              glm::vec4 uv, std::uint32_t color);
    void EmitBatches(DrawList& out);

    ImageLibrary& images_;
    TextCache& text_;
    View view_;
    int screenWidth_ = 0, screenHeight_ = 0;
    std::vector<MeshRecord> opaqueMeshes_, decalMeshes_, transparentMeshes_;
    std::vector<GeometryRecord> opaqueGeometry_, transparentGeometry_;
    // Grows without zeroing what is about to be written.
    struct NoInit {
        using value_type = std::uint32_t;
        NoInit() = default;
        template <class U>
        NoInit(const U&) {}
        std::uint32_t* allocate(std::size_t n) { return std::allocator<std::uint32_t>().allocate(n); }
        void deallocate(std::uint32_t* p, std::size_t n) { std::allocator<std::uint32_t>().deallocate(p, n); }
        template <class U>
        void construct(U* p) {
            ::new (static_cast<void*>(p)) U;
        }
        template <class U, class... A>
        void construct(U* p, A&&... a) {
            ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
        }
        template <class U>
        struct rebind {
            using other = NoInit;
        };
        bool operator==(const NoInit&) const { return true; }
    };
    std::vector<std::uint32_t, NoInit> scratch_;  // indices of per-frame geometry in building order
    std::vector<std::uint32_t> order_;            // sort scratch

    struct Baked {
        std::uint64_t meshId = 0;
        std::uint64_t version = 0;
        glm::mat4 model{1.0f};
        Color tint;
        std::uint64_t lastFrame = 0;
        bool placed = false;                              // has a place in kept_
        std::uint32_t base = 0, count = 0, capacity = 0;  // its vertices in kept_
        std::vector<std::uint32_t> indices;               // its triangles, offset by base
        glm::mat4 seenModel{0.0f};                        // the transform at the renderer's last frame
        std::uint8_t stillFrames = 0;                     // frames in a row it held (saturates)
    };
    std::unordered_map<const void*, Baked> baked_;  // by renderer
    std::vector<WorldVertex> kept_;                 // every baked copy, at its place
    std::size_t keptGarbage_ = 0;                   // vertices of places no longer used
    struct Hole {
        std::uint32_t base, capacity;
    };
    std::vector<Hole> holes_;  // those places in base order, neighbours joined; first fit
    std::uint64_t keptVersion_ = 1, keptSince_ = 0;
    std::uint32_t dirtyBegin_ = 0, dirtyEnd_ = 0;
    std::uint64_t frame_ = 0;
    bool mergeSmallGroups_ = true;
};

}  // namespace mower
