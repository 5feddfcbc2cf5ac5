// Orphan-then-write streaming.
#include "engine/backends/gles/stream_buffer.h"

#include <GLES3/gl3.h>

namespace mower {

StreamBuffer::~StreamBuffer() {
    if (id_) glDeleteBuffers(1, &id_);
}

void StreamBuffer::Bind() const {
    glBindBuffer(target_, id_);
}

void StreamBuffer::Upload(const void* data, std::size_t bytes) {
    // The name is made on first upload, so constructing the object makes no GL call.
    if (!id_) glGenBuffers(1, &id_);
    glBindBuffer(target_, id_);
    // An empty upload still binds the buffer but leaves its old contents.
    if (bytes == 0) return;
    // From empty, 1000 bytes reserve 1500; 1400 later still fit.
    if (bytes > capacity_) capacity_ = bytes + bytes / 2;
    glBufferData(target_, GLsizeiptr(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(target_, 0, GLsizeiptr(bytes), data);
}

}  // namespace mower
