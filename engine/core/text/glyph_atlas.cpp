// Glyph atlas with a shelf packer. Shelves suit glyphs well: at one pixel size their heights
// vary little, so a row of them wastes little, and packing is a short scan with no search tree.
#include "engine/core/text/glyph_atlas.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/core/text/font_set.h"
#include "platform/log.h"

namespace mower {

namespace {

constexpr int kMinSide = 16;

}  // namespace

GlyphAtlas::GlyphAtlas(const FontSet& fonts, int width, int height)
    : fonts_(fonts), width_(std::max(width, kMinSide)), height_(std::max(height, kMinSide)) {
    pixels_.assign(std::size_t(width_) * std::size_t(height_), 0);
    dirty_ = {0, 0, width_, height_};
}

void GlyphAtlas::Reset() {
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
    shelves_.clear();
    nextShelfY_ = kPadding;
    glyphs_.clear();
    ++generation_;
    dirty_ = {0, 0, width_, height_};
}

float GlyphAtlas::Fill() const {
    return float(nextShelfY_ - kPadding) / float(height_ - kPadding);
}

void GlyphAtlas::MarkDirty(const AtlasRect& r) {
    if (dirty_.Empty()) {
        dirty_ = r;
        return;
    }
    const int x0 = std::min(dirty_.x, r.x), y0 = std::min(dirty_.y, r.y);
    const int x1 = std::max(dirty_.x + dirty_.width, r.x + r.width);
    const int y1 = std::max(dirty_.y + dirty_.height, r.y + r.height);
    dirty_ = {x0, y0, x1 - x0, y1 - y0};
}

bool GlyphAtlas::Pack(int width, int height, int& x, int& y) {
    // Each slot carries the gap on its right and bottom; the first row and column start one
    // gap in, so every glyph has clear texels on all four sides.
    const int slotW = width + kPadding, slotH = height + kPadding;

    int best = -1, bestWaste = INT_MAX;
    for (int i = 0; i < int(shelves_.size()); ++i) {
        const Shelf& s = shelves_[i];
        if (s.height >= slotH && s.nextX + slotW <= width_ && s.height - slotH < bestWaste) {
            best = i;
            bestWaste = s.height - slotH;
        }
    }
    const bool roomForShelf = nextShelfY_ + slotH <= height_;
    // A small glyph in a much taller shelf wastes the difference for the whole shelf width;
    // start a shelf of its own while there is room for one.
    if (best >= 0 && (bestWaste * 3 <= shelves_[best].height || !roomForShelf)) {
        Shelf& s = shelves_[best];
        x = s.nextX;
        y = s.y;
        s.nextX += slotW;
        return true;
    }
    if (!roomForShelf) return false;
    shelves_.push_back({nextShelfY_, slotH, kPadding + slotW});
    x = kPadding;
    y = nextShelfY_;
    nextShelfY_ += slotH;
    return true;
}

AtlasGlyph GlyphAtlas::Get(const GlyphKey& key) {
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    const GlyphBox box = fonts_.BitmapBox(key.font, key.glyph, float(key.pixelSize));
    AtlasGlyph entry;
    entry.offsetX = box.x0;
    entry.offsetY = box.y0;
    const int w = box.Width(), h = box.Height();
    if (w > 0 && h > 0) {
        int x = 0, y = 0;
        const bool fitsEmptyAtlas = w + 2 * kPadding <= width_ && h + 2 * kPadding <= height_;
        if (!fitsEmptyAtlas) {
            Log::Error("text: a glyph of " + std::to_string(w) + "x" + std::to_string(h) +
                       " px is larger than the glyph atlas; drawn blank");
            glyphs_.emplace(key, entry);
            return entry;
        }
        if (!Pack(w, h, x, y)) {
            // Full: start over rather than evict piecemeal. Texts on screen re-lay themselves
            // out when they see the new generation, which refills the atlas with what is shown.
            Log::Info("text: glyph atlas full (" + std::to_string(glyphs_.size()) + " glyphs); rebuilding");
            Reset();
            Pack(w, h, x, y);  // cannot fail on an empty atlas
        }
        std::uint8_t* dst = pixels_.data() + std::size_t(y) * std::size_t(width_) + std::size_t(x);
        if (fonts_.Rasterize(key.font, key.glyph, float(key.pixelSize), dst, w, h, width_)) {
            entry.x = x;
            entry.y = y;
            entry.width = w;
            entry.height = h;
            entry.u0 = float(x) / float(width_);
            entry.v0 = float(y) / float(height_);
            entry.u1 = float(x + w) / float(width_);
            entry.v1 = float(y + h) / float(height_);
            MarkDirty({x, y, w, h});
        }
    }
    glyphs_.emplace(key, entry);
    return entry;
}

}  // namespace mower
