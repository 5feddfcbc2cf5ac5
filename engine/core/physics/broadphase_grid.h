// A uniform grid over the ground plane for finding shapes near a rectangle or along a ray.
// Each entry (a small id) sits in every cell its bounds cover. The cells are one flat array over
// the rectangle the entries have covered so far (a match field is a few hundred cells); it grows
// when an entry lands outside it. A cell is a chain of filing nodes from one shared pool with a
// free list, so a mower entering a cell no one visited before allocates nothing: the pool only
// grows when more filings are live at once than ever before. Moving an entry touches its cells
// only when its cell range changes. Queries visit each entry once (a per-entry stamp), in no promised
// order; callers sort.
// Limits: a shape covers one list entry per cell; one that would cover more than kMaxCells cells,
// or lies where the array could only reach by passing kMaxArrayCells, is kept on a short list
// that every query visits instead.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/physics/geometry.h"

namespace mower::physics {

class BroadphaseGrid {
public:
    // The node pool starts with room for a full match's filings (a grown mower covers many
    // cells), so they are not grown mid-match.
    explicit BroadphaseGrid(float cellSize = 4.0f) : cellSize_(cellSize), inv_(1.0f / cellSize) {
        nodes_.reserve(kReservedNodes);
        cells_.reserve(kReservedCells);
        spareCells_.reserve(kReservedCells);
    }

    float cellSize() const { return cellSize_; }
    // Re-files every entry for the new size.
    void SetCellSize(float size);

    // Adds or moves an entry; ids are small dense integers chosen by the caller.
    void Place(std::uint32_t id, const Aabb& box);
    void Remove(std::uint32_t id);
    bool Contains(std::uint32_t id) const { return id < entries_.size() && entries_[id].placed; }
    // The box an entry was last placed with (for a quick test before looking at its owner).
    const Aabb& BoxOf(std::uint32_t id) const { return entries_[id].box; }
    void Clear();

    // Calls visit(id) once for every entry sharing a cell with `box`.
    template <class F>
    void Query(const Aabb& box, F&& visit) {
        Query(&box, 1, visit);
    }
    // The same for the `count` boxes together: an entry near several is visited once.
    template <class F>
    void Query(const Aabb* boxes, int count, F&& visit);
    // Calls visit(id, tEnterCell) for entries of the cells the ray crosses, nearest cell first,
    // until visit returns false. Returns early at `maxT` or where no entry has been placed.
    template <class F>
    void Walk(glm::vec2 origin, glm::vec2 dir, float maxT, F&& visit);

    std::size_t cellCount() const { return cells_.size(); }
    static constexpr std::int64_t kMaxCells = 4096;
    static constexpr std::int64_t kMaxArrayCells = 1 << 18;

private:
    struct Range {
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        bool operator==(const Range&) const = default;
    };
    struct Entry {
        Range range;
        Aabb box;
        bool placed = false;
        bool large = false;
    };

    Range RangeOf(const Aabb& box) const;
    bool InArray(const Range& r) const {
        return r.x0 >= array_.x0 && r.x1 <= array_.x1 && r.z0 >= array_.z0 && r.z1 <= array_.z1;
    }
    // Makes the array cover `r` too (with room round it); false when that would pass the cap.
    bool Cover(const Range& r);
    void Insert(std::uint32_t id, const Range& r);
    void Erase(std::uint32_t id, const Range& r);
    void Unfile(std::uint32_t id, Entry& e);
    std::uint32_t NextStamp();
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    // One filing of an entry in a cell; `next` chains the cell's filings (or the free ones).
    struct Node {
        std::uint32_t id;
        std::uint32_t next;
    };
    // The first node of the cell's chain (kNone: empty).
    std::uint32_t& Cell(int x, int z) {
        return cells_[static_cast<std::size_t>(x - array_.x0) * static_cast<std::size_t>(arrayDepth_) +
                      static_cast<std::size_t>(z - array_.z0)];
    }
    std::uint32_t CellAt(int x, int z) const {
        if (x < array_.x0 || x > array_.x1 || z < array_.z0 || z > array_.z1) return kNone;
        return cells_[static_cast<std::size_t>(x - array_.x0) * static_cast<std::size_t>(arrayDepth_) +
                      static_cast<std::size_t>(z - array_.z0)];
    }

