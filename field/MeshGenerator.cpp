// The region's mesh rebuild: the builder fills its reused lists, then the lists go into the
// region's own engine mesh. Mesh setters take their lists by value, so each rebuild copies the
// lists once into the mesh; the builder itself allocates nothing after the first rebuild.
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

void MeshGenerator::GenerateMesh(std::span<const float> map, int width, int height, float squareSize) {
    if (!meshFilter) meshFilter = GetComponent<MeshFilter>();
    if (overrideCoordes) {
        glm::vec3& local = transform().localPosition;
        local = {local.x, hightY, local.z};
        overrideCoordes = false;
    }
    builder_.GenerateMesh(map, width, height, squareSize);
    ++rebuilds_;

    MeshFilter* filter = meshFilter.Get();
    if (!filter) {
        // Without a holder there is nothing to draw; the lists still serve queries and tests.
        if (rebuilds_ == 1)
            Log::Error("MeshGenerator on " + gameObject()->Path() + ": no MeshFilter to draw into");
        return;
    }
    if (!mesh_) {
        mesh_ = std::make_shared<Mesh>();
        mesh_->name = "grass " + gameObject()->name();
    }
    // The filter may have been handed another mesh since; ours goes back in.
    if (filter->sharedMesh() != mesh_) filter->SetMesh(mesh_);

    const std::vector<int>& triangles = builder_.triangles();
    indexScratch_.assign(triangles.begin(), triangles.end());
    mesh_->SetVertices(builder_.vertices());
    mesh_->SetTriangles(indexScratch_);
    // The builder's normals are the recalculated ones (from the winding), so no second pass.
    mesh_->SetNormals(builder_.normals());
    mesh_->SetUV(builder_.uvs());
}

}  // namespace mower
