// GPU copies of meshes: one vertex buffer (positions, then normals, uvs and colours when the mesh
// has them, each a block straight from the mesh's own lists, so nothing is converted) and one
// index buffer per mesh, with a vertex array that also carries the instance attributes.
// A mesh is uploaded again only when its version changed. A re-upload orphans the old storage
// (glBufferData with no data, then glBufferSubData), so a grass region rebuilt many times a second
// never waits for the GPU to finish drawing last frame's copy; storage only grows, by half again.
// Copies of meshes that no longer exist are freed by Sweep().
// Needs a current GL ES 3.0 context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render.h"

namespace mower {

class GpuMeshCache {
public:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        std::size_t vboCapacity = 0, iboCapacity = 0;
        std::uint64_t version = 0;
        int indexCount = 0;
        int uploads = 0;
        std::weak_ptr<const Mesh> mesh;
    };

    GpuMeshCache() = default;
    ~GpuMeshCache();
    GpuMeshCache(const GpuMeshCache&) = delete;
    GpuMeshCache& operator=(const GpuMeshCache&) = delete;

    // The mesh's GPU copy, uploaded now if it is new or changed; its vertex array is left bound.
    const GpuMesh& Prepare(const std::shared_ptr<const Mesh>& mesh);
    // Frees the copies of meshes nobody holds any more.
    void Sweep();

    int uploads() const { return uploads_; }  // since the last ResetCounters
    std::size_t uploadedBytes() const { return uploadedBytes_; }
    void ResetCounters() { uploads_ = 0, uploadedBytes_ = 0; }
    std::size_t size() const { return meshes_.size(); }

private:
    void Upload(GpuMesh& gpu, const Mesh& mesh);
    static void Free(GpuMesh& gpu);

    std::unordered_map<std::uint64_t, GpuMesh> meshes_;  // by Mesh::id()
    int uploads_ = 0;
    std::size_t uploadedBytes_ = 0;
};

}  // namespace mower
