// A GL buffer refilled every frame (UI quads, trails, particles, instance data). Each upload first
// orphans the old storage (glBufferData with no data) so the driver hands out fresh memory instead
// of waiting for the GPU to finish reading last frame's, then writes with glBufferSubData.
// Capacity only grows (by half again), so a steady frame allocates nothing.
// Needs a current GL ES 3.0 context.
#pragma once

#include <cstddef>

namespace mower {

class StreamBuffer {
public:
    // `target` is GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER.
    explicit StreamBuffer(unsigned target) : target_(target) {}
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    // Binds the buffer to its target and replaces its contents with `bytes` of `data`.
    // An element buffer must be uploaded with its vertex array bound (the binding is VAO state).
    void Upload(const void* data, std::size_t bytes);
    void Bind() const;
    unsigned id() const { return id_; }
    std::size_t capacity() const { return capacity_; }

private:
    unsigned target_;
    unsigned id_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace mower
