// 3D text. Text is measured roughly (a fixed advance per character): the box
// only has to be big enough for culling; the backend lays the glyphs out for drawing.
#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/gameobject.h"
#include "platform/render.h"

namespace mower {

MOWER_REGISTER(TextMesh)

void TextMesh::Reflect(TypeBuilder<TextMesh>& t) {
    t.Field(MOWER_MEMBER(text))
        .Field(MOWER_MEMBER(characterSize))
        .Field(MOWER_MEMBER(color))
        .Field(MOWER_MEMBER(alignment), {"Left", "Center", "Right"})
        .Field(MOWER_MEMBER(outlineColor))
        .Field(MOWER_MEMBER(outlineWidth))
        .Field(MOWER_MEMBER(minScreenHeight));
}

float TextMesh::ScreenUnit(float width, float height) {
    // The geometric mean of the two sides' ratios, as a canvas matching width and height half
    // and half scales.
    return std::sqrt(std::max(width, 1.0f) / 1080.0f * (std::max(height, 1.0f) / 1920.0f));
}

glm::quat TextMesh::FacingRotation(const Camera& camera) const {
    // Glyphs lie in the object's X/Y plane and read from its -Z side, as the camera looks along +Z.
    return camera.transform().rotation();
}

Bounds TextMesh::bounds() const {
    if (text.empty()) return {};
    constexpr float kAdvance = 0.6f;  // of the line height, a generous average glyph width
    int lines = 1, column = 0, widest = 0;
    for (unsigned char ch : text) {
        if (ch == '\n') {
            ++lines;
            column = 0;
            continue;
        }
        if ((ch & 0xC0) != 0x80) widest = std::max(widest, ++column);  // count code points, not bytes
    }
    glm::vec3 scale = glm::abs(transform().lossyScale());
    float s = std::max({scale.x, scale.y, scale.z});
    float w = widest * kAdvance * characterSize * s, h = lines * characterSize * s;
    // The text turns to the camera, so any facing must fit: a cube as wide as the text.
    float reach = std::max(w, h);
    glm::vec3 c = transform().position();
    return Bounds::FromMinMax(c - glm::vec3(reach), c + glm::vec3(reach));
}

}  // namespace mower
