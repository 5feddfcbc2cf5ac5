// What the game asks to be drawn: meshes, materials, renderers (mesh, trail, particle burst,
// 3D text) and the directional light. The engine core only describes a frame; a backend (GLES
// on devices, nothing headless) draws it, so everything here works the same in tests.
// Limits: one directional light, no shadows, no skinning; particles are simple ballistic bursts.
// Units: world units, seconds of game time, colours 0..1. Renderers decide visibility (see
// Component::OnBecameVisible); drawing never changes game state.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/ring_buffer.h"

namespace mower {

class Camera;

// An axis-aligned box in world (or mesh) space. A default box is empty and intersects nothing.
struct Bounds {
    glm::vec3 min{1e30f};
    glm::vec3 max{-1e30f};

    static Bounds FromMinMax(const glm::vec3& lo, const glm::vec3& hi) { return {lo, hi}; }
    bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return IsEmpty() ? glm::vec3(0.0f) : max - min; }
    glm::vec3 extents() const { return size() * 0.5f; }
    void Encapsulate(const glm::vec3& p);
    void Encapsulate(const Bounds& b);
    void Expand(float amount);  // grows every side by amount / 2, as the common engines do
    bool Contains(const glm::vec3& p) const;
    bool Intersects(const Bounds& b) const;
    // The box around this box's eight corners after `m` (mesh bounds to world bounds).
    Bounds Transformed(const glm::mat4& m) const;
};

// Mesh data: the GPU copy is the backend's business. Every change bumps `version()` so a backend
// re-uploads only meshes that changed; `id()` tells meshes apart when one replaces another.
// Set vertices first: the other lists must match the vertex count, and triangles must index it.
class Mesh {
public:
    Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    std::string name;
    // Drawn merged with every other such mesh of the same look into one draw, copied into world
    // space by the renderer (kept until the mesh or its transform changes). For the many unique,
    // unmoving meshes of a field (its grass regions), which could not share an instanced draw.
    bool drawMerged = false;

    const std::vector<glm::vec3>& vertices() const { return vertices_; }
    const std::vector<glm::vec3>& normals() const { return normals_; }
    const std::vector<glm::vec2>& uv() const { return uv_; }
    const std::vector<Color>& colors() const { return colors_; }                // optional per-vertex tint
    const std::vector<std::uint32_t>& triangles() const { return triangles_; }  // 3 indices each
    std::size_t triangleCount() const { return triangles_.size() / 3; }

    // Replacing the vertices drops lists of another length and triangles that no longer fit.
    void SetVertices(std::vector<glm::vec3> vertices);
    // Lists of the wrong length, or triangles with an index out of range or a count not divisible
    // by 3, are refused with a log line and leave the mesh as it was.
    void SetNormals(std::vector<glm::vec3> normals);
    void SetUV(std::vector<glm::vec2> uv);
    void SetColors(std::vector<Color> colors);
    void SetTriangles(std::vector<std::uint32_t> triangles);
    // Takes four lists at once without copying them: the mesh swaps them with its own, so the
    // caller gets the previous lists back as storage for its next build (a generator rebuilding
    // every frame allocates nothing). Nothing is checked: the caller vouches that the normals and
    // texture coordinates are one per vertex and every index is below the vertex count. Colours
    // are dropped; the box is recalculated.
    void SwapLists(std::vector<glm::vec3>& vertices, std::vector<glm::vec3>& normals,
                   std::vector<glm::vec2>& uv, std::vector<std::uint32_t>& triangles);
    // The same with the box round the new vertices already known (a builder that tracks it as it
    // emits them); the caller vouches that it is what RecalculateBounds would give.
    void SwapLists(std::vector<glm::vec3>& vertices, std::vector<glm::vec3>& normals,
                   std::vector<glm::vec2>& uv, std::vector<std::uint32_t>& triangles, const Bounds& box);
    void Clear();
    // Smooth normals from the triangles (area-weighted); flat look needs unshared vertices.
    void RecalculateNormals();
    void RecalculateBounds();

    const Bounds& bounds() const { return bounds_; }  // in the mesh's own space
    std::uint64_t version() const { return version_; }
    std::uint64_t id() const { return id_; }

    // Shared through the mesh library (a filter's mesh by name). Edits of a shared mesh are
    // counted, so the visibility pass, which watches only unshared meshes for edits, knows to
    // look at every renderer.
    bool shared() const { return shared_; }
    void MarkShared() { shared_ = true; }
    static std::uint64_t sharedEdits() { return sharedEdits_; }

private:
    void Changed() {
        ++version_;
        if (shared_) ++sharedEdits_;
    }
    static inline std::uint64_t sharedEdits_ = 0;
    bool shared_ = false;
    std::vector<glm::vec3> vertices_, normals_;
    std::vector<glm::vec2> uv_;
    std::vector<Color> colors_;
    std::vector<std::uint32_t> triangles_;
    Bounds bounds_;
    std::uint64_t version_ = 1;
    std::uint64_t id_;
};

