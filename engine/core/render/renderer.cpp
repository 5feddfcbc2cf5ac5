// The renderer base, the mesh holder and the mesh renderer. World boxes are the mesh box taken
// through the object's full transform, so a scaled-up mower is culled by its real size.
#include <cstring>

#include "engine/core/render/mesh_library.h"
#include "engine/core/render/render_world.h"
#include "platform/gameobject.h"
#include "platform/render.h"

namespace mower {

MOWER_REGISTER(Renderer)
MOWER_REGISTER(MeshFilter)
MOWER_REGISTER(MeshRenderer)

void Renderer::Reflect(TypeBuilder<Renderer>& t) {
    t.Field("isVisible", &Renderer::isVisible_);
}

void Renderer::Awake() {
    RenderWorld::Get().AddRenderer(this);
    OnCreate();
}

void Renderer::OnEnable() {
    RenderWorld::Get().MarkChanged(this);
}

void Renderer::OnDisable() {
    RenderWorld::Get().MarkChanged(this);
    OnRendererDisable();
}

// ---------------------------------------------------------------------------------------------
// MeshFilter

void MeshFilter::Reflect(TypeBuilder<MeshFilter>& t) {
    t.Field(MOWER_MEMBER(mesh));
}

void MeshFilter::Resolve() const {
    seenRevision_ = mesh.revision();
    seenWrites_ = detail::reflectedStringWrites;
    // The name may be changed from code at any time; look the mesh up again when it differs.
    if (resolvedOnce_ && resolved_ == mesh.str()) return;
    resolvedOnce_ = true;
    resolved_ = mesh;
    mesh_ = MeshLibrary::Get(mesh.str());
    own_ = false;  // a copy made for the old name must not stand for the new one
}

Mesh* MeshFilter::ownMesh() {
    std::shared_ptr<Mesh> current = sharedMesh();
    if (!own_) {
        mesh_ = current ? std::make_shared<Mesh>(*current) : std::make_shared<Mesh>();
        own_ = true;
        RenderWorld::Get().MeshChanged(gameObject());
    }
    return mesh_.get();
}

void MeshFilter::ReserveName(std::size_t size) {
    mesh.Reserve(size);
    resolved_.reserve(size);
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> m) {
    mesh_ = std::move(m);
    mesh.AssignOwn(mesh_ ? std::string_view(mesh_->name) : std::string_view());
    resolved_.assign(mesh.str());
    resolvedOnce_ = true;
    seenRevision_ = mesh.revision();
    seenWrites_ = detail::reflectedStringWrites;
    own_ = false;  // the caller may share it; editing through ownMesh() copies first
    RenderWorld::Get().MeshChanged(gameObject());
}

// ---------------------------------------------------------------------------------------------
// MeshRenderer

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    t.Field(MOWER_MEMBER(materials));
}

Material& MeshRenderer::material() {
    if (materials.empty()) materials.emplace_back();
    return materials.front();
}

void MeshRenderer::SetMaterial(const Material& m) {
    material() = m;
}

const Bounds& MeshRenderer::CachedBounds() const {
    static const Bounds kNone;
    MeshFilter* filter = filter_;
    if (!filter) {
        filter = GetComponent<MeshFilter>();
        if (!filter) return kNone;
        filter_ = filter;
    }
    const Mesh* mesh = filter->sharedMesh().get();
    if (!mesh) return kNone;
    const Transform& t = gameObject()->transform();  // inline here, unlike Component::transform()
    const std::uint64_t stamp = t.worldStamp();
    if (cache_.transformStamp != stamp || cache_.meshId != mesh->id() ||
        cache_.meshVersion != mesh->version()) {
        const Bounds box = mesh->bounds().Transformed(t.localToWorld());
        // A new stamp or version that leaves the box as it was (a cut that keeps the region's
        // extent, a move and its undo in one frame) keeps the renderer settled.
        if (cache_.transformStamp == 0 || std::memcmp(&box, &cache_.box, sizeof box) != 0) {
            cache_.box = box;
            ++cache_.revision;
        }
        cache_.transformStamp = stamp;
        cache_.meshId = mesh->id();
        cache_.meshVersion = mesh->version();
    }
    return cache_.box;
}

}  // namespace mower
