// Text layout in three passes over one scratch list: code points to glyphs (with advances
// and kerning), break into lines (greedy, at the last break point that fits), place (alignment
// and atlas lookups). Measuring stops after the second pass, so "best fit" searches cost no
// rasterizing.
#include "engine/core/text/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/text/glyph_atlas.h"
#include "engine/core/text/upper_case.h"
#include "engine/core/text/utf8.h"
#include "platform/log.h"

namespace mower {

namespace {

constexpr std::size_t kNone = std::size_t(-1);
// Slack for float sums, so a line that fits exactly is not wrapped by rounding.
constexpr float kFitSlack = 0.01f;

bool Drawn(CharKind kind) {
    return kind == CharKind::Glyph || kind == CharKind::BreakSpace;
}

float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

TextLayout::TextLayout(const FontSet& fonts, GlyphAtlas& atlas) : fonts_(fonts), atlas_(atlas) {}

void TextLayout::ToGlyphs(std::string_view text, const TextStyle& style, float size) {
    items_.clear();
    std::size_t pos = 0;
    char32_t previous = 0;
    while (pos < text.size()) {
        char32_t cp = DecodeUtf8At(text, pos);
        const bool lfAfterCr = cp == U'\n' && previous == U'\r';
        previous = cp;
        if (lfAfterCr) continue;  // CR LF is one line break, as files from Windows write it
        if (style.upperCase) cp = ToUpperCodePoint(cp);
        const CharKind kind = ClassifyChar(cp);
        if (kind == CharKind::Invisible) continue;

        Item item;
        item.cp = cp;
        item.kind = kind;
        if (Drawn(kind)) {
            item.glyph = fonts_.FindGlyph(style.role, cp);
            // Tabs and rare spaces often have no glyph; they still need a space's width.
            if (kind == CharKind::BreakSpace && item.glyph.glyph == 0)
                item.glyph = fonts_.FindGlyph(style.role, U' ');
            item.advance = fonts_.Advance(item.glyph.font, item.glyph.glyph, size);
            if (style.kerning && !items_.empty()) {
                const Item& before = items_.back();
                if (Drawn(before.kind) && before.glyph.font == item.glyph.font)
                    item.kern = fonts_.Kerning(item.glyph.font, before.glyph.glyph, item.glyph.glyph, size);
            }
        }
        items_.push_back(item);
    }
}

void TextLayout::BreakLines(float wrapWidth) {
    lines_.clear();
    const std::size_t n = items_.size();
    if (n == 0) return;
    const bool wrap = wrapWidth > 0;
    const float limit = wrapWidth + kFitSlack;

    std::size_t start = 0;
    for (;;) {
        float x = 0;
        bool content = false;  // a glyph is on the line: spaces before it are not break points
        std::size_t breakEnd = kNone, breakNext = kNone;
        std::size_t end = n, next = n;
        bool newline = false;
        for (std::size_t j = start; j < n; ++j) {
            const Item& it = items_[j];
            if (it.kind == CharKind::Newline) {
                end = j;
                next = j + 1;
                newline = true;
                break;
            }
            const float advance = it.advance + (j > start ? it.kern : 0);
            if (it.kind == CharKind::BreakSpace || it.kind == CharKind::ZeroWidthBreak) {
                // Spaces may hang past the edge; the line breaks after the last of them.
                if (content) {
                    breakEnd = j;
                    breakNext = j + 1;
                }
                x += advance;
                continue;
            }
            if (content && CanBreakBetween(items_[j - 1].cp, it.cp)) {
                breakEnd = j;
                breakNext = j;
            }
            if (wrap && content && x + advance > limit) {
                if (breakEnd != kNone) {
                    end = breakEnd;
                    next = breakNext;
                } else {
                    // One word wider than the line: break it between letters, keeping marks
                    // with the letter they sit on.
                    end = j;
                    while (end > start + 1 && IsCombiningMark(items_[end].cp)) --end;
                    next = end;
                }
                break;
            }
            x += advance;
            content = true;
        }

        Line line{start, end, 0};
        float width = 0;
        for (std::size_t j = start; j < end; ++j) {
            width += items_[j].advance + (j > start ? items_[j].kern : 0);
            if (items_[j].kind == CharKind::Glyph) line.width = width;
        }
        lines_.push_back(line);
        if (next >= n) {
            // A text ending in a newline has an empty last line, as the cursor of a text field shows.
            if (newline) lines_.push_back({n, n, 0});
            return;
        }
        start = next;
    }
}

bool TextLayout::Prepare(std::string_view text, const TextStyle& style, float wrapWidth, Metrics& metrics) {
    items_.clear();
    lines_.clear();
    if (!std::isfinite(style.fontSize) || style.fontSize <= 0) {
        Log::Error("text: font size " + std::to_string(style.fontSize) +
                   " is not a positive number; nothing drawn");
        return false;
    }
    const int primary = fonts_.PrimaryFont(style.role);
    if (primary < 0) return false;  // the font set has said so already

    const FontVerticalMetrics vm = fonts_.VerticalMetrics(primary, style.fontSize);
    metrics.ascent = vm.ascent;
    metrics.descent = vm.descent;
    metrics.lineHeight = vm.LineHeight() * std::max(0.0f, Finite(style.lineSpacing, 1));
    ToGlyphs(text, style, style.fontSize);
    BreakLines(Finite(wrapWidth, 0));
    return true;
}

glm::vec2 TextLayout::BlockSize(const Metrics& metrics) const {
    if (lines_.empty()) return {0, 0};
    float width = 0;
    for (const Line& line : lines_) width = std::max(width, line.width);
    const float height = float(lines_.size() - 1) * metrics.lineHeight + (metrics.ascent - metrics.descent);
    return {width, height};
}

void TextLayout::Place(const TextStyle& style, glm::vec2 rectSize, const Metrics& metrics,
                       TextLayoutResult& out) {
    const int rasterSize = std::clamp(int(std::lround(style.fontSize)), 1, kMaxRasterSize);
    const float scale = style.fontSize / float(rasterSize);
    const glm::vec2 block = BlockSize(metrics);
    out.size = block;
    out.lineCount = int(lines_.size());

    const float rectW = Finite(rectSize.x, 0), rectH = Finite(rectSize.y, 0);
    float top = 0;
    if (style.alignV == TextAlignV::Middle) top = (rectH - block.y) * 0.5f;
    if (style.alignV == TextAlignV::Bottom) top = rectH - block.y;
    const auto snap = [&](float v) { return style.snapToPixels ? std::round(v) : v; };

    // A glyph added here can fill the atlas and clear it, which makes the quads made so far
    // point at nothing; the second pass then finds the atlas holding this text alone.
    for (int pass = 0; pass < 2; ++pass) {
        const std::uint32_t generation = atlas_.Generation();
        out.quads.clear();
        for (std::size_t li = 0; li < lines_.size(); ++li) {
            const Line& line = lines_[li];
            const float baseline = snap(top + metrics.ascent + float(li) * metrics.lineHeight);
            float x = 0;
            if (style.alignH == TextAlignH::Center) x = (rectW - line.width) * 0.5f;
            if (style.alignH == TextAlignH::Right) x = rectW - line.width;
            for (std::size_t j = line.begin; j < line.end; ++j) {
                const Item& it = items_[j];
                if (j > line.begin) x += it.kern;
                if (it.kind == CharKind::Glyph && it.glyph.font >= 0) {
                    const AtlasGlyph g = atlas_.Get({it.glyph.font, it.glyph.glyph, rasterSize});
                    if (g.width > 0) {
                        GlyphQuad q;
                        q.x0 = snap(x + float(g.offsetX) * scale);
                        q.y0 = baseline + float(g.offsetY) * scale;
                        q.x1 = q.x0 + float(g.width) * scale;
                        q.y1 = q.y0 + float(g.height) * scale;
                        q.u0 = g.u0;
                        q.v0 = g.v0;
                        q.u1 = g.u1;
                        q.v1 = g.v1;
                        out.quads.push_back(q);
                    }
                }
                x += it.advance;
            }
        }
        if (atlas_.Generation() == generation) break;
        if (pass == 1) Log::Error("text: one text needs more glyphs than the atlas holds; some show wrong");
    }
    out.atlasGeneration = atlas_.Generation();
}

TextLayoutResult TextLayout::Layout(std::string_view text, const TextStyle& style, glm::vec2 rectSize) {
    TextLayoutResult out;
    out.atlasGeneration = atlas_.Generation();
    Metrics metrics;
    if (!Prepare(text, style, style.wrap ? rectSize.x : 0, metrics)) return out;
    Place(style, rectSize, metrics, out);
    return out;
}

glm::vec2 TextLayout::Measure(std::string_view text, const TextStyle& style, float wrapWidth) {
    Metrics metrics;
    if (!Prepare(text, style, style.wrap ? wrapWidth : 0, metrics)) return {0, 0};
    return BlockSize(metrics);
}

float TextLayout::FitFontSize(std::string_view text, const TextStyle& style, glm::vec2 rectSize,
                              float minSize, float maxSize) {
    const auto fits = [&](int size) {
        TextStyle sized = style;
        sized.fontSize = float(size);
        const glm::vec2 measured = Measure(text, sized, rectSize.x);
        return measured.x <= rectSize.x + kFitSlack && measured.y <= rectSize.y + kFitSlack;
    };
    int low = int(std::ceil(Finite(minSize, 1))), high = int(std::floor(Finite(maxSize, 1)));
    low = std::max(low, 1);
    if (high < low || !fits(low)) return std::max(Finite(minSize, 1), 1.0f);
    // A larger size is never smaller on screen, so the sizes that fit are one run from low up.
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (fits(mid))
            low = mid;
        else
            high = mid - 1;
    }
    return float(low);
}

}  // namespace mower