// A surface look. A value: copying it and changing the copy changes nothing else. Loaded by name
// from "materials/<name>.json" ({"color", "texture", "textureScale", "transparent", "seeThrough",
// "unlit"}), cached. The empty name is "no material" (the backend draws its default look).
struct Material {
    std::string name;
    Color color;
    std::string mainTexture;           // texture resource name; "" = plain colour
    glm::vec2 mainTextureScale{1.0f};  // texture repeats per world unit of UV
    bool transparent = false;          // alpha-blended, drawn after the opaque pass
    bool seeThrough = false;           // the faded look of objects between camera and mower
    bool unlit = false;                // ignores the light
    // Ground-hugging see-through things (shadows, scorch and rubble patches): blended over the
    // opaque scene without depth writes, batched by mesh like opaque props.
    bool decal = false;
    // A world-space surface look drawn by the shader: "lawn" (mowing stripes and patchy colour)
    // or "mown" (short grass, fine lighter stripes); "" for none.
    std::string pattern;

    explicit operator bool() const { return !name.empty(); }
    bool operator==(const Material&) const = default;

    // The named material; a missing or malformed one is a log line and an empty material.
    static Material Load(std::string_view name);
    static void ClearCache();
};

// Anything that draws in the 3D scene. The visibility pass (after LateUpdate) marks each enabled
// renderer whose world bounds meet a camera's view as visible and raises OnBecameVisible /
// OnBecameInvisible on its object's components when the object's state changes.
class Renderer : public Component {
    MOWER_COMPONENT(Renderer, Component)
public:
    static void Reflect(TypeBuilder<Renderer>& t);

    // World-space box around what this renderer draws; empty when it draws nothing.
    virtual Bounds bounds() const = 0;
    // Seen by a camera at the last visibility pass (false while disabled or inactive).
    bool isVisible() const { return isVisible_; }

    void Awake() final;  // joins the render registry
    // Tell the render world: what it sees of this renderer may have changed.
    void OnEnable() final;
    void OnDisable() final;

protected:
    // Per-kind set-up at creation, in place of Awake; per-kind OnDisable.
    virtual void OnCreate() {}
    virtual void OnRendererDisable() {}

private:
    friend class RenderWorld;
    bool isVisible_ = false;
    bool isMeshRenderer_ = false;     // its box comes from MeshRenderer::CachedBounds
    bool hasEntry_ = false;           // visibilitySlot_ holds its object's entry
    std::uint8_t settledPasses_ = 0;  // passes its box has held (a mesh renderer's)
    std::uint32_t settledRevision_ = 0;
    int staticCell_ = -1;  // the visibility grid cell it was filed in while its box holds
    int registryIndex_ = -1;
    std::size_t visibilitySlot_ = 0;  // its object's entry in the visibility pass
    // The render world's incremental bookkeeping: which of its per-pass lists holds it (each
    // its index there, -1 for none) and the pass that last looked at it.
    std::uint8_t track_ = 0;
    int trackIndex_ = -1;           // in the list of its track
    int dirtyIndex_ = -1;           // in the list of renderers to look at next pass
    Renderer* cellPrev_ = nullptr;  // its cell's members, linked through them
    Renderer* cellNext_ = nullptr;
    Renderer* nextOnObject_ = nullptr;  // the object's renderers, chained from its transform
    bool lookEligible_ = false;         // enabled, active and not being destroyed when looked at
    std::uint32_t lookedAt_ = 0;
};

// A mesh's name as a component field: a string that counts its assignments, so the filter that
// holds it notices a new name without comparing names every frame. Reads as a std::string.
class MeshName {
public:
    MeshName() = default;
    MeshName(std::string name) : value_(std::move(name)) {}  // NOLINT: a name is a string
    MeshName(const char* name) : value_(name) {}             // NOLINT
    MeshName(const MeshName& other) : value_(other.value_) {}
    MeshName& operator=(const MeshName& other) { return *this = other.value_; }
    MeshName& operator=(std::string name) {
        value_ = std::move(name);
        ++revision_;
        ++writes;
        return *this;
    }
    MeshName& operator=(const char* name) { return *this = std::string(name); }
    // Copies into the storage the name already has (see Reserve), so no allocation once it fits.
    void Assign(std::string_view name) {
        value_.assign(name);
        ++revision_;
        ++writes;
    }
    // Counts the names assigned from code anywhere (MeshFilter::SetMesh's own name excepted):
    // the visibility pass looks at every filter again after one.
    static inline std::uint64_t writes = 0;
    void Reserve(std::size_t size) { value_.reserve(size); }

