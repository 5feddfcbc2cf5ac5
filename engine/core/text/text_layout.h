// Lays a UTF-8 string out in a rectangle as textured quads on the glyph atlas: font size,
// left/center/right and top/middle/bottom alignment, word wrapping at the rectangle's width
// (at spaces; between any two characters in Chinese, Japanese and Korean), explicit newlines,
// an upper-case option, the font's kerning, and the line height of the font's vertical metrics.
// UI text and 3D text both draw from this; 3D text scales the pixel quads into world units.
// Limits: no shaping. Glyphs are placed one after another left to right as given, so Arabic
// letters keep their isolated forms and Devanagari conjuncts are not formed; the game reverses
// right-to-left texts itself before they get here. No rich-text tags, no hyphenation, and Thai
// wraps only at spaces (see line_break.h).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/text/font_set.h"
#include "engine/core/text/line_break.h"

namespace mower {

class GlyphAtlas;

enum class TextAlignH : std::uint8_t { Left, Center, Right };
enum class TextAlignV : std::uint8_t { Top, Middle, Bottom };

struct TextStyle {
    FontRole role = FontRole::Ui;
    float fontSize = 32;  // em size in pixels
    TextAlignH alignH = TextAlignH::Left;
    TextAlignV alignV = TextAlignV::Top;
    bool wrap = true;  // break lines at the rectangle's width
    bool upperCase = false;
    bool kerning = true;
    float lineSpacing = 1;  // multiple of the font's line height
    // Glyph corners on whole pixels: sharp UI text at 1:1. Off for 3D text and scaled animations.
    bool snapToPixels = true;
};

// One glyph: pixels relative to the rectangle's top-left (y down), and its place in the atlas.
struct GlyphQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

struct TextLayoutResult {
    std::vector<GlyphQuad> quads;
    // The laid-out text's size: the widest line (trailing spaces left out) by the lines' height
    // (line height for each line but the last, which counts ascent to descent only).
    glm::vec2 size{0, 0};
    int lineCount = 0;
    // The atlas generation the texture coordinates belong to; when the atlas moves past it,
    // lay the text out again.
    std::uint32_t atlasGeneration = 0;
};

class TextLayout {
public:
    // Largest pixel size glyphs are rasterized at; larger text scales those bitmaps up, so a
    // title never claims a quarter of the atlas per glyph.
    static constexpr int kMaxRasterSize = 160;

    // Both must outlive the layout.
    TextLayout(const FontSet& fonts, GlyphAtlas& atlas);

    // Lays text out in a rectangle of rectSize pixels, adding missing glyphs to the atlas.
    // Text may overflow the rectangle (a word wider than it is broken between letters; lines
    // beyond its height are kept); alignment still applies. A rectangle of no width does not
    // wrap: it is one whose size the UI has not set yet.
    TextLayoutResult Layout(std::string_view text, const TextStyle& style, glm::vec2 rectSize);

    // The size Layout would report, without touching the atlas; wrapWidth <= 0 means no wrap.
    glm::vec2 Measure(std::string_view text, const TextStyle& style, float wrapWidth);

    // The largest whole font size in [minSize, maxSize] at which the text fits rectSize (wrapping
    // as the style says); minSize when even that does not fit. For "best fit" labels.
    float FitFontSize(std::string_view text, const TextStyle& style, glm::vec2 rectSize, float minSize,
                      float maxSize);

private:
    struct Item {
        char32_t cp = 0;
        CharKind kind = CharKind::Glyph;
        FontGlyph glyph;
        float advance = 0;
        float kern = 0;  // added before this item when it follows its predecessor on a line
    };
    struct Line {
        std::size_t begin = 0, end = 0;
        float width = 0;
    };
    struct Metrics {
        float ascent = 0, descent = 0, lineHeight = 0;
    };

    bool Prepare(std::string_view text, const TextStyle& style, float wrapWidth, Metrics& metrics);
    void ToGlyphs(std::string_view text, const TextStyle& style, float size);
    void BreakLines(float wrapWidth);
    glm::vec2 BlockSize(const Metrics& metrics) const;
    void Place(const TextStyle& style, glm::vec2 rectSize, const Metrics& metrics, TextLayoutResult& out);

    const FontSet& fonts_;
    GlyphAtlas& atlas_;
    // Scratch kept between calls so laying out every frame does not allocate.
    std::vector<Item> items_;
    std::vector<Line> lines_;
};

}  // namespace mower
