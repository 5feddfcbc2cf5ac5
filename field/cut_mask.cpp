// Cut-mask grid. The fast cut scans only the columns the circle's bounding box covers and, in each,
// the rows of the circle's span, each widened by one cell so that float rounding at the edge can
// never drop a cell the full scan would lower, then trimmed by the full scan's own test; inside it
// runs the same arithmetic as the full scan, so both leave the same bits behind. Cells already
// at or below the lowest ratio their column can reach are passed over. Odd inputs (NaN or infinite values, a
// scale that is not positive) fall back to the full range, where the two are the same loop.
#include "field/cut_mask.h"

#include <algorithm>
#include <cmath>

namespace mower {

namespace {

// One place for the distance, so the scan and the box scan round exactly alike.
inline float CellDistance(glm::vec2 from, float toX, float toY) {
    const float dx = from.x - toX;
    const float dy = from.y - toY;
    return std::sqrt(dx * dx + dy * dy);
}

// Inclusive cell range [first, last] along one axis that can hold points within radius of
// `centre`; empty when first > last. Assumes finite inputs and cellSize > 0.
inline void AxisRange(float centre, float radius, float cellSize, int cells, int& first, int& last) {
    const double lo = (double(centre) - double(radius)) / double(cellSize);
    const double hi = (double(centre) + double(radius)) / double(cellSize);
    const double firstD = std::max(0.0, std::ceil(lo) - 1.0);
    const double lastD = std::min(double(cells - 1), std::floor(hi) + 1.0);
    if (firstD > lastD) {
        first = 1;
        last = 0;
        return;
    }
    first = int(firstD);
    last = int(lastD);
}

}  // namespace

CutMask::CutMask(int width, int height, float scale)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), scale_(scale) {
    // Kept in the order the region has always computed it, so positions round the same way.
    offset_ = glm::vec3(scale_ * 0.5f + scale_ * float(width_) * 0.5f, 0.0f,
                        scale_ * 0.5f + scale_ * float(height_) * 0.5f) -
              glm::vec3(scale_, scale_, scale_);
}

void CutMask::GenerateMap() {
    map_.resize(std::size_t(width_) * std::size_t(height_));
    // A cut's rows never pass the map's height: no cut, however wide, grows this later.
    rowOffsets_.reserve(std::size_t(height_));
    hasMap_ = true;
    FillMap();
}

void CutMask::FillMap() {
    for (int x = 0; x < width_; ++x) {
        for (int y = 0; y < height_; ++y) {
            const bool border = x == 0 || y == 0 || x == width_ - 1 || y == height_ - 1;
            map_[std::size_t(x) * std::size_t(height_) + std::size_t(y)] = border ? 0.0f : 1.0f;
        }
    }
}

void CutMask::FillMapWithZeroes() {
    std::fill(map_.begin(), map_.end(), 0.0f);
}

