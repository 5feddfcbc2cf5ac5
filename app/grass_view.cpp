// The autopilot's picture of the grass. See app/grass_view.h.
#include "app/grass_view.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/core/world.h"
#include "field/RegionGenerator.h"
#include "platform/gameobject.h"

namespace mower {

namespace {
glm::vec2 XZ(const glm::vec3& v) {
    return {v.x, v.z};
}
}  // namespace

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
        const glm::vec2 far = r.base + r.scale * glm::vec2(generator->width - 1, generator->height - 1);
        r.middle = (r.base + far) * 0.5f;
        r.column.resize(static_cast<std::size_t>(generator->width));
        r.row.resize(static_cast<std::size_t>(generator->height));
        min_ = any ? glm::min(min_, r.base) : r.base;
        max_ = any ? glm::max(max_, far) : far;
        any = true;
        regions_.push_back(std::move(r));
    }
    if (!any) {
        w_ = h_ = 0;
        buckets_.clear();
        return false;
    }
    w_ = std::max(1, static_cast<int>(std::ceil((max_.x - min_.x) / kBucket)));
    h_ = std::max(1, static_cast<int>(std::ceil((max_.y - min_.y) / kBucket)));
    const auto n = static_cast<std::size_t>(w_ * h_);
    buckets_.assign(n, 0);
    count_.assign(n, 0);
    sum_.assign(n, glm::vec2(0.0f));
    tall_.assign(n, -1.0f);
    centroid_.assign(n, glm::vec2(0.0f));
    patch_.assign(n, 0.0f);
    integral_.assign(static_cast<std::size_t>((w_ + 1) * (h_ + 1)), 0.0f);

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
        for (int y = 0; y < rows; ++y)
            r.row[static_cast<std::size_t>(y)] = (bucketY(r.base.y + r.scale * y) - r.by0) * r.bw;
        r.count.assign(static_cast<std::size_t>(r.bw * r.bh), 0);
        r.sum.assign(r.count.size(), glm::vec2(0.0f));
        for (int column : r.column)
            for (int row : r.row) {
                const int local = row + column;
                ++buckets_[static_cast<std::size_t>((r.by0 + local / r.bw) * w_ + r.bx0 + local % r.bw)];
            }
    }
    readAll_ = true;
    turn_ = 0;
    return true;
}

void GrassView::ReadRegion(Region& r) {
    std::fill(r.count.begin(), r.count.end(), 0);
    std::fill(r.sum.begin(), r.sum.end(), glm::vec2(0.0f));
    RegionGenerator* generator = r.generator.Get();
    if (!generator) return;  // gone: it no longer counts
    const std::span<const float> map = generator->map();
    const std::size_t rows = r.row.size();
    // Until its map exists a region is as full as it was laid.
    const bool full = !generator->HasMap() || map.size() < r.column.size() * rows;
    for (std::size_t x = 0; x < r.column.size(); ++x) {
        const float* levels = full ? nullptr : map.data() + x * rows;
        const float wx = r.base.x + r.scale * static_cast<float>(x);
        const int column = r.column[x];
        for (std::size_t y = 0; y < rows; ++y) {
            if (levels && levels[y] <= kTallGrass) continue;
            const auto local = static_cast<std::size_t>(r.row[y] + column);
            ++r.count[local];
            r.sum[local] += glm::vec2(wx, r.base.y + r.scale * static_cast<float>(y));
        }
    }
}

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

void GrassView::Finish() {
    std::fill(count_.begin(), count_.end(), 0);
    std::fill(sum_.begin(), sum_.end(), glm::vec2(0.0f));
    for (const Region& r : regions_) {
        for (int ly = 0; ly < r.bh; ++ly)
            for (int lx = 0; lx < r.bw; ++lx) {
                const auto local = static_cast<std::size_t>(ly * r.bw + lx);
                const auto b = static_cast<std::size_t>((r.by0 + ly) * w_ + r.bx0 + lx);
                count_[b] += r.count[local];
                sum_[b] += r.sum[local];
            }
    }
    const auto stride = static_cast<std::size_t>(w_ + 1);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const auto b = static_cast<std::size_t>(y * w_ + x);
            tall_[b] =
                buckets_[b] > 0 ? static_cast<float>(count_[b]) / static_cast<float>(buckets_[b]) : -1.0f;
            centroid_[b] = count_[b] > 0 ? sum_[b] / static_cast<float>(count_[b]) : glm::vec2(0.0f);
            const auto ix = static_cast<std::size_t>(x), iy = static_cast<std::size_t>(y);
            integral_[(iy + 1) * stride + ix + 1] =
                std::max(tall_[b], 0.0f) + integral_[iy * stride + ix + 1] +
                integral_[(iy + 1) * stride + ix] - integral_[iy * stride + ix];
        }
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const auto x0 = static_cast<std::size_t>(std::max(x - kPatch, 0));
            const auto x1 = static_cast<std::size_t>(std::min(x + kPatch, w_ - 1)) + 1;
            const auto y0 = static_cast<std::size_t>(std::max(y - kPatch, 0));
            const auto y1 = static_cast<std::size_t>(std::min(y + kPatch, h_ - 1)) + 1;
            const float sum = integral_[y1 * stride + x1] - integral_[y0 * stride + x1] -
                              integral_[y1 * stride + x0] + integral_[y0 * stride + x0];
            patch_[static_cast<std::size_t>(y * w_ + x)] = sum / static_cast<float>((x1 - x0) * (y1 - y0));
        }
}

float GrassView::TallAt(const glm::vec2& p) const {
    if (empty() || p.x < min_.x || p.y < min_.y || p.x > max_.x || p.y > max_.y) return 0.0f;
    const int bx = std::min(static_cast<int>((p.x - min_.x) / kBucket), w_ - 1);
    const int by = std::min(static_cast<int>((p.y - min_.y) / kBucket), h_ - 1);
    return std::max(tall_[static_cast<std::size_t>(by * w_ + bx)], 0.0f);
}

}  // namespace mower
