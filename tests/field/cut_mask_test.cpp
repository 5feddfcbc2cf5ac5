// Cut-mask grid: the fresh map and its origin, the levels a cut leaves, the result table driven by
// real cuts (inside, at and beyond the edges, radius 0), repeated and widening cuts, and the
// bounding-box cut against the full scan over random mower paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "field/cut_mask.h"

namespace mower {
namespace {

// World point of cell (x, y) (fractions allowed) of a region standing at `region`.
glm::vec3 CellWorld(const CutMask& mask, const glm::vec3& region, float x, float y) {
    const glm::vec3 offset = mask.GetOffset();
    return {region.x - offset.x + mask.scale() * x, 7.0f, region.z - offset.z + mask.scale() * y};
}

CutMask FreshMask(int width, int height, float scale = 1.0f) {
    CutMask mask(width, height, scale);
    mask.GenerateMap();
    return mask;
}

std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

TEST(CutMask, FreshMapIsFullInsideAZeroBorder) {
    struct Size {
        int width, height;
    };
    for (Size size : {Size{1, 1}, Size{2, 5}, Size{3, 3}, Size{6, 4}}) {
        CutMask mask(size.width, size.height);
        EXPECT_FALSE(mask.HasMap());
        EXPECT_TRUE(mask.map().empty());
        mask.GenerateMap();
        ASSERT_EQ(mask.map().size(), std::size_t(size.width * size.height));
        for (int x = 0; x < size.width; ++x) {
            for (int y = 0; y < size.height; ++y) {
                const bool border = x == 0 || y == 0 || x == size.width - 1 || y == size.height - 1;
                EXPECT_EQ(mask.Level(x, y), border ? 0.0f : 1.0f)
                    << size.width << "x" << size.height << " " << x << "," << y;
            }
        }
        mask.FillMapWithZeroes();
        for (float level : mask.map()) EXPECT_EQ(level, 0.0f);
    }
    // Outside the grid there is no grass, and a size below zero is an empty region.
    CutMask mask = FreshMask(4, 4);
    EXPECT_EQ(mask.Level(-1, 2), 0.0f);
    EXPECT_EQ(mask.Level(2, 4), 0.0f);
    CutMask none = FreshMask(-3, 5);
    EXPECT_EQ(none.width(), 0);
    EXPECT_TRUE(none.map().empty());
    EXPECT_EQ(none.Cut({0, 0, 0}, {0, 0, 0}, 5.0f, true).counter, 0);
}

TEST(CutMask, OffsetCentresTheGridOnTheRegion) {
    struct Case {
        int width, height;
        float scale;
        glm::vec3 offset;
    };
    for (const Case& c : {Case{10, 10, 1.0f, {4.5f, -1.0f, 4.5f}}, Case{40, 20, 0.5f, {9.75f, -0.5f, 4.75f}},
                          Case{1, 1, 2.0f, {0.0f, -2.0f, 0.0f}}}) {
        const CutMask mask(c.width, c.height, c.scale);
        EXPECT_FLOAT_EQ(mask.GetOffset().x, c.offset.x);
        EXPECT_FLOAT_EQ(mask.GetOffset().y, c.offset.y);
        EXPECT_FLOAT_EQ(mask.GetOffset().z, c.offset.z);
    }
    // A cut at the position of a region with an odd number of cells clears its middle cell;
    // cells a half unit apart (scale 0.5) fall to 0.5 at half the radius and stay at the radius.
    const glm::vec3 region{12.0f, 3.0f, -8.0f};
    CutMask mask = FreshMask(9, 9, 0.5f);
    EXPECT_EQ(mask.Cut(region, region, 1.0f, true).counter, 9);
    EXPECT_EQ(mask.Level(4, 4), 0.0f);
    EXPECT_EQ(mask.Level(5, 4), 0.5f);
    EXPECT_EQ(mask.Level(4, 2), 1.0f);
}

TEST(CutMask, OneCutLeavesDistanceOverRadius) {
    const glm::vec3 region{3.0f, 0.0f, -2.0f};
    CutMask mask = FreshMask(11, 11);
    const CutMask::Outcome outcome = mask.Cut(CellWorld(mask, region, 5, 5), region, 2.0f, true);
    EXPECT_EQ(outcome.counter, 9);
    EXPECT_EQ(mask.counter(), 9);
    EXPECT_EQ(mask.Level(5, 5), 0.0f);
    EXPECT_EQ(mask.Level(6, 5), 0.5f);
    EXPECT_EQ(mask.Level(5, 4), 0.5f);
    EXPECT_FLOAT_EQ(mask.Level(6, 6), std::sqrt(2.0f) / 2.0f);
    EXPECT_EQ(mask.Level(5, 7), 1.0f);  // exactly at the radius: untouched
    EXPECT_EQ(mask.Level(7, 5), 1.0f);
    // The debug view shows the last cell compared and the last ratio inside the circle.
    EXPECT_EQ(mask.scratch().from, glm::vec2(5.0f, 5.0f));
    EXPECT_EQ(mask.scratch().to, glm::vec3(10.0f, 10.0f, 0.0f));
    EXPECT_FLOAT_EQ(mask.scratch().num, std::sqrt(50.0f));
    EXPECT_FLOAT_EQ(mask.scratch().num2, std::sqrt(2.0f) / 2.0f);
}

// The result table, driven by real cuts on a fresh 11 x 11 region: three or more lowered cells
// redraw and score with refresh; without refresh only the small passes return true.
TEST(CutMask, ResultTableFollowsTheCellsLowered) {
    struct Case {
        std::string name;
        float x, y, radius;
        int counter;
    };
    const Case cases[] = {
        {"far outside", -20.0f, -20.0f, 2.0f, 0},
        {"radius zero", 5.0f, 5.0f, 0.0f, 0},
        {"radius negative", 5.0f, 5.0f, -1.0f, 0},
        {"only border cells", 0.0f, 5.0f, 0.9f, 0},
        {"one cell", 5.0f, 5.0f, 1.0f, 1},
        {"two cells", 5.5f, 5.0f, 0.6f, 2},
        {"three cells", 5.3f, 5.3f, 0.8f, 3},
        {"centre beyond the near edge", -1.0f, 5.0f, 2.5f, 3},
        {"centre beyond the far corner", 11.0f, 11.0f, 3.0f, 1},
        {"corner cell", 0.0f, 0.0f, 3.0f, 4},
        {"nine cells", 5.0f, 5.0f, 2.0f, 9},
    };
    const glm::vec3 region{-4.0f, 1.0f, 6.0f};
    for (const Case& c : cases) {
        for (bool refresh : {true, false}) {
            SCOPED_TRACE(c.name + (refresh ? " refresh" : " no refresh"));
            CutMask mask = FreshMask(11, 11);
            const CutMask::Outcome outcome =
                mask.Cut(CellWorld(mask, region, c.x, c.y), region, c.radius, refresh);
            EXPECT_EQ(outcome.counter, c.counter);
            const bool big = c.counter >= 3;
            EXPECT_EQ(outcome.rebuildMesh, refresh && big);
            EXPECT_EQ(outcome.result, refresh ? big : !big);
        }
    }
}

TEST(CutMask, CutsNearTheEdgeLowerOnlyTheCellsInside) {
    const glm::vec3 region{0.0f, 0.0f, 0.0f};
    CutMask mask = FreshMask(11, 11);
    mask.Cut(CellWorld(mask, region, -1.0f, 5.0f), region, 2.5f, true);
    EXPECT_FLOAT_EQ(mask.Level(1, 5), 2.0f / 2.5f);
    EXPECT_FLOAT_EQ(mask.Level(1, 4), std::sqrt(5.0f) / 2.5f);
    EXPECT_FLOAT_EQ(mask.Level(1, 6), std::sqrt(5.0f) / 2.5f);
    EXPECT_EQ(mask.Level(1, 3), 1.0f);
    EXPECT_EQ(mask.Level(2, 5), 1.0f);
    for (int y = 0; y < 11; ++y) EXPECT_EQ(mask.Level(0, y), 0.0f);
}

TEST(CutMask, RepeatedCutsCountOnlyCellsThatGoLower) {
    const glm::vec3 region{2.0f, 0.0f, 2.0f};
    CutMask mask = FreshMask(11, 11);
    const glm::vec3 centre = CellWorld(mask, region, 5, 5);
    ASSERT_EQ(mask.Cut(centre, region, 2.0f, true).counter, 9);
    const std::vector<float> after(mask.map().begin(), mask.map().end());

    // Standing still: nothing goes lower, so a refreshing mower stops scoring and an unseen one scores.
    EXPECT_EQ(mask.Cut(centre, region, 2.0f, true), (CutMask::Outcome{0, false, false}));
    EXPECT_EQ(mask.Cut(centre, region, 2.0f, false), (CutMask::Outcome{0, false, true}));
    EXPECT_EQ(std::vector<float>(mask.map().begin(), mask.map().end()), after);

    // A smaller circle inside the first one: equal ratios are not lower.
    EXPECT_EQ(mask.Cut(CellWorld(mask, region, 5.5f, 5.0f), region, 1.0f, true).counter, 0);

    // A wider circle lowers the ring it adds and the cells whose new ratio is smaller.
    CutMask widening = FreshMask(11, 11);
    ASSERT_EQ(widening.Cut(centre, region, 1.0f, true).counter, 1);
    const CutMask::Outcome wider = widening.Cut(centre, region, 2.0f, false);
    EXPECT_EQ(wider.counter, 8);
    EXPECT_FALSE(wider.result);  // three or more without refresh
    EXPECT_FALSE(wider.rebuildMesh);
    EXPECT_EQ(widening.Level(5, 5), 0.0f);
    EXPECT_EQ(widening.Level(5, 6), 0.5f);
}

// A mower's path: a random walk that wanders in and out of the region, with the radii mowers use
// plus the odd ones (zero, negative, huge, infinite) and now and then a position that is not a number.
struct PathCut {
    glm::vec3 position;
    float radius;
    bool refresh;
};

std::vector<PathCut> RandomPath(std::uint32_t seed, const CutMask& mask, const glm::vec3& region, int cuts) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> step(-0.6f, 0.6f);
    std::uniform_int_distribution<int> pick(0, 99);
    const float spanX = mask.scale() * float(mask.width());
    const float spanZ = mask.scale() * float(mask.height());
    glm::vec3 at = region;
    std::vector<PathCut> path;
    for (int i = 0; i < cuts; ++i) {
        at.x += step(random) * mask.scale() * 2.0f;
        at.z += step(random) * mask.scale() * 2.0f;
        // Keep near the region so that most cuts land, but let some start far outside.
        if (std::abs(at.x - region.x) > spanX) at.x = region.x;
        if (std::abs(at.z - region.z) > spanZ) at.z = region.z;
        PathCut cut{at, 0.75f + 0.25f * float(pick(random) % 6), pick(random) < 70};
        const int odd = pick(random);
        if (odd == 0) cut.radius = 0.0f;
        if (odd == 1) cut.radius = -0.5f;
        if (odd == 2) cut.radius = 1e6f;
        if (odd == 3) cut.radius = std::numeric_limits<float>::infinity();
        if (odd == 4) cut.position.x = std::numeric_limits<float>::quiet_NaN();
        if (odd == 5) cut.position = region + glm::vec3(1e9f, 0.0f, -1e9f);
        if (odd == 6) cut.radius = 1e-6f;
        path.push_back(cut);
    }
    return path;
}

TEST(CutMask, BoxCutMatchesTheFullScanBitForBit) {
    struct Region {
        int width, height;
        float scale;
        glm::vec3 position;
    };
    const Region regions[] = {
        {40, 40, 1.0f, {13.0f, 0.0f, -27.5f}},
        {13, 29, 0.37f, {-3.1f, 2.0f, 8.9f}},
        {1, 1, 1.0f, {0, 0, 0}},
        {2, 7, 2.5f, {100.25f, 0.0f, 100.75f}},
        {25, 3, 0.0f, {0, 0, 0}},  // scale 0: every cell at one point
    };
    std::uint32_t seed = 11;
    for (const Region& r : regions) {
        SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height) + " scale " +
                     std::to_string(r.scale));
        CutMask fast = FreshMask(r.width, r.height, r.scale);
        CutMask reference = FreshMask(r.width, r.height, r.scale);
        const std::vector<PathCut> path = RandomPath(seed++, fast, r.position, 1500);
        int lowered = 0;
        for (std::size_t i = 0; i < path.size(); ++i) {
            const PathCut& c = path[i];
            const std::vector<float> before(fast.map().begin(), fast.map().end());
            const CutMask::Outcome a = fast.Cut(c.position, r.position, c.radius, c.refresh);
            const CutMask::Outcome b = reference.CutReference(c.position, r.position, c.radius, c.refresh);
            ASSERT_EQ(a, b) << "cut " << i;
            lowered += a.counter;
            ASSERT_EQ(
                std::memcmp(fast.map().data(), reference.map().data(), fast.map().size() * sizeof(float)), 0)
                << "cut " << i;
            for (std::size_t k = 0; k < before.size(); ++k)
                ASSERT_LE(fast.map()[k], before[k]) << "cut " << i;
            const CutMask::Scratch& s = fast.scratch();
            const CutMask::Scratch& t = reference.scratch();
            ASSERT_EQ(Bits(s.from.x), Bits(t.from.x)) << "cut " << i;
            ASSERT_EQ(Bits(s.from.y), Bits(t.from.y)) << "cut " << i;
            ASSERT_EQ(Bits(s.to.x), Bits(t.to.x)) << "cut " << i;
            ASSERT_EQ(Bits(s.to.y), Bits(t.to.y)) << "cut " << i;
            ASSERT_EQ(Bits(s.num), Bits(t.num)) << "cut " << i;
            ASSERT_EQ(Bits(s.num2), Bits(t.num2)) << "cut " << i;
        }
        // The paths really mow: a fixture that never lowered anything would prove nothing.
        if (r.width > 2 && r.height > 2) {
            EXPECT_GT(lowered, 0);
        }
    }
}

}  // namespace
}  // namespace mower
