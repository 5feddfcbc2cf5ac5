// Text layout: decode, split paragraphs, resolve bidi levels, pick fonts, shape runs, break
// lines on the logical text, reorder each line for display, then place glyphs on the atlas.
// Everything before placing is cached per text and style, so a redrawn label costs only the
// placing; measuring stops before it, so "best fit" searches cost no rasterizing.
#include "engine/core/text/text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/text/bidi.h"
#include "engine/core/text/glyph_atlas.h"
#include "engine/core/text/upper_case.h"
#include "engine/core/text/utf8.h"
#include "platform/log.h"

namespace mower {

namespace {

constexpr std::size_t kNone = std::size_t(-1);
// Slack for float sums, so a line that fits exactly is not wrapped by rounding.
constexpr float kFitSlack = 0.01f;

float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

bool IsSpace(CharKind kind) {
    return kind == CharKind::BreakSpace || kind == CharKind::ZeroWidthBreak;
}

// Characters that only steer shaping or order and leave no glyph (HarfBuzz drops them).
bool IsIgnorable(char32_t cp) {
    return cp == 0x200B || cp == 0x200C || cp == 0x200D || cp == 0x200E || cp == 0x200F || cp == 0x00AD ||
           cp == 0x2060 || cp == 0xFEFF || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) ||
           (cp >= 0xFE00 && cp <= 0xFE0F);
}

// Thai and Lao vowels written before their consonant belong with the letter after them.
bool IsLeadingVowel(char32_t cp) {
    return (cp >= 0x0E40 && cp <= 0x0E44) || (cp >= 0x0EC0 && cp <= 0x0EC4);
}

// A rich-text tag starting at text[pos]: its length in bytes, 0 when there is none. `bold`
// moves with <b> and </b>.
std::size_t RichTag(std::string_view text, std::size_t pos, int& bold) {
    const std::string_view rest = text.substr(pos);
    if (rest.size() < 3 || rest[0] != '<') return 0;
    for (std::string_view tag : {"<b>", "<B>"})
        if (rest.starts_with(tag)) return ++bold, tag.size();
    for (std::string_view tag : {"</b>", "</B>"})
        if (rest.starts_with(tag)) return bold = std::max(0, bold - 1), tag.size();
    for (std::string_view tag : {"<i>", "</i>", "<I>", "</I>", "</color>", "</size>"})
        if (rest.starts_with(tag)) return tag.size();
    for (std::string_view open : {"<color=", "<size="}) {
        if (!rest.starts_with(open)) continue;
        const std::size_t close = rest.find('>');
        // A value such as #ffcc00ff or 48: short, no spaces, no other tag inside.
        if (close == std::string_view::npos || close > open.size() + 12) return 0;
        const std::string_view value = rest.substr(open.size(), close - open.size());
        if (value.empty() || value.find_first_of(" <\n") != std::string_view::npos) return 0;
        return close + 1;
    }
    return 0;
}

void PutBytes(std::string& key, const void* p, std::size_t n) {
    key.append(static_cast<const char*>(p), n);
}

}  // namespace

TextLayout::TextLayout(const FontSet& fonts, GlyphAtlas& atlas)
    : fonts_(fonts), atlas_(atlas), shaper_(fonts) {}

void TextLayout::SetCaching(bool on) {
    caching_ = on;
    shaper_.SetCaching(on);
    if (!on) cache_.clear();
}

const ShapedText& TextLayout::Shape(std::string_view text, const TextStyle& style, float wrapWidth) {
    return ShapeEntry(text, style, wrapWidth);
}

ShapedText& TextLayout::ShapeEntry(std::string_view text, const TextStyle& style, float wrapWidth) {
    wrapWidth = style.wrap ? Finite(wrapWidth, 0) : 0;
    if (!caching_) {
        ShapeInto(text, style, wrapWidth, uncached_);
        return uncached_;
    }
    key_.clear();
    PutBytes(key_, &style.role, sizeof style.role);
    PutBytes(key_, &style.fontSize, sizeof style.fontSize);
    PutBytes(key_, &style.lineSpacing, sizeof style.lineSpacing);
    PutBytes(key_, &wrapWidth, sizeof wrapWidth);
    key_ += char((style.upperCase ? 1 : 0) | (style.kerning ? 2 : 0) | (style.richText ? 4 : 0));
    key_ += style.language;
    key_ += '\0';
    key_ += text;
    if (auto it = cache_.find(key_); it != cache_.end()) return it->second;
    if (cache_.size() >= kMaxCachedTexts) cache_.clear();
    ShapedText& entry = cache_[key_];
    ShapeInto(text, style, wrapWidth, entry);
    return entry;
}

