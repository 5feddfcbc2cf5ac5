// The region's mesh rebuild: the builder fills its reused lists, then they are swapped into the
// region's own engine mesh (no copy, no index check: the builder numbers every vertex it uses).
// The next rebuild swaps them back out of the mesh and rebuilds only their changed part.
#include "field/MeshGenerator.h"

#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/render.h"

namespace mower {

MOWER_REGISTER(MeshGenerator)

void MeshGenerator::Reflect(TypeBuilder<MeshGenerator>& t) {
    t.Field(MOWER_MEMBER(overrideCoordes)).Field(MOWER_MEMBER(hightY)).Field(MOWER_MEMBER(meshFilter));
}

int MeshGenerator::PredictGeneratedTrianglesCount(int configuration) {
    return mower::PredictGeneratedTrianglesCount(configuration);
}

void MeshGenerator::Prepare(int width, int height, float squareSize) {
    builder_.Prepare(width, height, squareSize);
    MakeMesh();
    // The first cut hands the mesh to the filter: its name is copied then into room made now.
    if (!meshFilter) meshFilter = GetComponent<MeshFilter>();
    if (MeshFilter* filter = meshFilter.Get()) filter->ReserveName(mesh_->name.size());
}

void MeshGenerator::MakeMesh() {
    if (mesh_) return;
    mesh_ = std::make_shared<Mesh>();
    mesh_->name = "grass " + gameObject()->name();
    // A field has dozens of regions, each its own mesh: drawn as one batch, not one each.
    mesh_->drawMerged = true;
}

void MeshGenerator::GenerateMesh(std::span<const float> map, int width, int height, float squareSize) {
    if (!meshFilter) meshFilter = GetComponent<MeshFilter>();
    if (overrideCoordes) {
        const glm::vec3& local = transform().localPosition();
        transform().SetLocalPosition({local.x, hightY, local.z});
        overrideCoordes = false;
    }
    // The lists live in the engine mesh between rebuilds: taken back, the builder keeps their
    // unchanged part in place, and they go back filled. One set of storage per region.
    GrassMeshData& lists = builder_.lists();
    if (handedOver_ && mesh_) mesh_->SwapLists(lists.vertices, lists.normals, lists.uvs, lists.triangles);
    builder_.GenerateMesh(map, width, height, squareSize);
    ++rebuilds_;
    handedOver_ = false;

    MeshFilter* filter = meshFilter.Get();
    if (!filter) {
        // Without a holder there is nothing to draw; the lists still serve queries and tests (and
        // go back into the mesh made earlier, which holds them between rebuilds).
        if (rebuilds_ == 1)
            Log::Error("MeshGenerator on " + gameObject()->Path() + ": no MeshFilter to draw into");
        if (!mesh_) return;
    } else {
        MakeMesh();
        // The filter may have been handed another mesh since; ours goes back in.
        if (filter->sharedMesh() != mesh_) filter->SetMesh(mesh_);
    }

    // The builder's normals are the ones the winding gives, so no recalculation follows; its box
    // is the one a pass over the vertices would give.
    mesh_->SwapLists(lists.vertices, lists.normals, lists.uvs, lists.triangles,
                     Bounds::FromMinMax(builder_.boundsMin(), builder_.boundsMax()));
    handedOver_ = true;
}

const std::vector<glm::vec3>& MeshGenerator::vertices() const {
    return handedOver_ ? mesh_->vertices() : builder_.vertices();
}
const std::vector<std::uint32_t>& MeshGenerator::triangles() const {
    return handedOver_ ? mesh_->triangles() : builder_.triangles();
}
const std::vector<glm::vec3>& MeshGenerator::normals() const {
    return handedOver_ ? mesh_->normals() : builder_.normals();
}
const std::vector<glm::vec2>& MeshGenerator::uvs() const {
    return handedOver_ ? mesh_->uv() : builder_.uvs();
}

const std::vector<std::vector<int>>& MeshGenerator::CalculateMeshOutlines() {
    return builder_.CalculateMeshOutlines();
}

}  // namespace mower