    operator const std::string&() const { return value_; }  // NOLINT
    const std::string& str() const { return value_; }
    const char* c_str() const { return value_.c_str(); }
    bool empty() const { return value_.empty(); }
    std::size_t size() const { return value_.size(); }
    friend bool operator==(const MeshName& a, std::string_view b) { return a.value_ == b; }
    // Changes with every assignment from code (data and the runner count in
    // detail::reflectedStringWrites, as they write the string itself).
    std::uint32_t revision() const { return revision_; }

private:
    friend class MeshFilter;
    void AssignOwn(std::string_view name) {  // the name of a mesh set from code
        value_.assign(name);
        ++revision_;
    }
    std::string value_;  // first: reflection reads and writes the field as a std::string
    std::uint32_t revision_ = 0;
};

namespace detail {
template <>
struct FieldTraits<MeshName> {
    static constexpr FieldKind kind = FieldKind::String;
};
}  // namespace detail

// Which mesh an object draws: a built-in primitive ("cube", "cylinder", "sphere", "plane",
// "cone": unit size around the origin, low-poly, flat normals) or a model resource
// "models/<name>.json" ({"parts": [{"primitive", "position", "rotation", "scale", "color"}]}).
class MeshFilter : public Component {
    MOWER_COMPONENT(MeshFilter, Component)
public:
    MeshName mesh;  // the name in data; a mesh set from code leaves its own name here
    static void Reflect(TypeBuilder<MeshFilter>& t);

    // The mesh drawn, shared with every filter of the same name (nullptr when none). The
    // reference lasts until the name changes or SetMesh is called. The name is compared only
    // after it was assigned (or data wrote a string field), so this is cheap every frame.
    const std::shared_ptr<Mesh>& sharedMesh() const {
        if (seenRevision_ != mesh.revision() || seenWrites_ != detail::reflectedStringWrites) Resolve();
        return mesh_;
    }
    // This filter's own copy, made on first use, for code that edits the mesh of one object.
    Mesh* ownMesh();
    void SetMesh(std::shared_ptr<Mesh> mesh);
    // Room for a mesh name of this length, so a later SetMesh copies it without allocating (a
    // grass region reserves it when it starts and hands its mesh over at its first cut).
    void ReserveName(std::size_t size);
    void Awake() override { sharedMesh(); }  // a missing mesh is reported as the scene loads

private:
    void Resolve() const;
    mutable std::shared_ptr<Mesh> mesh_;
    mutable std::string resolved_;  // the name mesh_ was made from
    mutable bool resolvedOnce_ = false;
    mutable std::uint32_t seenRevision_ = 0;
    mutable std::uint64_t seenWrites_ = ~std::uint64_t(0);  // nothing seen: resolve on first use
    mutable bool own_ = false;
};

class MeshRenderer : public Renderer {
    MOWER_COMPONENT(MeshRenderer, Renderer)
public:
    std::vector<Material> materials;  // one per sub-mesh; we draw one sub-mesh with the first
    static void Reflect(TypeBuilder<MeshRenderer>& t);

    // The first material (an empty one is added when there is none).
    Material& material();
    void SetMaterial(const Material& m);
    // The filter's mesh bounds through the object's transform; kept until the transform, the
    // mesh or its version changes, so a renderer that did not move costs no box per frame.
    Bounds bounds() const final { return CachedBounds(); }
    // The same by reference, for the visibility pass (no virtual call, no copy).
    const Bounds& CachedBounds() const;

private:
    friend class RenderWorld;
    // The filter beside it, looked up again while there is none; the render world clears it
    // when that filter is destroyed.
    mutable MeshFilter* filter_ = nullptr;
    struct BoxCache {
        std::uint64_t transformStamp = 0;  // 0: nothing cached
        std::uint64_t meshId = 0;
        std::uint64_t meshVersion = 0;
        std::uint32_t revision = 0;  // counts the boxes that changed
        Bounds box;
    };
    mutable BoxCache cache_;
};

// A ribbon behind a moving object: points sampled from the object's world position each frame
// (after LateUpdate of the game), each dropped `time` seconds after it was laid.
class TrailRenderer : public Renderer {
    MOWER_COMPONENT(TrailRenderer, Renderer)
public:
    float time = 2.0f;               // seconds a point lives
    float startWidth = 1.0f;         // width at the head (the object)
    float endWidth = 0.0f;           // width at the oldest point
    float minVertexDistance = 0.1f;  // world units between laid points
    bool emitting = true;
    Material material;
    static void Reflect(TypeBuilder<TrailRenderer>& t);

    struct Point {
        glm::vec3 position;
        double laidAt;  // game time
    };
    // Oldest first; the head (the object's own position) is drawn after the last point. The
    // list keeps its storage, so a trail that stopped growing lays points without allocating.
    const RingBuffer<Point>& points() const { return points_; }
    int positionCount() const { return static_cast<int>(points_.size()); }
    // Width at a point of the given age in seconds.
    float WidthAt(float age) const;
    void Clear();  // forget every point (after the object was placed somewhere else)

