// The uniform grid's bookkeeping: cell ranges, filing and unfiling entries.
#include "engine/core/physics/broadphase_grid.h"

#include <algorithm>

namespace mower::physics {

namespace {
// Keeps cell indices sane for absurd coordinates (a shape flung far away stays findable).
constexpr float kLimit = 1.0e6f;
int CellOf(float v, float inv) {
    return static_cast<int>(std::floor(std::clamp(v * inv, -kLimit, kLimit)));
}
}  // namespace

BroadphaseGrid::Range BroadphaseGrid::RangeOf(const Aabb& box) const {
    return {CellOf(box.min.x, inv_), CellOf(box.min.y, inv_), CellOf(box.max.x, inv_),
            CellOf(box.max.y, inv_)};
}

std::uint32_t BroadphaseGrid::NextStamp() {
    if (++stamp_ == 0) {
        // Wrapped: old stamps could collide, so clear them once.
        std::fill(stamps_.begin(), stamps_.end(), 0u);
        stamp_ = 1;
    }
    return stamp_;
}

bool BroadphaseGrid::Cover(const Range& r) {
    // Room round the new rectangle, at least half its size again, so a field filled piece by
    // piece, or shapes straying ever farther out, grow the array a few times only.
    constexpr int kRoom = 16;
    Range want = r;
    if (!cells_.empty()) {
        want.x0 = std::min(want.x0, array_.x0);
        want.z0 = std::min(want.z0, array_.z0);
        want.x1 = std::max(want.x1, array_.x1);
        want.z1 = std::max(want.z1, array_.z1);
    }
    const int roomX = std::max(kRoom, (want.x1 - want.x0 + 1) / 4);
    const int roomZ = std::max(kRoom, (want.z1 - want.z0 + 1) / 4);
    want.x0 -= roomX;
    want.z0 -= roomZ;
    want.x1 += roomX;
    want.z1 += roomZ;
    const std::int64_t cells = (static_cast<std::int64_t>(want.x1) - want.x0 + 1) *
                               (static_cast<std::int64_t>(want.z1) - want.z0 + 1);
    if (cells > kMaxArrayCells) return false;
    // The old cells' chains move over as they are. Both arrays keep their storage (a match's
    // field is filled again in the same room), so growing allocates only past the largest yet.
    std::vector<std::uint32_t>& old = spareCells_;
    old.swap(cells_);
    const Range was = array_;
    const int wasDepth = arrayDepth_;
    array_ = want;
    arrayDepth_ = want.z1 - want.z0 + 1;
    cells_.assign(static_cast<std::size_t>(cells), kNone);
    for (int x = was.x0; x <= was.x1 && !old.empty(); ++x)
        for (int z = was.z0; z <= was.z1; ++z)
            Cell(x, z) = old[static_cast<std::size_t>(x - was.x0) * static_cast<std::size_t>(wasDepth) +
                             static_cast<std::size_t>(z - was.z0)];
    old.clear();
    return true;
}

void BroadphaseGrid::Insert(std::uint32_t id, const Range& r) {
    for (int x = r.x0; x <= r.x1; ++x) {
        for (int z = r.z0; z <= r.z1; ++z) {
            std::uint32_t n = free_;
            if (n != kNone) {
                free_ = nodes_[n].next;
            } else {
                n = static_cast<std::uint32_t>(nodes_.size());
                nodes_.push_back({});
            }
            std::uint32_t& head = Cell(x, z);
            nodes_[n] = {id, head};
            head = n;
        }
    }
    if (!any_) {
        occupied_ = r;
        any_ = true;
    } else {
        occupied_.x0 = std::min(occupied_.x0, r.x0);
        occupied_.z0 = std::min(occupied_.z0, r.z0);
        occupied_.x1 = std::max(occupied_.x1, r.x1);
        occupied_.z1 = std::max(occupied_.z1, r.z1);
    }
}

void BroadphaseGrid::Erase(std::uint32_t id, const Range& r) {
    for (int x = r.x0; x <= r.x1; ++x) {
        for (int z = r.z0; z <= r.z1; ++z) {
            for (std::uint32_t* link = &Cell(x, z); *link != kNone; link = &nodes_[*link].next) {
                const std::uint32_t n = *link;
                if (nodes_[n].id != id) continue;
                *link = nodes_[n].next;
                nodes_[n].next = free_;
                free_ = n;
                break;
            }
        }
    }
}

void BroadphaseGrid::Place(std::uint32_t id, const Aabb& box) {
    if (id >= entries_.size()) {
        entries_.resize(id + 1);
        stamps_.resize(id + 1, 0u);
    }
    Entry& e = entries_[id];
    Range r = RangeOf(box);
    e.box = box;
    if (e.placed && e.range == r) return;
    if (e.placed) Unfile(id, e);
    const std::int64_t cells =
        (static_cast<std::int64_t>(r.x1) - r.x0 + 1) * (static_cast<std::int64_t>(r.z1) - r.z0 + 1);
    // A huge shape, or one far outside the field, goes on the list every query visits.
    e.large = cells > kMaxCells || (!InArray(r) && !Cover(r));
    if (e.large)
        large_.push_back(id);
    else
        Insert(id, r);
    e.range = r;
    e.placed = true;
}

void BroadphaseGrid::Unfile(std::uint32_t id, Entry& e) {
    if (e.large)
        std::erase(large_, id);
    else
        Erase(id, e.range);
}

void BroadphaseGrid::Remove(std::uint32_t id) {
    if (!Contains(id)) return;
    Entry& e = entries_[id];
    Unfile(id, e);
    e.placed = false;
}

void BroadphaseGrid::Clear() {
    entries_.clear();
    stamps_.clear();
    cells_.clear();
    nodes_.clear();
    free_ = kNone;
    array_ = {};
    arrayDepth_ = 0;
    large_.clear();
    any_ = false;
    stamp_ = 0;
}

void BroadphaseGrid::SetCellSize(float size) {
    cellSize_ = size;
    inv_ = 1.0f / size;
    std::vector<std::pair<std::uint32_t, Aabb>> placed;
    for (std::uint32_t id = 0; id < entries_.size(); ++id)
        if (entries_[id].placed) placed.emplace_back(id, entries_[id].box);
    cells_.clear();
    array_ = {};
    arrayDepth_ = 0;
    large_.clear();
    any_ = false;
    for (Entry& e : entries_) e.placed = false;
    for (auto& [id, box] : placed) Place(id, box);
}

}  // namespace mower::physics
