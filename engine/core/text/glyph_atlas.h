// One single-channel texture holding every glyph drawn so far, filled on demand.
// Glyphs are keyed by (font, glyph, pixel size), rasterized with the font set and packed on
// shelves with a 1-texel gap, so linear filtering never bleeds a neighbour in.
// The renderer's side of the contract: while Dirty(), upload DirtyRect() of Pixels() (row 0 is
// the top row and v = 0) and call ClearDirty(). When a glyph no longer fits, the atlas is
// cleared and refilled from that glyph on, and Generation() goes up: every quad made from an
// older generation points at texels that are gone and its text must be laid out again.
// Limits: nothing is ever evicted one by one; a glyph larger than the whole atlas is drawn as
// blank (with a log line).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace mower {

class FontSet;

struct GlyphKey {
    int font = 0;
    std::uint32_t glyph = 0;
    int pixelSize = 0;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const {
        // 64-bit arithmetic on every target: size_t is 32 bits in the web build.
        const std::uint64_t mixed = (std::uint64_t(k.glyph) * 0x9E3779B97F4A7C15ull) ^
                                    (std::uint64_t(std::uint32_t(k.font)) << 40) ^
                                    std::uint64_t(std::uint32_t(k.pixelSize));
        return std::size_t(mixed ^ (mixed >> 32));
    }
};

struct AtlasGlyph {
    // Where the bitmap sits, in texels; width and height are 0 for blank glyphs (spaces).
    int x = 0, y = 0, width = 0, height = 0;
    // The bitmap's top-left relative to the pen on the baseline, in pixels (y down).
    int offsetX = 0, offsetY = 0;
    // The same place as texture coordinates, 0..1.
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

struct AtlasRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};

class GlyphAtlas {
public:
    static constexpr int kPadding = 1;

    // The font set must outlive the atlas. Sizes below 16 texels are raised to 16.
    explicit GlyphAtlas(const FontSet& fonts, int width = 2048, int height = 2048);

    // The glyph's place, rasterizing and packing it on first use. This may clear the atlas to
    // make room (see Generation()), which makes every entry fetched before it stale.
    AtlasGlyph Get(const GlyphKey& key);
    // Whether the glyph is already in the atlas (no rasterizing).
    bool Contains(const GlyphKey& key) const { return glyphs_.count(key) != 0; }

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Width() * Height() coverage bytes, row by row from the top.
    const std::uint8_t* Pixels() const { return pixels_.data(); }

    // Bumped each time the atlas is cleared; quads carry the generation they were made in.
    std::uint32_t Generation() const { return generation_; }
    // Texels changed since the last ClearDirty(); the whole atlas at first and after a clear.
    bool Dirty() const { return !dirty_.Empty(); }
    AtlasRect DirtyRect() const { return dirty_; }
    void ClearDirty() { dirty_ = {}; }

    // Glyphs packed in this generation (blank ones included).
    int GlyphCount() const { return int(glyphs_.size()); }
    // Fraction of the atlas height that shelves have claimed, 0..1.
    float Fill() const;

    // Empties the atlas and bumps the generation, e.g. after the font set was reloaded.
    void Reset();

private:
    struct Shelf {
        int y = 0, height = 0, nextX = 0;
    };

    bool Pack(int width, int height, int& x, int& y);
    void MarkDirty(const AtlasRect& r);

    const FontSet& fonts_;
    int width_, height_;
    std::vector<std::uint8_t> pixels_;
    std::vector<Shelf> shelves_;
    int nextShelfY_ = kPadding;
    std::unordered_map<GlyphKey, AtlasGlyph, GlyphKeyHash> glyphs_;
    std::uint32_t generation_ = 0;
    AtlasRect dirty_;
};

}  // namespace mower
