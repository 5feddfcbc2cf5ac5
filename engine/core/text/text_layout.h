// Lays a UTF-8 string out in a rectangle as textured quads on the glyph atlas. Per paragraph:
// bidirectional levels (bidi.h), fonts by the fallback chain and the text's language, runs of
// one font, script and direction shaped with HarfBuzz (text_shaper.h), lines broken on the
// logical text by the Unicode rules (line_break.h), then each line reordered for display.
// Left/right alignment is mirrored in right-to-left paragraphs, as readers of those scripts
// expect. Font size, top/middle/bottom alignment, explicit newlines, upper case, line spacing.
// UI text and 3D text both draw from this; 3D text scales the pixel quads into world units.
// Shaped lines are cached per text, style and wrap width, so a label laid out again (a HUD
// refresh, a rebuilt atlas) costs only the atlas lookups.
// Limits: of rich-text tags only bold shows (see TextStyle), no hyphenation, no vertical text; Thai wraps at
// spaces (and between clusters when a word is wider than the line).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/text/font_set.h"
#include "engine/core/text/glyph_atlas.h"
#include "engine/core/text/line_break.h"
#include "engine/core/text/text_shaper.h"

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
    // Rich-text tags: <b>...</b> draws with the bold faces; <i>, <color=...> and <size=...> and
    // their closers are taken out (no italic faces or per-glyph colours yet). Anything else
    // between angle brackets is text.
    bool richText = true;
    float lineSpacing = 1;  // multiple of the font's line height
    // Glyph corners on whole pixels: sharp UI text at 1:1. Off for 3D text and scaled animations.
    bool snapToPixels = true;
    // The text's language, normalized (NormalizeLanguage): picks the Japanese, Korean or
    // Chinese face for Han characters and the shaper's and line breaker's local rules.
    std::string language;
};

// A shaped glyph placed on its line: pen position in pixels from the line's left end (y down,
// from the baseline), and the index of the code point it came from in the decoded text.
struct PlacedGlyph {
    int font = -1;
    std::uint32_t glyph = 0;
    std::uint32_t cluster = 0;
    float x = 0, y = 0;
    float advance = 0;
    bool blank = false;  // a space: advances the pen, never reaches the atlas
};

struct ShapedLine {
    std::size_t begin = 0, end = 0;  // glyphs of the line, left to right as drawn
    float width = 0;
    bool rightToLeft = false;  // the paragraph's direction
};

// A text shaped and broken into lines, before it meets the atlas.
struct ShapedText {
    std::vector<PlacedGlyph> glyphs;
    std::vector<ShapedLine> lines;
    float ascent = 0, descent = 0, lineHeight = 0;
    bool ok = false;  // false: nothing to draw (no font, a bad size)
    // Where each glyph sits in the atlas, for one raster size and atlas generation, so laying
    // a cached text out again skips the atlas lookups too.
    std::vector<AtlasGlyph> atlasPlaces;
    int atlasSize = 0;
    std::uint32_t atlasGeneration = ~0u;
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
    // Glyphs drawn as the missing-glyph box: characters no font of the chain has.
    int missingGlyphs = 0;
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

    // The text shaped and broken at wrapWidth (<= 0: no wrap), from the cache when it was shaped
    // before. Valid until the next call of any of these.
    const ShapedText& Shape(std::string_view text, const TextStyle& style, float wrapWidth);

    // Off: every layout shapes afresh (benchmarks compare the two). On by default.
    void SetCaching(bool on);
    // Texts kept before the cache starts again.
    static constexpr std::size_t kMaxCachedTexts = 1024;

private:
    struct Run {
        std::size_t begin = 0, end = 0;  // code points of the paragraph
        int font = -1;
        std::uint8_t level = 0;
        ScriptTag script = 0;
    };

    ShapedText& ShapeEntry(std::string_view text, const TextStyle& style, float wrapWidth);
    void ShapeInto(std::string_view text, const TextStyle& style, float wrapWidth, ShapedText& out);
    void ShapeParagraph(std::u32string_view para, std::size_t offset, const TextStyle& style, float wrapWidth,
                        ShapedText& out);
    void EmitLine(std::u32string_view para, std::size_t offset, std::size_t s, std::size_t e, int paraLevel,
                  const TextStyle& style, ShapedText& out);
    void AppendShaped(std::u32string_view piece, std::size_t clusterBase, const Run& run,
                      const TextStyle& style, float& x, ShapedText& out);
    glm::vec2 BlockSize(const ShapedText& shaped) const;
    void Place(ShapedText& shaped, const TextStyle& style, glm::vec2 rectSize, TextLayoutResult& out);

    const FontSet& fonts_;
    GlyphAtlas& atlas_;
    TextShaper shaper_;
    bool caching_ = true;
    // Scratch kept between calls so laying out every frame does not allocate.
    std::u32string text_;
    std::vector<std::uint8_t> levels_;
    std::vector<int> fontOf_;
    std::vector<bool> boldAll_;  // per code point of the whole text: inside <b>
    std::vector<ScriptTag> scriptOf_;
    std::vector<Run> runs_;
    std::vector<float> advanceOf_;
    std::vector<bool> clusterStart_;
    std::vector<LineBreak> breaks_;
    std::vector<std::uint8_t> pieceLevels_;
    std::vector<int> order_;
    std::vector<Run> pieces_;
    std::string key_;
    ShapedText uncached_;
    std::unordered_map<std::string, ShapedText> cache_;
};

}  // namespace mower
