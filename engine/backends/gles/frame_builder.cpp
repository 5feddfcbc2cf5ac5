// One frame's draw list.
#include "engine/backends/gles/frame_builder.h"

namespace mower {

// Builds the scene, then the UI. If the text cache's generation moved meanwhile, it clears the
// list and goes round once more, never a third time.
const DrawList& FrameBuilder::Build(int width, int height) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::uint32_t generation = text_.generation();
        list_.Clear();
        list_.width = width;
        list_.height = height;
        scene_.Build(list_, width, height);
        ui_.Build(list_, width, height);
        if (text_.generation() == generation) break;
    }
    text_.EndFrame();
    return list_;
}

}  // namespace mower