void TextLayout::ShapeInto(std::string_view text, const TextStyle& style, float wrapWidth, ShapedText& out) {
    out = ShapedText{};
    if (!std::isfinite(style.fontSize) || style.fontSize <= 0) {
        Log::Error("text: font size " + std::to_string(style.fontSize) +
                   " is not a positive number; nothing drawn");
        return;
    }
    const int primary = fonts_.PrimaryFont(style.role);
    if (primary < 0) return;  // the font set has said so already

    const FontVerticalMetrics vm = fonts_.VerticalMetrics(primary, style.fontSize);
    out.ascent = vm.ascent;
    out.descent = vm.descent;
    out.lineHeight = vm.LineHeight() * std::max(0.0f, Finite(style.lineSpacing, 1));
    out.ok = true;

    text_.clear();
    boldAll_.clear();
    std::size_t pos = 0;
    char32_t previous = 0;
    int bold = 0;
    while (pos < text.size()) {
        if (style.richText && text[pos] == '<') {
            if (const std::size_t tag = RichTag(text, pos, bold)) {
                pos += tag;
                continue;
            }
        }
        char32_t cp = DecodeUtf8At(text, pos);
        const bool lfAfterCr = cp == U'\n' && previous == U'\r';
        previous = cp;
        if (lfAfterCr) continue;  // CR LF is one line break, as files from Windows write it
        if (style.upperCase) cp = ToUpperCodePoint(cp);
        text_.push_back(cp);
        boldAll_.push_back(bold > 0);
    }
    if (text_.empty()) return;

    // Paragraphs end at newlines; bidi levels and line breaks never cross them.
    const std::u32string all = text_;  // ShapeParagraph reuses text_ as scratch
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= all.size(); ++i) {
        if (i < all.size() && ClassifyChar(all[i]) != CharKind::Newline) continue;
        ShapeParagraph(std::u32string_view(all).substr(begin, i - begin), begin, style, wrapWidth, out);
        begin = i + 1;
    }
    // A text ending in a newline has an empty last line, as the cursor of a text field shows;
    // the loop above made it already (the empty paragraph after the last newline).
}

