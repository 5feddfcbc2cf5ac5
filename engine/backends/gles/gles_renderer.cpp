// The GLES renderer. For now it clears to the sky colour; scene drawing lands with the renderer.
#include <GLES3/gl3.h>

#include "engine/backends/gles/renderer.h"

namespace mower {
namespace {

class GlesRenderer final : public IRenderer {
public:
    bool Init() override { return true; }
    void Render(int width, int height) override {
        glViewport(0, 0, width, height);
        glClearColor(0.53f, 0.78f, 0.92f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        stats_ = {};
    }
    FrameStats LastFrame() const override { return stats_; }

private:
    FrameStats stats_;
};

}  // namespace

std::unique_ptr<IRenderer> MakeGlesRenderer() { return std::make_unique<GlesRenderer>(); }

}  // namespace mower
