// Geometry of UI images and text in screen pixels: plain quads, 9-patch (sliced) sprites, images
// filled horizontally, vertically or radially, and glyph quads. A widget's rectangle arrives as an
// affine frame (its corners after rotation and scale), so tweened, turned widgets draw right.
// Texture v runs down the picture (row 0 on top), as pictures and the glyph atlas are stored.
// Limits: radial fill is the 360-degree kind only, clockwise; sliced borders shrink evenly when
// the rectangle is smaller than the two borders together.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/backends/gles/draw_list.h"
#include "engine/core/text/text_layout.h"
#include "platform/ui.h"

namespace mower {

// P(u, v) = origin + u * ex + v * ey for u, v in 0..1 of the rectangle, v up.
struct UiFrame {
    glm::vec2 origin{0.0f};
    glm::vec2 ex{1.0f, 0.0f};
    glm::vec2 ey{0.0f, 1.0f};
    glm::vec2 At(float u, float v) const { return origin + u * ex + v * ey; }
    // The same rectangle narrowed to [u0, u1] x [v0, v1] of itself.
    UiFrame Sub(float u0, float v0, float u1, float v1) const {
        return {At(u0, v0), ex * (u1 - u0), ey * (v1 - v0)};
    }
};

// Where laid-out text goes: the rectangle's top-left, and one layout pixel along x and down y.
struct GlyphFrame {
    glm::vec2 topLeft{0.0f};
    glm::vec2 right{1.0f, 0.0f};
    glm::vec2 down{0.0f, -1.0f};
};

class UiMeshBuilder {
public:
    UiMeshBuilder(std::vector<UiVertex>& vertices, std::vector<std::uint32_t>& indices)
        : vertices_(vertices), indices_(indices) {}

    // The whole picture (or plain colour) over the frame.
    void Simple(const UiFrame& f, std::uint32_t color, UiMode mode);
    // A 9-patch: `size` is the rectangle in canvas units, `border` (left, bottom, right, top) is
    // in the same units and in picture pixels, `picture` is the picture's size in pixels.
    void Sliced(const UiFrame& f, glm::vec2 size, glm::vec4 border, glm::vec2 picture, std::uint32_t color,
                UiMode mode);
    // The part `amount` (0..1) shows. Origins: horizontal 0 = left, 1 = right; vertical 0 = bottom,
    // 1 = top; radial 0 = bottom, 1 = right, 2 = top, 3 = left, sweeping clockwise.
    void Filled(const UiFrame& f, Image::FillMethod method, int origin, float amount, std::uint32_t color,
                UiMode mode);
    void Glyph(const GlyphFrame& f, const GlyphQuad& q, std::uint32_t color);

    // A frame of a picture's aspect, centred in `f` (preserveAspect).
    static UiFrame FitAspect(const UiFrame& f, float pictureAspect);

private:
    // A quad over frame part [u0,u1] x [v0,v1] with picture coordinates [s0,s1] x [t0,t1] (t down).
    void Quad(const UiFrame& f, glm::vec4 part, glm::vec4 st, std::uint32_t color, UiMode mode);
    std::uint32_t Vertex(glm::vec2 p, glm::vec2 uv, std::uint32_t color, UiMode mode);

    std::vector<UiVertex>& vertices_;
    std::vector<std::uint32_t>& indices_;
};

}  // namespace mower
