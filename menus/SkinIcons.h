// The shop's tile pictures, drawn from the preview models themselves: every part of the model,
// the skin's material on the parts that wear it, a three-quarter view from the front, lit from
// the upper left with the scene light's colours. Drawn on the CPU (so headless runs and tests
// get the same pictures as the window), 2x2 supersampled into a 128 x 128 RuntimePictures
// picture, once per model and skin for the whole run: opening the shop again reuses them.
// Main thread only.
#pragma once

#include <string>

#include "platform/gameobject.h"
#include "platform/pictures.h"
#include "platform/render.h"

namespace mower {

class SkinModel;

class SkinIcons {
public:
    static constexpr int kSize = 128;

    // The sprite name of the icon of `preview` (a preview model) wearing `skin`; drawn on the
    // first request for that pair and cached. "" when the model has nothing to draw.
    static std::string Get(const SkinModel& preview, int skin);
    // Pictures drawn so far in this run (each cache miss draws one).
    static int drawn();
    // Draws one picture of the model under `root`, the parts of `preview.RendererDetail` in
    // `skin`; an empty picture when there are no triangles.
    static Picture Draw(const SkinModel& preview, const Material& skin);
};

}  // namespace mower
