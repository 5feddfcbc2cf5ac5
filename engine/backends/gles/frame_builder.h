// The CPU half of the renderer: one DrawList per frame from the loaded scenes (the 3D pass, then
// the UI pass), with the pictures and text both share. No GL: the GLES renderer submits what
// this builds, and tests and benchmarks run it without a context.
// If the glyph atlas had to be rebuilt while the frame was laid out, the text laid out before the
// rebuild points at texels that are gone, so the frame is built once more against the new atlas.
#pragma once

#include "engine/backends/gles/draw_list.h"
#include "engine/backends/gles/image_library.h"
#include "engine/backends/gles/scene_pass.h"
#include "engine/backends/gles/text_cache.h"
#include "engine/backends/gles/ui_pass.h"

namespace mower {

class FrameBuilder {
public:
    FrameBuilder() : scene_(images_, text_), ui_(images_, text_) {}

    // Reads the scene; the list stays valid until the next Build.
    const DrawList& Build(int width, int height);
    const DrawList& last() const { return list_; }

    ImageLibrary& images() { return images_; }
    ScenePass& scene() { return scene_; }
    TextCache& text() { return text_; }

private:
    ImageLibrary images_;
    TextCache text_;
    ScenePass scene_;
    UiPass ui_;
    DrawList list_;
};

}  // namespace mower
