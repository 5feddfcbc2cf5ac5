// The grid of grass levels of one field region and the circular cut mowers make in it. This is
// the engine-free core that the RegionGenerator component wraps; the component keeps the rest of
// the region's life (the first-cut map renewal, the match-over gate, asking for mesh rebuilds).
// Levels: 1 uncut, 0 no grass (the border ring starts at 0), in between the smallest
// distance/radius ratio of all cuts that reached the cell. Levels never rise again.
// Layout: levels[x * height + y]; x runs along world X, y along world Z, cells `scale` apart.
// Limits: the region's rotation and scale are ignored (regions are placed unturned at unit
// scale); the size is fixed at construction; negative sizes count as 0.
#pragma once

#include <glm/glm.hpp>

#include <span>
#include <vector>

namespace mower {

class CutMask {
public:
    // A refreshing cut must lower at least this many cells to redraw the grass and to score.
    static constexpr int kRebuildCells = 3;

    // What one cut did and what the caller should do about it.
    struct Outcome {
        int counter = 0;           // cells lowered by this cut
        bool rebuildMesh = false;  // rebuild the region's mesh now
        bool result = false;       // the value Cut hands back to the mower
        bool operator==(const Outcome&) const = default;
    };

    // The last values the cut compared, kept for the debug view; nothing else reads them.
    struct Scratch {
        glm::vec3 to{0.0f};    // last cell point (scale * x, scale * y, 0)
        glm::vec2 from{0.0f};  // last sample point, world X and Z measured from cell (0, 0)
        float num = 0.0f;      // distance from `from` to `to`
        float num2 = 0.0f;     // last distance/radius ratio of a cell inside the circle
        bool operator==(const Scratch&) const = default;
    };

    // Sizes in cells, scale in world units per cell. No map until GenerateMap.
    CutMask(int width, int height, float scale = 1.0f);

    int width() const { return width_; }
    int height() const { return height_; }
    float scale() const { return scale_; }
    // Cells lowered by the most recent cut.
    int counter() const { return counter_; }
    const Scratch& scratch() const { return scratch_; }

    // From cell (0, 0) to the region's world position: (scale*(width-1)/2, -scale, scale*(height-1)/2).
    // Only X and Z take part in cutting.
    glm::vec3 GetOffset() const { return offset_; }

    bool HasMap() const { return hasMap_; }
    // Allocates the map (first call only; later calls reuse the storage) and fills it full.
    void GenerateMap();
    // Border cells 0, every other cell 1.
    void FillMap();
    // Every cell 0: the debugging start with no grass.
    void FillMapWithZeroes();

    // All levels, width * height of them once a map exists (empty before).
    std::span<const float> map() const { return map_; }
    // Level of one cell; 0 outside the grid or before the map exists.
    float Level(int x, int y) const;

    // Lowers every cell whose point lies strictly within `radius` of `position` (world units) to
    // distance/radius where that is lower, and says what to do: see Decide. `regionPosition` is the
    // region's world position. Visits only the cells the circle can reach.
    Outcome Cut(const glm::vec3& position, const glm::vec3& regionPosition, float radius, bool refresh);
    // The same cut as a scan of every cell; kept as the yardstick that Cut must match bit for bit.
    Outcome CutReference(const glm::vec3& position, const glm::vec3& regionPosition, float radius,
                         bool refresh);

    // The result table: with refresh, three or more lowered cells rebuild and return true, fewer
    // return false; without refresh nothing rebuilds and the result is true exactly when fewer than
    // three cells were lowered (so an unseen bot scores on its small passes).
    static Outcome Decide(int counter, bool refresh);

private:
    glm::vec2 SamplePoint(const glm::vec3& position, const glm::vec3& regionPosition) const;
    // Lowers the cells of columns x0..x1 and rows y0..y1 in x-major order; returns cells lowered.
    int LowerCells(glm::vec2 sample, float radius, int x0, int x1, int y0, int y1);

    int width_;
    int height_;
    float scale_;
    glm::vec3 offset_;
    bool hasMap_ = false;
    std::vector<float> map_;
    int counter_ = 0;
    Scratch scratch_;
    std::vector<float> rowOffsets_;  // one cut's squared row offsets (storage kept)
};

}  // namespace mower