void TextLayout::ShapeParagraph(std::u32string_view source, std::size_t offset, const TextStyle& style,
                                float wrapWidth, ShapedText& out) {
    const std::size_t n = source.size();
    if (n == 0) {
        out.lines.push_back({out.glyphs.size(), out.glyphs.size(), 0, false});
        return;
    }
    // What the shaper sees: tabs become spaces, controls become zero-width spaces (no glyph).
    text_.assign(source.begin(), source.end());
    for (char32_t& c : text_) {
        const CharKind kind = ClassifyChar(c);
        if (c == U'\t')
            c = U' ';
        else if (kind == CharKind::Invisible && !IsIgnorable(c))
            c = 0x200B;
    }
    const std::u32string_view para(text_);
    const int paraLevel = ResolveBidiLevels(para, levels_);

    // Scripts: neutral characters take the script before them (or, at the start, after them).
    scriptOf_.assign(n, 0);
    ScriptTag current = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const ScriptTag s = ScriptOf(para[i]);
        if (!IsNeutralScript(s)) current = s;
        scriptOf_[i] = IsNeutralScript(s) ? current : s;
    }
    for (std::size_t i = n; i-- > 0;) {
        if (scriptOf_[i] != 0)
            current = scriptOf_[i];
        else
            scriptOf_[i] = current;
    }

    // Fonts: marks, joiners and neutral characters stay in the font before them when it has
    // them, so an Arabic word keeps its space and its vowel marks in one run.
    fontOf_.assign(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t cp = para[i];
        if (i > 0) {
            const int before = fontOf_[i - 1];
            const bool sameWeight = boldAll_[offset + i] == boldAll_[offset + i - 1];
            if (IsIgnorable(cp) || (IsCombiningMark(cp) && fonts_.HasGlyph(before, cp)) ||
                (sameWeight && IsNeutralScript(ScriptOf(cp)) && fonts_.HasGlyph(before, cp))) {
                fontOf_[i] = before;
                continue;
            }
        }
        const FontRole role = boldAll_[offset + i] ? FontRole::Bold : style.role;
        fontOf_[i] = fonts_.FindGlyph(role, cp, style.language).font;
        if (fontOf_[i] < 0) fontOf_[i] = fonts_.PrimaryFont(role);
    }

    // Runs of one level, font and script, shaped whole for measuring.
    runs_.clear();
    for (std::size_t i = 0; i < n; ++i) {
        if (runs_.empty() || runs_.back().level != levels_[i] || runs_.back().font != fontOf_[i] ||
            runs_.back().script != scriptOf_[i])
            runs_.push_back({i, i + 1, fontOf_[i], levels_[i], scriptOf_[i]});
        else
            runs_.back().end = i + 1;
    }
    advanceOf_.assign(n, 0.0f);
    clusterStart_.assign(n + 1, false);
    clusterStart_[n] = true;
    for (const Run& run : runs_) {
        const float unit = fonts_.UnitScale(run.font, style.fontSize);
        const auto& glyphs = shaper_.Shape(para.substr(run.begin, run.end - run.begin), run.font,
                                           run.level % 2, run.script, style.language, style.kerning);
        for (const ShapedGlyph& g : glyphs) {
            const std::size_t c = run.begin + std::min<std::size_t>(g.cluster, run.end - run.begin - 1);
            advanceOf_[c] += float(g.advance) * unit;
            clusterStart_[c] = true;
        }
        clusterStart_[run.begin] = true;
    }

    FindLineBreaks(para, style.language, breaks_);

    // Greedy lines: at the last preferred break that fits, else the last allowed one, else
    // between clusters. Spaces may hang past the edge.
    const bool wrap = wrapWidth > 0;
    const float limit = wrapWidth + kFitSlack;
    std::size_t s = 0;
    while (s < n) {
        float x = 0;
        bool content = false;
        std::size_t preferred = kNone, allowed = kNone, end = n;
        for (std::size_t j = s; j < n; ++j) {
            if (j > s && breaks_[j] == LineBreak::Mandatory) {
                end = j;
                break;
            }
            if (j > s && content) {
                if (breaks_[j] == LineBreak::Preferred)
                    preferred = allowed = j;
                else if (breaks_[j] == LineBreak::Allowed)
                    allowed = j;
            }
            const CharKind kind = ClassifyChar(source[j]);
            const bool space = IsSpace(kind) || source[j] == U'\t';
            if (wrap && content && !space && x + advanceOf_[j] > limit) {
                std::size_t b = preferred != kNone ? preferred : allowed;
                if (b == kNone) {
                    // One word wider than the line: break between clusters, never inside one.
                    const auto splittable = [&](std::size_t at) {
                        return clusterStart_[at] && !IsLeadingVowel(para[at - 1]);
                    };
                    b = j;
                    while (b > s + 1 && !splittable(b)) --b;
                    if (b <= s || !splittable(b)) {
                        b = j + 1;
                        while (b < n && !splittable(b)) ++b;
                    }
                }
                end = b;
                break;
            }
            x += advanceOf_[j];
            if (!space && advanceOf_[j] > 0) content = true;
        }
        EmitLine(para, offset, s, end, paraLevel, style, out);
        s = end;
    }
}

void TextLayout::EmitLine(std::u32string_view para, std::size_t offset, std::size_t s, std::size_t e,
                          int paraLevel, const TextStyle& style, ShapedText& out) {
    ShapedLine line;
    line.begin = out.glyphs.size();
    line.rightToLeft = paraLevel % 2;
    // Trailing spaces neither show nor count (and by rule L1 they would sit at the paragraph's
    // level, at the line's far end).
    while (e > s && (IsSpace(ClassifyChar(para[e - 1])) || para[e - 1] == U' ' || IsIgnorable(para[e - 1])))
        --e;

    pieces_.clear();
    for (const Run& run : runs_) {
        const std::size_t b = std::max(run.begin, s), f = std::min(run.end, e);
        if (b < f) pieces_.push_back({b, f, run.font, run.level, run.script});
    }
    pieceLevels_.clear();
    for (const Run& p : pieces_) pieceLevels_.push_back(p.level);
    ReorderByLevels(pieceLevels_, order_);

    float x = 0;
    for (int index : order_) {
        const Run& piece = pieces_[std::size_t(index)];
        AppendShaped(para.substr(piece.begin, piece.end - piece.begin), offset + piece.begin, piece, style, x,
                     out);
    }
    line.end = out.glyphs.size();
    line.width = x;
    out.lines.push_back(line);
}

void TextLayout::AppendShaped(std::u32string_view piece, std::size_t clusterBase, const Run& run,
                              const TextStyle& style, float& x, ShapedText& out) {
    const float unit = fonts_.UnitScale(run.font, style.fontSize);
    const auto& glyphs =
        shaper_.Shape(piece, run.font, run.level % 2, run.script, style.language, style.kerning);
    for (const ShapedGlyph& g : glyphs) {
        PlacedGlyph p;
        p.font = run.font;
        p.glyph = g.glyph;
        p.cluster = std::uint32_t(clusterBase + g.cluster);
        p.x = x + float(g.offsetX) * unit;
        p.y = -float(g.offsetY) * unit;
        p.advance = float(g.advance) * unit;
        p.blank = g.cluster < piece.size() && IsSpace(ClassifyChar(piece[g.cluster]));
        out.glyphs.push_back(p);
        x += p.advance;
    }
}

