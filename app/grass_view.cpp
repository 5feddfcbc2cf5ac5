// The autopilot's picture of the grass. See app/grass_view.h.
#include "app/grass_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "engine/core/world.h"
#include "field/RegionGenerator.h"
#include "platform/gameobject.h"

namespace mower {

namespace {
// Flattens a world position to the ground plane, so in every vec2 here y holds the world Z.
glm::vec2 XZ(const glm::vec3& v) {
    return {v.x, v.z};
}
}  // namespace

// Works in three passes: gather the live regions and their bounding box, lay the bucket grid over
// that box and sort each region's cells into it, then index which regions feed each bucket. No
// grass level is looked at here, so the fractions stay at -1 until the first Read.
bool GrassView::Survey() {
    regions_.clear();
    bool any = false;
    for (GameObject* go : World::Get().AllObjects()) {
        if (go->PendingDestroy() || !go->activeInHierarchy()) continue;
        RegionGenerator* generator = go->GetComponent<RegionGenerator>();
        if (!generator || generator->width <= 0 || generator->height <= 0) continue;
        Region r;
        r.generator = generator;
        r.scale = generator->scale;
        r.base = XZ(go->transform().position()) - XZ(generator->GetOffset());
        // The last cell's position, not one past it: a region n cells wide spans n - 1 steps, and
        // a single cell has far equal to base.
        const glm::vec2 far = r.base + r.scale * glm::vec2(generator->width - 1, generator->height - 1);
        r.middle = (r.base + far) * 0.5f;
        r.column.resize(static_cast<std::size_t>(generator->width));
        r.row.resize(static_cast<std::size_t>(generator->height));
        // The first region sets the box outright, because min_ and max_ may still hold an earlier
        // survey's field.
        min_ = any ? glm::min(min_, r.base) : r.base;
        max_ = any ? glm::max(max_, far) : far;
        any = true;
        regions_.push_back(std::move(r));
    }
    if (!any) {
        // Emptying buckets_ is what makes empty() true, which in turn makes Read and TallAt return
        // early.
        w_ = h_ = 0;
        buckets_.clear();
        return false;
    }
    // A field 10 units wide gets 8 buckets and one of 10.5 gets 9; the floor of 1 covers a field a
    // single cell wide, whose extent is 0.
    w_ = std::max(1, static_cast<int>(std::ceil((max_.x - min_.x) / kBucket)));
    h_ = std::max(1, static_cast<int>(std::ceil((max_.y - min_.y) / kBucket)));
    const auto n = static_cast<std::size_t>(w_ * h_);
    buckets_.assign(n, 0);
    count_.assign(n, 0);
    sum_.assign(n, glm::vec2(0.0f));
    tall_.assign(n, -1.0f);
    centroid_.assign(n, glm::vec2(0.0f));
    patch_.assign(n, 0.0f);
    // One extra row and column, left at zero, let the rectangle sums in Finish touch the field's
    // edge without a special case.
    integral_.assign(static_cast<std::size_t>((w_ + 1) * (h_ + 1)), 0.0f);

    // The clamp matters on the far edge: in a field 10 units wide the last cell divides to bucket
    // 8, which has to land in bucket 7.
    auto bucketX = [&](float x) { return std::clamp(static_cast<int>((x - min_.x) / kBucket), 0, w_ - 1); };
    auto bucketY = [&](float y) { return std::clamp(static_cast<int>((y - min_.y) / kBucket), 0, h_ - 1); };
    for (Region& r : regions_) {
        // Which bucket each column and row of cells falls in, worked out once.
        const auto cols = static_cast<int>(r.column.size()), rows = static_cast<int>(r.row.size());
        r.bx0 = bucketX(r.base.x);
        r.by0 = bucketY(r.base.y);
        r.bw = bucketX(r.base.x + r.scale * (cols - 1)) - r.bx0 + 1;
        r.bh = bucketY(r.base.y + r.scale * (rows - 1)) - r.by0 + 1;
        for (int x = 0; x < cols; ++x)
            r.column[static_cast<std::size_t>(x)] = bucketX(r.base.x + r.scale * x) - r.bx0;
        // Rows are stored already multiplied by bw, so row + column is the local bucket index.
        // With bw 4, local row 2 and column 3 give 8 + 3 = 11, and 11 / 4 and 11 % 4 give them
        // back.
        for (int y = 0; y < rows; ++y)
            r.row[static_cast<std::size_t>(y)] = (bucketY(r.base.y + r.scale * y) - r.by0) * r.bw;
        r.count.assign(static_cast<std::size_t>(r.bw * r.bh), 0);
        r.sum.assign(r.count.size(), glm::vec2(0.0f));
        r.changed.assign(r.count.size(), 0);
        for (int column : r.column)
            for (int row : r.row) {
                const int local = row + column;
                ++buckets_[static_cast<std::size_t>((r.by0 + local / r.bw) * w_ + r.bx0 + local % r.bw)];
            }
        // The cells of a bucket column (row) are a run: bucket numbers only grow along the region.
        r.columnStart.assign(static_cast<std::size_t>(r.bw + 1), cols);
        // Walking backwards leaves the lowest cell column as the last one written for each bucket
        // column.
        for (int x = cols - 1; x >= 0; --x)
            r.columnStart[static_cast<std::size_t>(r.column[static_cast<std::size_t>(x)])] = x;
        // When cells lie further apart than a bucket is wide, some bucket columns hold none.
        // Taking the next start gives those an empty run: two cell columns in buckets 0 and 2 turn
        // the starts 0, 2, 1, 2 into 0, 1, 1, 2.
        for (int c = r.bw - 1; c >= 0; --c)
            r.columnStart[static_cast<std::size_t>(c)] = std::min(
                r.columnStart[static_cast<std::size_t>(c)], r.columnStart[static_cast<std::size_t>(c + 1)]);
        r.rowStart.assign(static_cast<std::size_t>(r.bh + 1), rows);
        for (int y = rows - 1; y >= 0; --y)
            r.rowStart[static_cast<std::size_t>(r.row[static_cast<std::size_t>(y)] / r.bw)] = y;
        for (int c = r.bh - 1; c >= 0; --c)
            r.rowStart[static_cast<std::size_t>(c)] = std::min(r.rowStart[static_cast<std::size_t>(c)],
                                                               r.rowStart[static_cast<std::size_t>(c + 1)]);
        r.seen = Region::Seen::Never;
        r.levels.clear();
    }
    // Each bucket's sources in region order, the order the picture adds them in.
    sourceStart_.assign(n + 1, 0);
    for (const Region& r : regions_)
        for (int ly = 0; ly < r.bh; ++ly)
            for (int lx = 0; lx < r.bw; ++lx)
                ++sourceStart_[static_cast<std::size_t>((r.by0 + ly) * w_ + r.bx0 + lx) + 1];
    for (std::size_t b = 0; b < n; ++b) sourceStart_[b + 1] += sourceStart_[b];
    sources_.resize(static_cast<std::size_t>(sourceStart_[n]));
    // A separate write position for each bucket, so sourceStart_ itself stays intact for Finish.
    std::vector<int> fill(sourceStart_.begin(), sourceStart_.end() - 1);
    for (std::size_t i = 0; i < regions_.size(); ++i) {
        const Region& r = regions_[i];
        for (int ly = 0; ly < r.bh; ++ly)
            for (int lx = 0; lx < r.bw; ++lx) {
                const auto b = static_cast<std::size_t>((r.by0 + ly) * w_ + r.bx0 + lx);
                sources_[static_cast<std::size_t>(fill[b]++)] = {static_cast<int>(i), ly * r.bw + lx};
            }
    }
    dirty_.assign(n, 0);
    dirtyList_.clear();
    wholePicture_ = true;
    readAll_ = true;
    turn_ = 0;
    return true;
}

// Regions may share a bucket, so the flag keeps it from entering the list twice; Finish clears
// both flag and list.
void GrassView::MarkChanged(const Region& r, int local) {
    const auto b = static_cast<std::size_t>((r.by0 + local / r.bw) * w_ + r.bx0 + local % r.bw);
    if (dirty_[b]) return;
    dirty_[b] = 1;
    dirtyList_.push_back(static_cast<int>(b));
}

// One local bucket counted afresh, its cells in the order a scan of the whole region meets them
// (column by column), so its sum is the same float a whole scan would make. No map: all uncut.
void GrassView::CountBucket(Region& r, const float* map, int local) {
    const int lx = local % r.bw, ly = local / r.bw;
    const auto rows = r.row.size();
    const int y0 = r.rowStart[static_cast<std::size_t>(ly)],
              y1 = r.rowStart[static_cast<std::size_t>(ly + 1)];
    int count = 0;
    glm::vec2 sum(0.0f);
    for (int x = r.columnStart[static_cast<std::size_t>(lx)];
         x < r.columnStart[static_cast<std::size_t>(lx + 1)]; ++x) {
        // The map is stored column by column, so cell (x, y) sits at x * rows + y.
        const float* levels = map ? map + static_cast<std::size_t>(x) * rows : nullptr;
        const float wx = r.base.x + r.scale * static_cast<float>(x);
        for (int y = y0; y < y1; ++y) {
            if (levels && levels[y] <= kTallGrass) continue;
            ++count;
            sum += glm::vec2(wx, r.base.y + r.scale * static_cast<float>(y));
        }
    }
    r.count[static_cast<std::size_t>(local)] = count;
    r.sum[static_cast<std::size_t>(local)] = sum;
    MarkChanged(r, local);
}

void GrassView::RecountAll(Region& r, const float* map) {
    for (int local = 0; local < r.bw * r.bh; ++local) CountBucket(r, map, local);
}

// The seen state records what the kept counts were made from. Each change of state forces one full
// count; after that a Gone or Full region costs nothing more, and a Mapped one is compared with
// its copy.
void GrassView::ReadRegion(Region& r) {
    RegionGenerator* generator = r.generator.Get();
    if (!generator) {  // gone: it no longer counts
        if (r.seen == Region::Seen::Gone) return;
        r.seen = Region::Seen::Gone;
        std::fill(r.count.begin(), r.count.end(), 0);
        std::fill(r.sum.begin(), r.sum.end(), glm::vec2(0.0f));
        for (int local = 0; local < r.bw * r.bh; ++local) MarkChanged(r, local);
        return;
    }
    const std::span<const float> map = generator->map();
    const std::size_t rows = r.row.size(), cells = r.column.size() * rows;
    // Until its map exists a region is as full as it was laid.
    if (!generator->HasMap() || map.size() < cells) {
        if (r.seen == Region::Seen::Full) return;
        r.seen = Region::Seen::Full;
        RecountAll(r, nullptr);
        return;
    }
    if (r.seen != Region::Seen::Mapped) {
        r.seen = Region::Seen::Mapped;
        // The copy must be taken together with the full count, since later reads count only the
        // differences from it.
        r.levels.assign(map.begin(), map.begin() + static_cast<std::ptrdiff_t>(cells));
        RecountAll(r, map.data());
        return;
    }
    // Only a cell that crossed the uncut line changes a count; a column with no change is passed
    // over with one compare.
    // (Compared as bytes: a -0 or a NaN that only looks changed is sorted out cell by cell.)
    if (std::memcmp(map.data(), r.levels.data(), cells * sizeof(float)) == 0) return;
    bool any = false;
    for (std::size_t x = 0; x < r.column.size(); ++x) {
        const float* now = map.data() + x * rows;
        float* was = r.levels.data() + x * rows;
        if (std::memcmp(now, was, rows * sizeof(float)) == 0) continue;
        const int column = r.column[x];
        for (std::size_t y = 0; y < rows; ++y) {
            // A level going from 1.0 to 0.95 stays uncut and triggers no recount; one going from
            // 0.95 to 0.4 crosses the line and does.
            if ((now[y] <= kTallGrass) != (was[y] <= kTallGrass)) {
                r.changed[static_cast<std::size_t>(r.row[y] + column)] = 1;
                any = true;
            }
            // Copied even when the line was not crossed, or the same column would show up as
            // different on every later read.
            was[y] = now[y];
        }
    }
    if (!any) return;
    for (int local = 0; local < r.bw * r.bh; ++local) {
        if (!r.changed[static_cast<std::size_t>(local)]) continue;
        // Cleared as it is used, so the flags are all zero again before the next comparison.
        r.changed[static_cast<std::size_t>(local)] = 0;
        CountBucket(r, map.data(), local);
    }
}

// With ten regions, turn 1 reads regions 1, 5 and 9 plus those near the mower. Finish runs once
// after all of them, so a bucket shared by several regions is added up once per read.
void GrassView::Read(const glm::vec2& me) {
    if (empty()) return;
    for (std::size_t i = 0; i < regions_.size(); ++i) {
        Region& r = regions_[i];
        if (readAll_ || glm::distance(me, r.middle) < kNear || static_cast<int>(i % kTurns) == turn_)
            ReadRegion(r);
    }
    turn_ = (turn_ + 1) % kTurns;
    readAll_ = false;
    Finish();
}

// Forgetting the state sends each region through a full count when it is next read. Regions out of
// turn keep their old counts until then, as readAll_ is not set.
void GrassView::Recount() {
    for (Region& r : regions_) r.seen = Region::Seen::Never;
    wholePicture_ = true;
}

// Goes in a fixed order, each step using the one before: totals of the changed buckets, then the
// summed-area table, then the patches.
void GrassView::Finish() {
    if (dirtyList_.empty() && !wholePicture_) return;  // nothing read changed: the same picture
    int minX = w_, minY = h_;
    if (wholePicture_) minX = minY = 0;
    for (int b : dirtyList_) {
        const auto ub = static_cast<std::size_t>(b);
        dirty_[ub] = 0;
        minX = std::min(minX, b % w_);
        minY = std::min(minY, b / w_);
        int count = 0;
        glm::vec2 sum(0.0f);
        // The total is added up again from every source rather than adjusted by the difference, so
        // rounding errors cannot build up over many reads.
        for (int s = sourceStart_[ub]; s < sourceStart_[ub + 1]; ++s) {
            const auto [region, local] = sources_[static_cast<std::size_t>(s)];
            const Region& r = regions_[static_cast<std::size_t>(region)];
            count += r.count[static_cast<std::size_t>(local)];
            sum += r.sum[static_cast<std::size_t>(local)];
        }
        count_[ub] = count;
        sum_[ub] = sum;
        // 5 uncut cells out of 20 give 0.25.
        tall_[ub] = buckets_[ub] > 0 ? static_cast<float>(count) / static_cast<float>(buckets_[ub]) : -1.0f;
        centroid_[ub] = count > 0 ? sum / static_cast<float>(count) : glm::vec2(0.0f);
    }
    dirtyList_.clear();
    wholePicture_ = false;
    // The summed-area table and the patches change only from the first changed bucket on (the
    // table's entries above and left of it add up the same values in the same order).
    const auto stride = static_cast<std::size_t>(w_ + 1);
    // Each entry builds on its upper and left neighbours, so rows and columns must go upwards. A
    // changed bucket affects every entry below and to the right of it, hence no upper bound short
    // of the grid's end.
    for (int y = minY; y < h_; ++y)
        for (int x = minX; x < w_; ++x) {
            const auto b = static_cast<std::size_t>(y * w_ + x);
            const auto ix = static_cast<std::size_t>(x), iy = static_cast<std::size_t>(y);
            integral_[(iy + 1) * stride + ix + 1] =
                std::max(tall_[b], 0.0f) + integral_[iy * stride + ix + 1] +
                integral_[(iy + 1) * stride + ix] - integral_[iy * stride + ix];
        }
    // A patch reaches kPatch buckets past its centre, so patches that far before the first changed
    // bucket change too: with minX 7 they start at 5.
    for (int y = std::max(minY - kPatch, 0); y < h_; ++y)
        for (int x = std::max(minX - kPatch, 0); x < w_; ++x) {
            const auto x0 = static_cast<std::size_t>(std::max(x - kPatch, 0));
            const auto x1 = static_cast<std::size_t>(std::min(x + kPatch, w_ - 1)) + 1;
            const auto y0 = static_cast<std::size_t>(std::max(y - kPatch, 0));
            const auto y1 = static_cast<std::size_t>(std::min(y + kPatch, h_ - 1)) + 1;
            const float sum = integral_[y1 * stride + x1] - integral_[y0 * stride + x1] -
                              integral_[y1 * stride + x0] + integral_[y0 * stride + x0];
            // Divides by the buckets really inside the grid, normally 25 but 9 in a corner, so a
            // patch at the edge is not marked down. Bare buckets do count in the divisor.
            patch_[static_cast<std::size_t>(y * w_ + x)] = sum / static_cast<float>((x1 - x0) * (y1 - y0));
        }
}

float GrassView::TallAt(const glm::vec2& p) const {
    if (empty() || p.x < min_.x || p.y < min_.y || p.x > max_.x || p.y > max_.y) return 0.0f;
    // Only the upper end needs limiting, since points below min_ have already returned; a point
    // exactly on the far edge falls in the last bucket.
    const int bx = std::min(static_cast<int>((p.x - min_.x) / kBucket), w_ - 1);
    const int by = std::min(static_cast<int>((p.y - min_.y) / kBucket), h_ - 1);
    return std::max(tall_[static_cast<std::size_t>(by * w_ + bx)], 0.0f);
}

}  // namespace mower
