// What the autopilot sees of the field's grass: a coarse picture of buckets (kBucket world units
// square) holding the fraction of cells still uncut, the middle of what still stands in each,
// and how much stands round each bucket (what a trip there would pay).
//
// Looking costs: a whole read scans every cell of every region. So the regions near the mower
// are read every time and the others in turns, a quarter at a time; far grass is seen up to
// kTurns reads late, as a player glancing round the screen would. A read compares each region's
// map with the copy it kept and recounts only the buckets whose cells changed (in the order a
// full count adds them, so the picture is the same to the last bit), and the picture is worked
// out again only from the first changed bucket on.
// Limits: regions are taken to lie flat along world X/Z at unit scale (as the field is built);
// the regions are found once, at Survey, and a region destroyed later simply stops counting.
// Main thread only.
#pragma once

#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/object.h"

namespace mower {

class RegionGenerator;

class GrassView {
public:
    static constexpr float kBucket = 1.25f;    // side of a bucket, world units
    static constexpr float kTallGrass = 0.9f;  // a grass level above this still counts as uncut
    static constexpr int kPatch = 2;           // a trip's patch: this many buckets round the bucket
    static constexpr int kTurns = 4;           // far regions are read one turn in this many
    static constexpr float kNear = 14.0f;      // regions whose middle is this close are read every time

    // Finds the regions of the loaded scenes; false (and an empty picture) when there are none.
    bool Survey();
    // Reads the regions near `me` and the next turn of the others. The first read reads all.
    void Read(const glm::vec2& me);
    // The next read counts the regions it reads afresh and works the whole picture out again,
    // as if nothing had been kept (what the kept counts must always equal).
    void Recount();

    bool empty() const { return buckets_.empty(); }
    glm::vec2 fieldMin() const { return min_; }
    glm::vec2 fieldMax() const { return max_; }
    int width() const { return w_; }
    int height() const { return h_; }

    // Uncut fraction of the bucket under `point`; 0 off the field and where nothing grows.
    float TallAt(const glm::vec2& point) const;
    // By bucket index (0 .. width*height-1): the uncut fraction (-1 where nothing grows), the
    // middle of its uncut cells (valid when the fraction is above 0) and the patch round it.
    float tall(std::size_t b) const { return tall_[b]; }
    glm::vec2 centroid(std::size_t b) const { return centroid_[b]; }
    float patch(std::size_t b) const { return patch_[b]; }

private:
    struct Region {
        Ref<RegionGenerator> generator;
        glm::vec2 base{0.0f};  // world X/Z of cell (0, 0)
        glm::vec2 middle{0.0f};
        float scale = 1.0f;
        int bx0 = 0, by0 = 0, bw = 0, bh = 0;  // the buckets it covers
        std::vector<int> column;               // local bucket column of each cell column
        std::vector<int> row;                  // local bucket row (times bw) of each cell row
        std::vector<int> count;                // its uncut cells per local bucket, as last read
        std::vector<glm::vec2> sum;            // their positions summed
        std::vector<int> columnStart;          // first cell column of each local bucket column (bw + 1)
        std::vector<int> rowStart;             // first cell row of each local bucket row (bh + 1)
        enum class Seen { Never, Full, Mapped, Gone } seen = Seen::Never;
        std::vector<float> levels;           // the map as last read (while Mapped)
        std::vector<unsigned char> changed;  // local buckets to recount
    };

    void ReadRegion(Region& r);
    void CountBucket(Region& r, const float* map, int local);
    void RecountAll(Region& r, const float* map);
    void MarkChanged(const Region& r, int local);
    void Finish();

    std::vector<Region> regions_;
    glm::vec2 min_{0.0f}, max_{0.0f};
    int w_ = 0, h_ = 0;
    int turn_ = 0;
    bool readAll_ = true;
    std::vector<int> buckets_;  // cells per bucket
    std::vector<int> count_;    // uncut cells per bucket
    std::vector<glm::vec2> sum_;
    std::vector<float> tall_;
    std::vector<glm::vec2> centroid_;
    std::vector<float> patch_;
    std::vector<float> integral_;  // summed-area table of the uncut fractions, for the patches
    // Which regions' local buckets add up into each bucket, in region order: (region, local)
    // pairs from sourceStart_[b] to sourceStart_[b + 1].
    std::vector<int> sourceStart_;
    std::vector<std::pair<int, int>> sources_;
    std::vector<unsigned char> dirty_;  // buckets whose counts changed since the last picture
    std::vector<int> dirtyList_;
    bool wholePicture_ = true;  // the next picture is worked out for every bucket
};

}  // namespace mower
