// Mesh uploads.
#include "engine/backends/gles/gpu_mesh_cache.h"

#include <GLES3/gl3.h>

#include "engine/backends/gles/shaders.h"

namespace mower {

namespace {

// Writes one block of the vertex buffer and points an attribute at it, or switches the attribute
// to its constant value when the mesh has no such list.
template <class T>
std::size_t Block(unsigned location, int components, const std::vector<T>& list, std::size_t offset) {
    if (list.empty()) {
        glDisableVertexAttribArray(location);
        return offset;
    }
    const std::size_t bytes = list.size() * sizeof(T);
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(bytes), list.data());
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, GLsizei(sizeof(T)),
                          reinterpret_cast<const void*>(offset));
    return offset + bytes;
}

// Fresh storage when the old may still be read by the GPU; bigger only when it must be.
void Orphan(GLenum target, std::size_t& capacity, std::size_t bytes, bool again) {
    if (bytes > capacity) capacity = again ? bytes + bytes / 2 : bytes;
    glBufferData(target, GLsizeiptr(capacity), nullptr, again ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
}

}  // namespace

GpuMeshCache::~GpuMeshCache() {
    for (auto& [id, gpu] : meshes_) Free(gpu);
}

void GpuMeshCache::Free(GpuMesh& gpu) {
    if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
    if (gpu.vbo) glDeleteBuffers(1, &gpu.vbo);
    if (gpu.ibo) glDeleteBuffers(1, &gpu.ibo);
    gpu = {};
}

const GpuMeshCache::GpuMesh& GpuMeshCache::Prepare(const std::shared_ptr<const Mesh>& mesh) {
    auto [it, added] = meshes_.try_emplace(mesh->id());
    GpuMesh& gpu = it->second;
    if (added) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
        glBindVertexArray(gpu.vao);
        // Instance attributes advance once per instance; the renderer points them per draw.
        for (unsigned a = shaders::kModel0; a <= shaders::kInstanceColor; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        gpu.mesh = mesh;
    } else {
        glBindVertexArray(gpu.vao);
    }
    if (gpu.version != mesh->version()) Upload(gpu, *mesh);
    return gpu;
}

void GpuMeshCache::Upload(GpuMesh& gpu, const Mesh& mesh) {
    const bool again = gpu.uploads > 0;
    const std::size_t n = mesh.vertices().size();
    const std::size_t bytes = n * sizeof(glm::vec3) + mesh.normals().size() * sizeof(glm::vec3) +
                              mesh.uv().size() * sizeof(glm::vec2) + mesh.colors().size() * sizeof(Color);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    Orphan(GL_ARRAY_BUFFER, gpu.vboCapacity, bytes, again);
    std::size_t offset = Block(shaders::kPosition, 3, mesh.vertices(), 0);
    offset = Block(shaders::kNormal, 3, mesh.normals(), offset);
    offset = Block(shaders::kUV, 2, mesh.uv(), offset);
    Block(shaders::kColor, 4, mesh.colors(), offset);

    const auto& triangles = mesh.triangles();
    const std::size_t indexBytes = triangles.size() * sizeof(std::uint32_t);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);  // vertex array state: bound once is enough
    Orphan(GL_ELEMENT_ARRAY_BUFFER, gpu.iboCapacity, indexBytes, again);
    if (indexBytes) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indexBytes), triangles.data());

    gpu.indexCount = int(triangles.size());
    gpu.version = mesh.version();
    ++gpu.uploads;
    ++uploads_;
    uploadedBytes_ += bytes + indexBytes;
}

void GpuMeshCache::Sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.mesh.expired()) {
            Free(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace mower
