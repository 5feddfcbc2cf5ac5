// Culling, batching and per-frame geometry of the 3D scene.
#include "engine/backends/gles/scene_pass.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/backends/gles/image_library.h"
#include "engine/backends/gles/text_cache.h"
#include "engine/core/render/frustum.h"
#include "engine/core/render/render_world.h"
#include "platform/camera.h"
#include "platform/gameobject.h"
#include "platform/render.h"
#include "platform/time.h"

namespace mower {

namespace {

auto StateTuple(const WorldState& s) {
    return std::make_tuple(s.texture, s.lit, s.cull, s.flipWinding, s.blend, s.texScale.x, s.texScale.y,
                           s.pattern);
}
bool StateLess(const WorldState& a, const WorldState& b) {
    return StateTuple(a) < StateTuple(b);
}

Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

WorldState ScenePass::StateOf(const Material& m, Color& tint) const {
    WorldState s;
    tint = m.color;
    s.texture = images_.Find(m.mainTexture);
    s.lit = !m.unlit;
    s.texScale = m.mainTextureScale;
    if (m.seeThrough) tint.a *= kSeeThroughAlpha;
    s.blend = m.transparent || m.seeThrough || tint.a < 1.0f;
    s.pattern = m.pattern == "lawn" ? 1 : m.pattern == "mown" ? 2 : 0;
    return s;
}

glm::ivec4 ViewportOf(const Camera& camera, int width, int height) {
    auto part = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    const float ox = part(camera.viewportOrigin.x), oy = part(camera.viewportOrigin.y);
    const float sx = std::min(part(camera.viewportSize.x), 1.0f - ox);
    const float sy = std::min(part(camera.viewportSize.y), 1.0f - oy);
    const int x = int(std::lround(ox * float(width))), y = int(std::lround(oy * float(height)));
    return {x, y, std::max(1, std::min(width - x, int(std::lround(sx * float(width))))),
            std::max(1, std::min(height - y, int(std::lround(sy * float(height)))))};
}

void ScenePass::Build(DrawList& out, int width, int height) {
    ++frame_;
    // Copies of meshes not drawn for a while (their region destroyed, the scene left) are dropped.
    if (frame_ % 600 == 0)
        std::erase_if(baked_, [&](const auto& entry) {
            if (entry.second.lastFrame + 600 >= frame_) return false;
            if (entry.second.placed) Free(entry.second.base, entry.second.capacity);
            return true;
        });
    // Compacting copies the whole store in one frame: done only when it is mostly free and about
    // to outgrow the room reserved for it.
    if (keptGarbage_ * 2 > kept_.size() && kept_.size() + kKeptReserve / 8 > kKeptReserve) CompactKept();
    opaqueMeshes_.clear();
    decalMeshes_.clear();
    transparentMeshes_.clear();
    opaqueGeometry_.clear();
    transparentGeometry_.clear();
    scratch_.clear();

    RenderWorld& world = RenderWorld::Get();
    Camera* camera = world.MainCamera();
    if (!camera || width <= 0 || height <= 0) return;
    out.hasCamera = true;
    out.clearColor = camera->backgroundColor;
    out.viewport = ViewportOf(*camera, width, height);
    width = out.viewport.z;
    height = out.viewport.w;

    // The camera's own projection, with the aspect of the part of the framebuffer we draw into.
    glm::mat4 projection = camera->projectionMatrix();
    projection[0][0] = projection[1][1] * float(height) / float(width);
    out.viewProjection = projection * camera->worldToCameraMatrix();
    const Frustum frustum = Frustum::FromMatrix(out.viewProjection);

    const glm::quat rotation = camera->transform().rotation();
    view_.camera = camera;
    view_.position = camera->transform().position();
    view_.forward = rotation * glm::vec3(0, 0, 1);
    view_.right = rotation * glm::vec3(1, 0, 0);
    view_.up = rotation * glm::vec3(0, 1, 0);
    const float fov = glm::radians(std::clamp(camera->fieldOfView, 1.0f, 179.0f));
    view_.pixelsPerUnitAtOne = float(height) * 0.5f / std::tan(fov * 0.5f);
    screenWidth_ = width;
    screenHeight_ = height;

    out.eye = view_.position;
    if (Light* light = Light::main()) {
        out.lightDirection = glm::normalize(light->direction());
        out.lightColor =
            glm::vec3(light->color.r, light->color.g, light->color.b) * std::max(light->intensity, 0.0f);
        out.ambient = {light->ambientColor.r, light->ambientColor.g, light->ambientColor.b};
        if (light->fogEnd > light->fogStart) {
            out.fogColor = light->fogColor;
            out.fogStart = light->fogStart;
            out.fogEnd = light->fogEnd;
        }
        if (light->skyTop.a > 0.0f) {
            // Where the horizon falls on screen: a point far ahead on the level of the eye.
            glm::vec3 flat{view_.forward.x, 0.0f, view_.forward.z};
            float len = glm::length(flat);
            glm::vec3 ahead = view_.position + (len > 1e-4f ? flat / len : glm::vec3(0, 0, 1)) * 1000.0f;
            glm::vec4 clip = out.viewProjection * glm::vec4(ahead, 1.0f);
            out.hasSky = true;
            out.skyTop = light->skyTop;
            out.skyHorizon = light->skyHorizon;
            out.skyHorizonY = clip.w > 1e-4f ? (clip.y / clip.w) * 0.5f + 0.5f : -1.0f;
        }
    } else {
        out.lightColor = glm::vec3(0.0f);
        out.ambient = glm::vec3(1.0f);  // no sun: colours as they are
    }

    for (Renderer* r : world.renderers()) {
        if (!r->isActiveAndEnabled() || r->PendingDestroy()) continue;
        const TypeInfo& type = r->typeInfo();
        if (type.IsA(MeshRenderer::StaticType())) {
            // Culled inside, where the transform is at hand anyway.
            auto& mr = static_cast<MeshRenderer&>(*r);
            auto* filter = mr.GetComponent<MeshFilter>();
            if (!filter) continue;
            const std::shared_ptr<Mesh>& mesh = filter->sharedMesh();
            if (!mesh || mesh->triangles().empty()) continue;
            glm::mat4 model = mr.transform().localToWorld();
            Bounds box = mesh->bounds().Transformed(model);
            if (!frustum.Intersects(box)) {
                ++out.culledRenderers;
                continue;
            }
            ++out.visibleRenderers;
            Color tint;
            MeshRecord rec;
            rec.state = StateOf(mr.materials.empty() ? Material{} : mr.materials.front(), tint);
            rec.state.flipWinding = glm::determinant(glm::mat3(model)) < 0;
            rec.mesh = mesh;
            rec.owner = &mr;
            rec.tint = tint;
            rec.instance.model = model;
            glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
            rec.instance.normal0 = normal[0];
            rec.instance.normal1 = normal[1];
            rec.instance.normal2 = normal[2];
            rec.instance.color = PackColor(tint);
            rec.depth = DepthOf(box.center());
            if (rec.state.blend && !mr.materials.empty() && mr.materials.front().decal)
                decalMeshes_.push_back(std::move(rec));
            else
                (rec.state.blend ? transparentMeshes_ : opaqueMeshes_).push_back(std::move(rec));
            continue;
        }
        if (!frustum.Intersects(r->bounds())) {
            ++out.culledRenderers;
            continue;
        }
        ++out.visibleRenderers;
        if (type.IsA(TrailRenderer::StaticType()))
            AddTrail(static_cast<TrailRenderer&>(*r), out);
        else if (type.IsA(ParticleSystem::StaticType()))
            AddParticles(static_cast<ParticleSystem&>(*r), out);
        else if (type.IsA(TextMesh::StaticType()))
            AddText(static_cast<TextMesh&>(*r), out);
    }
    EmitBatches(out);
    // What changed in the kept copies since the last build, for the backend's upload.
    if (dirtyBegin_ != dirtyEnd_) ++keptVersion_;
    out.keptVertices = &kept_;
    out.keptVersion = keptVersion_;
    out.keptSince = keptSince_;
    out.keptDirtyBegin = dirtyBegin_;
    out.keptDirtyEnd = dirtyEnd_;
    keptSince_ = keptVersion_;
    dirtyBegin_ = dirtyEnd_ = 0;
}

ScenePass::Baked& ScenePass::BakedFor(const MeshRecord& rec) {
    auto [it, first] = baked_.try_emplace(rec.owner);
    Baked& baked = it->second;
    if (first) {
        // Taken as still until it is seen to move.
        baked.lastFrame = frame_;
        baked.seenModel = rec.instance.model;
        baked.stillFrames = kStillFrames;
    } else if (baked.lastFrame != frame_) {
        baked.lastFrame = frame_;
        if (baked.seenModel == rec.instance.model) {
            if (baked.stillFrames < kStillFrames) ++baked.stillFrames;
        } else {
            baked.seenModel = rec.instance.model;
            baked.stillFrames = 0;
        }
    }
    return baked;
}

void ScenePass::Place(Baked& baked, std::uint32_t n) {
    if (!baked.placed || n > baked.capacity) {
        // A copy that outgrew its place moves with room to grow (a grass region's vertex count
        // changes as it is cut), into the first free place that fits, else to the end: moves stay
        // rare and freed places (copies that went, regions long out of view) are used again.
        const bool moving = baked.placed;
        if (moving) Free(baked.base, baked.capacity);
        const std::uint32_t want = moving ? n + n / 4 : n;
        baked.placed = true;
        baked.capacity = want;
        auto hole =
            std::find_if(holes_.begin(), holes_.end(), [want](const Hole& h) { return h.capacity >= want; });
        if (hole != holes_.end()) {
            baked.base = hole->base;
            keptGarbage_ -= want;
            hole->base += want;
            hole->capacity -= want;
            if (hole->capacity == 0) holes_.erase(hole);
        } else {
            // Room for a whole field up front: growing a store of megabytes copies all of it in
            // one frame. Untouched room costs address space, not memory.
            if (kept_.capacity() < kKeptReserve) kept_.reserve(kKeptReserve);
            baked.base = std::uint32_t(kept_.size());
            kept_.resize(kept_.size() + want);
        }
    }
    baked.count = n;
    if (dirtyBegin_ == dirtyEnd_) {
        dirtyBegin_ = baked.base;
        dirtyEnd_ = baked.base + n;
    } else {
        dirtyBegin_ = std::min(dirtyBegin_, baked.base);
        dirtyEnd_ = std::max(dirtyEnd_, baked.base + n);
    }
}

void ScenePass::Free(std::uint32_t base, std::uint32_t capacity) {
    if (capacity == 0) return;
    keptGarbage_ += capacity;
    // In base order, joined with the free places on either side.
    auto at = std::lower_bound(holes_.begin(), holes_.end(), base,
                               [](const Hole& h, std::uint32_t b) { return h.base < b; });
    if (at != holes_.begin() && std::prev(at)->base + std::prev(at)->capacity == base) {
        --at;
        at->capacity += capacity;
    } else {
        at = holes_.insert(at, {base, capacity});
    }
    const auto next = std::next(at);
    if (next != holes_.end() && at->base + at->capacity == next->base) {
        at->capacity += next->capacity;
        holes_.erase(next);
    }
}

void ScenePass::CompactKept() {
    holes_.clear();
    std::vector<WorldVertex> packed;
    packed.reserve(std::max(kKeptReserve, kept_.size() - keptGarbage_));
    for (auto& [owner, baked] : baked_) {
        (void)owner;
        if (!baked.placed) continue;
        const auto base = std::uint32_t(packed.size());
        packed.insert(packed.end(), kept_.begin() + baked.base, kept_.begin() + baked.base + baked.count);
        for (std::uint32_t& i : baked.indices) i = i - baked.base + base;
        baked.base = base;
        baked.capacity = baked.count;
    }
    kept_ = std::move(packed);
    keptGarbage_ = 0;
    dirtyBegin_ = 0;
    dirtyEnd_ = std::uint32_t(kept_.size());
}

void ScenePass::AddMerged(const MeshRecord& rec, Baked& baked, DrawList& out) {
    (void)out;
    const Mesh& mesh = *rec.mesh;
    const glm::mat4& model = rec.instance.model;
    const std::vector<glm::vec3>& positions = mesh.vertices();
    if (!baked.placed || baked.meshId != mesh.id() || baked.version != mesh.version() ||
        baked.model != model || !(baked.tint == rec.tint) || baked.count != positions.size()) {
        baked.meshId = mesh.id();
        baked.version = mesh.version();
        baked.model = model;
        baked.tint = rec.tint;
        const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
        const std::vector<glm::vec3>& normals = mesh.normals();
        const std::vector<glm::vec2>& uv = mesh.uv();
        const std::vector<Color>& colors = mesh.colors();
        const std::uint32_t plain = PackColor(rec.tint);
        Place(baked, std::uint32_t(positions.size()));
        WorldVertex* vertices = kept_.data() + baked.base;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            WorldVertex& v = vertices[i];
            v.position = glm::vec3(model * glm::vec4(positions[i], 1.0f));
            // Left unnormalised, as the instanced path hands it over: the shader normalises.
            v.normal = i < normals.size() ? normalMatrix * normals[i] : glm::vec3(0.0f);
            v.uv = i < uv.size() ? uv[i] : glm::vec2(0.0f);
            v.color = i < colors.size() ? PackColor(Multiply(colors[i], rec.tint)) : plain;
        }
        const std::vector<std::uint32_t>& triangles = mesh.triangles();
        baked.indices.resize(triangles.size());
        for (std::size_t i = 0; i < triangles.size(); ++i) baked.indices[i] = baked.base + triangles[i];
    }
    const std::uint32_t firstIndex = std::uint32_t(scratch_.size());
    scratch_.insert(scratch_.end(), baked.indices.begin(), baked.indices.end());
    AddGeometry(rec.state, firstIndex, rec.depth, false, true);
}

void ScenePass::AddGeometry(const WorldState& state, std::uint32_t firstIndex, float depth, bool blend,
                            bool kept) {
    auto count = std::uint32_t(scratch_.size()) - firstIndex;
    if (count == 0) return;
    (blend ? transparentGeometry_ : opaqueGeometry_).push_back({state, firstIndex, count, depth, kept});
}

void ScenePass::Quad(DrawList& out, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                     const glm::vec3& d, glm::vec4 uv, std::uint32_t color) {
    // a bottom-left, b top-left, c top-right, d bottom-right; uv = (u0, v0 top, u1, v1 bottom).
    auto base = std::uint32_t(out.worldVertices.size());
    const glm::vec3 n = -view_.forward;
    out.worldVertices.push_back({a, n, {uv.x, uv.w}, color});
    out.worldVertices.push_back({b, n, {uv.x, uv.y}, color});
    out.worldVertices.push_back({c, n, {uv.z, uv.y}, color});
    out.worldVertices.push_back({d, n, {uv.z, uv.w}, color});
    scratch_.insert(scratch_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void ScenePass::AddTrail(TrailRenderer& r, DrawList& out) {
    const auto& points = r.points();
    const glm::vec3 head = r.transform().position();
    const double now = Time::time();
    std::size_t n = points.size();
    // The head joins only once it stands clear of the last laid point: a sliver of a segment
    // there turns its side every frame and fans the ribbon's end out.
    const float headGap = std::max(r.minVertexDistance * 0.5f, 1e-3f);
    const bool withHead = n == 0 || glm::distance(points.back().position, head) > headGap;
    if (withHead) ++n;
    if (n < 2) return;
    auto positionAt = [&](std::size_t i) { return i < points.size() ? points[i].position : head; };
    auto ageAt = [&](std::size_t i) { return i < points.size() ? float(now - points[i].laidAt) : 0.0f; };

    Color tint;
    WorldState state = StateOf(r.material, tint);
    state.lit = false;
    state.cull = false;
    const std::uint32_t firstIndex = std::uint32_t(scratch_.size());
    const auto base = std::uint32_t(out.worldVertices.size());
    glm::vec3 side{0.0f};
    for (std::size_t i = 0; i < n; ++i) {
        glm::vec3 p = positionAt(i);
        glm::vec3 along = positionAt(std::min(i + 1, n - 1)) - positionAt(i > 0 ? i - 1 : 0);
        // The ribbon lies flat on the ground (trails are the stripes mowers leave), so its side is
        // across the path on the ground plane and never twists with the view.
        glm::vec3 s{along.z, 0.0f, -along.x};
        float len = glm::length(s);
        // A point where the path doubles back on itself has no side; keep the last one.
        if (len > 1e-6f)
            side = s / len;
        else if (i == 0)
            side = view_.right;
        float age = ageAt(i);
        float half = r.WidthAt(age) * 0.5f;
        Color c = tint;
        // A blended trail fades out towards its tail.
        if (state.blend && r.time > 0) c.a *= std::clamp(1.0f - age / r.time, 0.0f, 1.0f);
        std::uint32_t packed = PackColor(c);
        float u = float(i) / float(n - 1);
        out.worldVertices.push_back({p + side * half, -view_.forward, {u, 0.0f}, packed});
        out.worldVertices.push_back({p - side * half, -view_.forward, {u, 1.0f}, packed});
        if (i > 0) {
            std::uint32_t k = base + std::uint32_t(i) * 2;
            scratch_.insert(scratch_.end(), {k - 2, k, k + 1, k - 2, k + 1, k - 1});
        }
    }
    AddGeometry(state, firstIndex, DepthOf(r.bounds().center()), state.blend);
}

void ScenePass::AddParticles(ParticleSystem& r, DrawList& out) {
    if (r.particles().empty()) return;
    Color tint;
    WorldState state = StateOf(r.material, tint);
    tint = Multiply(tint, r.color);
    state.lit = false;
    state.cull = false;
    state.blend = state.blend || tint.a < 1.0f;
    const std::uint32_t firstIndex = std::uint32_t(scratch_.size());
    const float life = std::max(r.lifetime, 1e-3f);
    for (const ParticleSystem::Particle& p : r.particles()) {
        float k = std::clamp(p.age / life, 0.0f, 1.0f);
        // Bits shrink as they fly; blended ones fade too.
        float half = r.size * (1.0f - 0.6f * k) * 0.5f;
        Color c = tint;
        if (state.blend) c.a *= 1.0f - k;
        glm::vec3 rx = view_.right * half, uy = view_.up * half;
        Quad(out, p.position - rx - uy, p.position - rx + uy, p.position + rx + uy, p.position + rx - uy,
             {0, 0, 1, 1}, PackColor(c));
    }
    AddGeometry(state, firstIndex, DepthOf(r.bounds().center()), state.blend);
}

void ScenePass::AddText(TextMesh& r, DrawList& out) {
    if (r.text.empty() || !text_.Ready()) return;
    const glm::vec3 centre = r.transform().position();
    const float depth = DepthOf(centre);
    const glm::vec3 scale = glm::abs(r.transform().lossyScale());
    float worldLine = r.characterSize * scale.y;
    if (depth <= 1e-3f || !(worldLine > 0) || !(scale.x > 0)) return;

    // Rasterize near the size the text has on screen, in steps so a moving camera does not fill
    // the atlas with every size in between.
    float screenLine = worldLine * view_.pixelsPerUnitAtOne / depth;
    const float least = r.minScreenHeight * TextMesh::ScreenUnit(float(screenWidth_), float(screenHeight_));
    if (least > 0 && screenLine < least) {
        worldLine *= least / screenLine;
        screenLine = least;
    }
    const float lineToEm = 100.0f / text_.LineHeight(FontRole::Ui, 100.0f);
    const float em = std::clamp(std::ceil(screenLine * lineToEm / 8.0f) * 8.0f, 16.0f, 128.0f);

    TextStyle style;
    style.fontSize = em;
    style.alignH = r.alignment == TextMesh::Alignment::Left    ? TextAlignH::Left
                   : r.alignment == TextMesh::Alignment::Right ? TextAlignH::Right
                                                               : TextAlignH::Center;
    style.alignV = TextAlignV::Middle;
    style.wrap = false;
    style.snapToPixels = false;
    style.language = text_.DefaultLanguage();
    const TextLayoutResult& layout = text_.Layout(&r, r.text, style, {0.0f, 0.0f});
    if (layout.quads.empty()) return;

    const float unitY = worldLine / text_.LineHeight(FontRole::Ui, em);
    const float unitX = unitY * scale.x / scale.y;
    const glm::quat facing = r.FacingRotation(*view_.camera);
    const glm::vec3 right = facing * glm::vec3(unitX, 0, 0), down = facing * glm::vec3(0, -unitY, 0);
    WorldState state;
    state.texture = kAtlasTexture;
    state.lit = false;
    state.cull = false;
    state.blend = true;
    const std::uint32_t color = PackColor(r.color);
    const std::uint32_t firstIndex = std::uint32_t(scratch_.size());
    auto glyphs = [&](glm::vec3 origin, std::uint32_t c) {
        for (const GlyphQuad& q : layout.quads) {
            auto at = [&](float x, float y) { return origin + right * x + down * y; };
            Quad(out, at(q.x0, q.y1), at(q.x0, q.y0), at(q.x1, q.y0), at(q.x1, q.y1),
                 {q.u0, q.v0, q.u1, q.v1}, c);
        }
    };
    if (r.outlineColor.a > 0 && r.outlineWidth > 0) {
        // A rim so a coloured label reads over grass, mud and night alike: the glyphs again in the
        // outline colour at eight offsets, drawn first.
        Color rim = r.outlineColor;
        rim.a *= r.color.a;
        const std::uint32_t rimColor = PackColor(rim);
        const float w = r.outlineWidth * worldLine;
        const glm::vec3 side = facing * glm::vec3(w, 0, 0), up = facing * glm::vec3(0, w, 0);
        const float d = 0.7071f;
        const glm::vec3 offsets[8] = {
            side, -side, up, -up, (side + up) * d, (side - up) * d, (up - side) * d, -(side + up) * d};
        for (const glm::vec3& o : offsets) glyphs(centre + o, rimColor);
    }
    glyphs(centre, color);
    AddGeometry(state, firstIndex, depth, true);
}

void ScenePass::EmitBatches(DrawList& out) {
    // Opaque meshes: by state, then mesh, so equal props become one instanced draw.
    order_.resize(opaqueMeshes_.size());
    for (std::uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
        const MeshRecord &x = opaqueMeshes_[a], &y = opaqueMeshes_[b];
        if (StateLess(x.state, y.state)) return true;
        if (StateLess(y.state, x.state)) return false;
        return x.mesh->id() < y.mesh->id();
    });
    auto addMesh = [&](std::vector<WorldBatch>& batches, MeshRecord& rec) {
        WorldBatch* last = batches.empty() ? nullptr : &batches.back();
        if (!last || last->mesh != rec.mesh || !(last->state == rec.state)) {
            WorldBatch b;
            b.state = rec.state;
            b.mesh = rec.mesh;
            b.firstInstance = std::uint32_t(out.instances.size());
            batches.push_back(std::move(b));
            last = &batches.back();
        }
        out.instances.push_back(rec.instance);
        ++last->instanceCount;
    };
    auto addGeometry = [&](std::vector<WorldBatch>& batches, const GeometryRecord& rec) {
        WorldBatch* last = batches.empty() ? nullptr : &batches.back();
        if (!last || last->mesh || last->kept != rec.kept || !(last->state == rec.state)) {
            WorldBatch b;
            b.state = rec.state;
            b.kept = rec.kept;
            b.firstIndex = std::uint32_t(out.worldIndices.size());
            batches.push_back(std::move(b));
            last = &batches.back();
        }
        out.worldIndices.insert(out.worldIndices.end(), scratch_.begin() + rec.first,
                                scratch_.begin() + rec.first + rec.count);
        last->indexCount += rec.count;
    };
    // Runs of one state and mesh: merged grass, and small meshes seen only a few times, go to the
    // world geometry; the rest stay instanced.
    for (std::size_t i = 0; i < order_.size();) {
        std::size_t j = i + 1;
        const MeshRecord& first = opaqueMeshes_[order_[i]];
        while (j < order_.size() && opaqueMeshes_[order_[j]].mesh == first.mesh &&
               opaqueMeshes_[order_[j]].state == first.state)
            ++j;
        const bool merge = first.mesh->drawMerged || (mergeSmallGroups_ && j - i < kInstancedFrom &&
                                                      first.mesh->vertices().size() <= kMergeVertices);
        for (std::size_t k = i; k < j; ++k) {
            MeshRecord& rec = opaqueMeshes_[order_[k]];
            if (!merge) {
                addMesh(out.opaque, rec);
                continue;
            }
            Baked& baked = BakedFor(rec);
            if (first.mesh->drawMerged || baked.stillFrames >= kStillFrames)
                AddMerged(rec, baked, out);
            else
                addMesh(out.opaque, rec);
        }
        i = j;
    }
    // Decals lie flat on the ground and rarely overlap, so they need no depth order: sorted like
    // opaque props, every shadow or patch of one kind is one instanced draw.
    std::sort(decalMeshes_.begin(), decalMeshes_.end(), [](const MeshRecord& x, const MeshRecord& y) {
        if (StateLess(x.state, y.state)) return true;
        if (StateLess(y.state, x.state)) return false;
        return x.mesh->id() < y.mesh->id();
    });
    for (MeshRecord& rec : decalMeshes_) addMesh(out.decals, rec);
    std::stable_sort(opaqueGeometry_.begin(), opaqueGeometry_.end(),
                     [](const GeometryRecord& a, const GeometryRecord& b) {
                         if (StateLess(a.state, b.state)) return true;
                         if (StateLess(b.state, a.state)) return false;
                         return a.kept > b.kept;  // the kept copies of a state first, one draw
                     });
    for (const GeometryRecord& g : opaqueGeometry_) addGeometry(out.opaque, g);

    // Transparent things of every kind, far to near; neighbours of equal state still merge.
    struct Item {
        float depth;
        bool mesh;
        std::uint32_t index;
    };
    std::vector<Item> items;
    items.reserve(transparentMeshes_.size() + transparentGeometry_.size());
    for (std::uint32_t i = 0; i < transparentMeshes_.size(); ++i)
        items.push_back({transparentMeshes_[i].depth, true, i});
    for (std::uint32_t i = 0; i < transparentGeometry_.size(); ++i)
        items.push_back({transparentGeometry_[i].depth, false, i});
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.depth > b.depth; });
    for (const Item& it : items) {
        if (it.mesh)
            addMesh(out.transparent, transparentMeshes_[it.index]);
        else
            addGeometry(out.transparent, transparentGeometry_[it.index]);
    }
}

}  // namespace mower