glm::vec2 TextLayout::BlockSize(const ShapedText& shaped) const {
    if (shaped.lines.empty()) return {0, 0};
    float width = 0;
    for (const ShapedLine& line : shaped.lines) width = std::max(width, line.width);
    const float height =
        float(shaped.lines.size() - 1) * shaped.lineHeight + (shaped.ascent - shaped.descent);
    return {width, height};
}

void TextLayout::Place(ShapedText& shaped, const TextStyle& style, glm::vec2 rectSize,
                       TextLayoutResult& out) {
    const int rasterSize = std::clamp(int(std::lround(style.fontSize)), 1, kMaxRasterSize);
    const float scale = style.fontSize / float(rasterSize);
    const glm::vec2 block = BlockSize(shaped);
    out.size = block;
    out.lineCount = int(shaped.lines.size());

    const float rectW = Finite(rectSize.x, 0), rectH = Finite(rectSize.y, 0);
    float top = 0;
    if (style.alignV == TextAlignV::Middle) top = (rectH - block.y) * 0.5f;
    if (style.alignV == TextAlignV::Bottom) top = rectH - block.y;
    const auto snap = [&](float v) { return style.snapToPixels ? std::round(v) : v; };

    // A glyph added here can fill the atlas and clear it, which makes the quads made so far
    // point at nothing; the second pass then finds the atlas holding this text alone.
    out.quads.reserve(shaped.glyphs.size());
    for (int pass = 0; pass < 2; ++pass) {
        const std::uint32_t generation = atlas_.Generation();
        const bool known = shaped.atlasGeneration == generation && shaped.atlasSize == rasterSize &&
                           shaped.atlasPlaces.size() == shaped.glyphs.size();
        if (!known) shaped.atlasPlaces.assign(shaped.glyphs.size(), AtlasGlyph{});
        out.quads.clear();
        out.missingGlyphs = 0;
        for (std::size_t li = 0; li < shaped.lines.size(); ++li) {
            const ShapedLine& line = shaped.lines[li];
            const float baseline = snap(top + shaped.ascent + float(li) * shaped.lineHeight);
            TextAlignH align = style.alignH;
            if (line.rightToLeft && align != TextAlignH::Center)
                align = align == TextAlignH::Left ? TextAlignH::Right : TextAlignH::Left;
            float x = 0;
            if (align == TextAlignH::Center) x = (rectW - line.width) * 0.5f;
            if (align == TextAlignH::Right) x = rectW - line.width;
            for (std::size_t j = line.begin; j < line.end; ++j) {
                const PlacedGlyph& p = shaped.glyphs[j];
                if (p.font < 0 || p.blank) continue;
                if (p.glyph == 0) ++out.missingGlyphs;
                AtlasGlyph& place = shaped.atlasPlaces[j];
                if (!known) place = atlas_.Get({p.font, p.glyph, rasterSize});
                const AtlasGlyph& g = place;
                if (g.width <= 0) continue;
                GlyphQuad q;
                q.x0 = snap(x + p.x + float(g.offsetX) * scale);
                q.y0 = baseline + p.y + float(g.offsetY) * scale;
                if (style.snapToPixels) q.y0 = std::round(q.y0);
                q.x1 = q.x0 + float(g.width) * scale;
                q.y1 = q.y0 + float(g.height) * scale;
                q.u0 = g.u0;
                q.v0 = g.v0;
                q.u1 = g.u1;
                q.v1 = g.v1;
                out.quads.push_back(q);
            }
        }
        if (atlas_.Generation() == generation) {
            shaped.atlasGeneration = generation;
            shaped.atlasSize = rasterSize;
            break;
        }
        shaped.atlasGeneration = ~0u;
        if (pass == 1) Log::Error("text: one text needs more glyphs than the atlas holds; some show wrong");
    }
    out.atlasGeneration = atlas_.Generation();
}

TextLayoutResult TextLayout::Layout(std::string_view text, const TextStyle& style, glm::vec2 rectSize) {
    TextLayoutResult out;
    out.atlasGeneration = atlas_.Generation();
    ShapedText& shaped = ShapeEntry(text, style, rectSize.x);
    if (!shaped.ok) return out;
    Place(shaped, style, rectSize, out);
    return out;
}

glm::vec2 TextLayout::Measure(std::string_view text, const TextStyle& style, float wrapWidth) {
    const ShapedText& shaped = Shape(text, style, wrapWidth);
    return shaped.ok ? BlockSize(shaped) : glm::vec2{0, 0};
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