    float cellSize_;
    float inv_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> cells_;                   // x-major over array_: each cell's first node
    std::vector<std::uint32_t> spareCells_;              // the array before the last growth, for its storage
    static constexpr std::size_t kReservedCells = 8192;  // a field and its surroundings
    static constexpr std::size_t kReservedNodes = 4096;
    std::vector<Node> nodes_;     // every cell's filings, and the free ones
    std::uint32_t free_ = kNone;  // the first free node
    Range array_;                 // the cells the array covers (empty at first)
    int arrayDepth_ = 0;          // cells along z
    std::vector<std::uint32_t> large_;
    Range occupied_;  // covers every cell ever filled since the last Clear (rays stop outside)
    bool any_ = false;
    std::uint32_t stamp_ = 0;
    std::vector<std::uint32_t> stamps_;  // per entry, apart from the entries so the query loop stays in cache
};

template <class F>
void BroadphaseGrid::Query(const Aabb* boxes, int count, F&& visit) {
    std::uint32_t stamp = NextStamp();
    for (std::uint32_t id : large_) {
        for (int i = 0; i < count; ++i) {
            if (!entries_[id].box.Overlaps(boxes[i])) continue;
            stamps_[id] = stamp;
            visit(id);
            break;
        }
    }
    const Node* nodes = nodes_.data();
    for (int i = 0; i < count; ++i) {
        const Range r = RangeOf(boxes[i]);
        // Only the part of the box the array covers can hold filed entries.
        const int x0 = std::max(r.x0, array_.x0), x1 = std::min(r.x1, array_.x1);
        const int z0 = std::max(r.z0, array_.z0), z1 = std::min(r.z1, array_.z1);
        for (int x = x0; x <= x1; ++x) {
            const std::uint32_t* column = cells_.data() + static_cast<std::size_t>(x - array_.x0) *
                                                              static_cast<std::size_t>(arrayDepth_);
            for (int z = z0; z <= z1; ++z) {
                for (std::uint32_t n = column[z - array_.z0]; n != kNone; n = nodes[n].next) {
                    const std::uint32_t id = nodes[n].id;
                    if (stamps_[id] == stamp) continue;
                    stamps_[id] = stamp;
                    visit(id);
                }
            }
        }
    }
}

template <class F>
void BroadphaseGrid::Walk(glm::vec2 o, glm::vec2 d, float maxT, F&& visit) {
    std::uint32_t stamp = NextStamp();
    for (std::uint32_t id : large_) {
        stamps_[id] = stamp;
        if (!visit(id, 0.0f)) return;
    }
    if (!any_) return;
    // Clip the ray to the filled cells, so an endless ray ends.
    const float lo[2] = {occupied_.x0 * cellSize_, occupied_.z0 * cellSize_};
    const float hi[2] = {(occupied_.x1 + 1) * cellSize_, (occupied_.z1 + 1) * cellSize_};
    float t0 = 0.0f, t1 = maxT;
    for (int i = 0; i < 2; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return;
            continue;
        }
        float a = (lo[i] - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    if (t0 > t1) return;
    // Cell-by-cell walk from the clipped start.
    glm::vec2 p = o + d * t0;
    int cx = static_cast<int>(std::floor(p.x * inv_)), cz = static_cast<int>(std::floor(p.y * inv_));
    const int stepX = d.x > 0 ? 1 : -1, stepZ = d.y > 0 ? 1 : -1;
    auto boundary = [&](int c, int step, float origin, float dir) {
        if (std::abs(dir) < 1e-12f) return std::numeric_limits<float>::infinity();
        float edge = (step > 0 ? c + 1 : c) * cellSize_;
        return (edge - origin) / dir;
    };
    float nextX = boundary(cx, stepX, o.x, d.x), nextZ = boundary(cz, stepZ, o.y, d.y);
    const float dX =
        std::abs(d.x) < 1e-12f ? std::numeric_limits<float>::infinity() : cellSize_ / std::abs(d.x);
    const float dZ =
        std::abs(d.y) < 1e-12f ? std::numeric_limits<float>::infinity() : cellSize_ / std::abs(d.y);
    float tCell = t0;
    while (tCell <= t1) {
        for (std::uint32_t n = CellAt(cx, cz); n != kNone; n = nodes_[n].next) {
            const std::uint32_t id = nodes_[n].id;
            if (stamps_[id] == stamp) continue;
            stamps_[id] = stamp;
            if (!visit(id, tCell)) return;
        }
        if (nextX < nextZ) {
            tCell = nextX;
            nextX += dX;
            cx += stepX;
        } else {
            tCell = nextZ;
            nextZ += dZ;
            cz += stepZ;
        }
    }
}

}  // namespace mower::physics