    Bounds bounds() const override;
    void LateUpdate() override;

protected:
    void OnCreate() override;

private:
    RingBuffer<Point> points_;
    // The box of the points: grown as points are laid, made again after one was dropped.
    mutable Bounds pointsBox_;
    mutable bool pointsBoxStale_ = false;
};

// A burst of particles from the object's position, simulated on game time headless too, so
// `isPlaying` is right in tests. Particles fly out in a cone around the object's up axis and
// fall with `gravity`. Draws no random numbers from the game's generator.
class ParticleSystem : public Renderer {
    MOWER_COMPONENT(ParticleSystem, Renderer)
public:
    int count = 12;         // particles per burst
    float lifetime = 0.6f;  // seconds each particle lives
    float speed = 3.0f;     // world units per second at emission
    float size = 0.2f;      // world units
    float angle = 60.0f;    // half-angle of the emission cone in degrees (180: all round)
    float gravity = 0.0f;   // downward acceleration, world units per second squared
    Color color;
    Material material;
    bool playOnAwake = false;
    // Bursts room is made for with the scene, for an effect whose bursts overlap (a mower hitting
    // a row of objects); more grow the list by doubling. At least 1, at most kMaxBurstReserve.
    int burstReserve = 1;
    static constexpr int kMaxBurstReserve = 64;
    static void Reflect(TypeBuilder<ParticleSystem>& t);

    struct Particle {
        glm::vec3 position;
        glm::vec3 velocity;
        float age;
    };
    // Starts a burst (a new burst while one plays adds to it). Ignored on an inactive object.
    void Play();
    // Ends the effect at once and removes its particles.
    void Stop();
    // True from Play() until the burst's particles are gone.
    bool isPlaying() const { return isPlaying_; }
    const std::vector<Particle>& particles() const { return particles_; }

    Bounds bounds() const override;
    void Update() override;

protected:
    void OnCreate() override;
    void OnRendererDisable() override { Stop(); }

private:
    bool isPlaying_ = false;
    float remaining_ = 0;  // seconds until the newest burst is gone
    std::uint32_t seed_ = 0;
    std::vector<Particle> particles_;
};

// Text in the 3D scene that always faces the camera (the backend turns it to the camera's
// rotation). `characterSize` is the height of a line in world units before the object's scale.
class TextMesh : public Renderer {
    MOWER_COMPONENT(TextMesh, Renderer)
public:
    enum class Alignment { Left, Center, Right };
    std::string text;
    float characterSize = 1.0f;
    Color color;
    Alignment alignment = Alignment::Center;
    // A rim round the glyphs (off while its alpha is 0), outlineWidth as a share of the line height.
    Color outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
    float outlineWidth = 0.06f;
    // The least height a line keeps on screen, in pixels of the 1080 x 1920 reference screen
    // (scaled to the real one by ScreenUnit), so a label far from the camera stays readable; 0
    // lets it shrink freely.
    float minScreenHeight = 0.0f;
    static void Reflect(TypeBuilder<TextMesh>& t);

    // Screen pixels per reference pixel on a `width` x `height` screen: the HUD canvases' own
    // scale (a 1080 x 1920 reference, width and height weighed alike), so a label keeps its size
    // beside the HUD in portrait and landscape alike instead of following the height alone.
    static float ScreenUnit(float width, float height);

    // The rotation that shows the text to `camera` the right way up.
    glm::quat FacingRotation(const Camera& camera) const;
    Bounds bounds() const override;  // estimated from the text's length; good enough for culling
};

// The scene's sun: a directional light shining along the object's forward (+Z) axis.
class Light : public Component {
    MOWER_COMPONENT(Light, Component)
public:
    Color color;
    float intensity = 1.0f;
    Color ambientColor{0.45f, 0.45f, 0.5f, 1.0f};  // fill light on faces turned away
    // The sky and air that go with this light: a gradient from the horizon colour up to the top
    // colour behind everything (used when skyTop's alpha is above 0; else the camera's background),
    // and distance fog from fogStart to fogEnd world units towards fogColor (none when fogEnd is 0).
    Color skyTop{0.0f, 0.0f, 0.0f, 0.0f};
    Color skyHorizon{0.8f, 0.9f, 1.0f, 1.0f};
    Color fogColor{0.8f, 0.9f, 1.0f, 1.0f};
    float fogStart = 0.0f, fogEnd = 0.0f;
    static void Reflect(TypeBuilder<Light>& t);

    glm::vec3 direction() const;  // world direction the light travels
    // The first active, enabled light (nullptr when the scene has none).
    static Light* main();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace mower