float CutMask::Level(int x, int y) const {
    if (!hasMap_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0.0f;
    return map_[std::size_t(x) * std::size_t(height_) + std::size_t(y)];
}

CutMask::Outcome CutMask::Decide(int counter, bool refresh) {
    const bool enough = counter >= kRebuildCells;
    Outcome outcome;
    outcome.counter = counter;
    outcome.rebuildMesh = refresh && enough;
    // With refresh a big pass counts; without it the small ones do. Kept as the game has it.
    outcome.result = refresh ? enough : !enough;
    return outcome;
}

glm::vec2 CutMask::SamplePoint(const glm::vec3& position, const glm::vec3& regionPosition) const {
    const glm::vec3 p = position + offset_ - regionPosition;
    return {p.x, p.z};
}

CutMask::Outcome CutMask::CutReference(const glm::vec3& position, const glm::vec3& regionPosition,
                                       float radius, bool refresh) {
    counter_ = 0;
    scratch_.from = SamplePoint(position, regionPosition);
    if (hasMap_) {
        for (int x = 0; x < width_; ++x) {
            for (int y = 0; y < height_; ++y) {
                scratch_.to = glm::vec3(scale_ * float(x), scale_ * float(y), 0.0f);
                scratch_.num = CellDistance(scratch_.from, scratch_.to.x, scratch_.to.y);
                if (scratch_.num < radius) {
                    scratch_.num2 = scratch_.num / radius;
                    float& level = map_[std::size_t(x) * std::size_t(height_) + std::size_t(y)];
                    if (scratch_.num2 < level) {
                        level = scratch_.num2;
                        ++counter_;
                    }
                }
            }
        }
    }
    return Decide(counter_, refresh);
}

CutMask::Outcome CutMask::Cut(const glm::vec3& position, const glm::vec3& regionPosition, float radius,
                              bool refresh) {
    counter_ = 0;
    const glm::vec2 sample = SamplePoint(position, regionPosition);
    scratch_.from = sample;
    if (!hasMap_ || width_ == 0 || height_ == 0) return Decide(counter_, refresh);

    // No distance is below a radius of zero or less (or NaN): nothing to visit.
    if (radius > 0.0f) {
        const bool boxable = std::isfinite(sample.x) && std::isfinite(sample.y) && std::isfinite(radius) &&
                             std::isfinite(scale_) && scale_ > 0.0f;
        int x0 = 0, x1 = width_ - 1, y0 = 0, y1 = height_ - 1;
        if (boxable) {
            AxisRange(sample.x, radius, scale_, width_, x0, x1);
            AxisRange(sample.y, radius, scale_, height_, y0, y1);
        }
        if (x0 <= x1 && y0 <= y1) counter_ = LowerCells(sample, radius, x0, x1, y0, y1);
    }

    // The full scan ends on the last cell; its point and distance are what it leaves behind.
    scratch_.to = glm::vec3(scale_ * float(width_ - 1), scale_ * float(height_ - 1), 0.0f);
    scratch_.num = CellDistance(sample, scratch_.to.x, scratch_.to.y);
    return Decide(counter_, refresh);
}

int CutMask::LowerCells(glm::vec2 sample, float radius, int x0, int x1, int y0, int y1) {
    // Squared row offsets once per cut; the distance is then sqrt(dx*dx + dy*dy) with the very
    // operations CellDistance does, so it rounds the same.
    rowOffsets_.resize(std::size_t(y1 - y0 + 1));
    for (int y = y0; y <= y1; ++y) {
        const float dy = sample.y - scale_ * float(y);
        rowOffsets_[std::size_t(y - y0)] = dy * dy;
    }
    // A squared distance above this is outside the circle whatever the rounding (a quick reject
    // before the exact test); NaN inputs never pass it and never pass the exact test either.
    const float outside = float(double(radius) * double(radius) * (1.0 + 1e-5)) + 1e-30f;
    int lowered = 0;
    int lastX = -1, lastY = -1;  // the last cell past the quick reject, in scan order
    for (int x = x0; x <= x1; ++x) {
        const float cx = scale_ * float(x);
        const float dx = sample.x - cx;
        const float dx2 = dx * dx;
        if (!(dx2 <= outside)) continue;
        float* column = map_.data() + std::size_t(x) * std::size_t(height_);
        const float* rows = rowOffsets_.data();
        for (int y = y0; y <= y1; ++y) {
            const float sum = dx2 + rows[y - y0];
            if (!(sum <= outside)) continue;
            lastX = x;
            lastY = y;
            // A cell with no grass left cannot go lower (no ratio is below 0).
            if (column[y] <= 0.0f) continue;
            const float d = std::sqrt(sum);
            if (d < radius) {
                const float ratio = d / radius;
                if (ratio < column[y]) {
                    column[y] = ratio;
                    ++lowered;
                }
            }
        }
    }
    // The full scan leaves behind the ratio of the last cell inside the circle in its order:
    // found walking back from the last cell past the quick reject.
    for (int x = lastX; x >= x0 && lastX >= 0; --x) {
        const float cx = scale_ * float(x);
        for (int y = x == lastX ? lastY : y1; y >= y0; --y) {
            const float d = CellDistance(sample, cx, scale_ * float(y));
            if (d < radius) {
                scratch_.num2 = d / radius;
                return lowered;
            }
        }
    }
    return lowered;
}

}  // namespace mower
