// The OpenGL ES 3.0 renderer: draws the loaded scenes (meshes, trails, particles, 3D text) through
// the main camera, then every canvas on top. It reads the scene and never changes game state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mower {

struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
    int meshUploads = 0;   // meshes sent to the GPU this frame (new or changed version)
    int atlasUploads = 0;  // glyph atlas updates sent this frame
    int visible = 0;       // 3D renderers drawn
    int culled = 0;        // 3D renderers outside the camera's view
};

class IRenderer {
public:
    virtual ~IRenderer() = default;
    // Needs a current GL ES 3.0 context. A program that fails to build is logged with the driver's
    // info log and what it draws is left out; false only when no program built at all.
    virtual bool Init() = 0;
    // One frame into the current framebuffer of `width` x `height` pixels.
    virtual void Render(int width, int height) = 0;
    virtual FrameStats LastFrame() const = 0;
};

std::unique_ptr<IRenderer> MakeGlesRenderer();

// Reads the current framebuffer (call before the swap) and writes it as a PNG, rows top first.
bool WriteFramebufferPng(const std::string& path, int width, int height);

}  // namespace mower
