// Grass mesh builder: empty and degenerate maps, the full sheet and where its edge lies, every
// square configuration checked by its geometry (winding, area, corners), the 0.7 threshold and
// the interpolated edge, the outline query on small maps, buffer reuse across rebuilds, and the
// tiled reusing builder against the plain one (same triangles, same box, same outlines) over maps
// mown by random mower paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/baseline/mesh_builder_baseline.h"
#include "field/cut_mask.h"
#include "field/mesh_builder.h"
#include "tests/field/sheet_compare.h"

namespace mower {
namespace {

// Levels in the builder's layout, x-major.
struct Levels {
    int width, height;
    std::vector<float> values;
    Levels(int w, int h, float fill = 0.0f) : width(w), height(h), values(std::size_t(w * h), fill) {}
    float& at(int x, int y) { return values[std::size_t(x * height + y)]; }
};

Levels FullWithBorder(int w, int h) {
    Levels map(w, h);
    for (int x = 1; x + 1 < w; ++x) {
        for (int y = 1; y + 1 < h; ++y) map.at(x, y) = 1.0f;
    }
    return map;
}

double TriangleCross(const GrassMeshData& mesh, std::size_t t) {
    const glm::vec3& a = mesh.vertices[std::size_t(mesh.triangles[t * 3])];
    const glm::vec3& b = mesh.vertices[std::size_t(mesh.triangles[t * 3 + 1])];
    const glm::vec3& c = mesh.vertices[std::size_t(mesh.triangles[t * 3 + 2])];
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// Area covered by the mesh; fails if any triangle runs counter-clockwise.
double ClockwiseArea(const GrassMeshData& mesh) {
    double area = 0.0;
    for (std::size_t t = 0; t < mesh.triangles.size() / 3; ++t) {
        const double cross = TriangleCross(mesh, t);
        EXPECT_LE(cross, 1e-12) << "triangle " << t << " runs counter-clockwise";
        area -= cross / 2.0;
    }
    return area;
}

// Undirected edges used by exactly one triangle: the mesh's true boundary, counted independently.
std::set<std::pair<int, int>> BoundaryEdges(const GrassMeshData& mesh) {
    std::map<std::pair<int, int>, int> uses;
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            int a = mesh.triangles[t + std::size_t(k)], b = mesh.triangles[t + std::size_t((k + 1) % 3)];
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    }
    std::set<std::pair<int, int>> edges;
    for (const auto& [edge, count] : uses) {
        if (count == 1) edges.insert(edge);
    }
    return edges;
}

GrassMeshData Build(MeshBuilder& builder, const Levels& map, float squareSize = 1.0f) {
    builder.GenerateMesh(map.values, map.width, map.height, squareSize);
    return builder.mesh();
}

template <typename T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

void ExpectSameBits(const GrassMeshData& a, const GrassMeshData& b) {
    EXPECT_EQ(a.triangles, b.triangles);
    EXPECT_TRUE(SameBits(a.vertices, b.vertices));
    EXPECT_TRUE(SameBits(a.normals, b.normals));
    EXPECT_TRUE(SameBits(a.uvs, b.uvs));
}

// What the tiled builder owes the plain one: the same triangles (corners' positions, normals and
// uvs, bit for bit), no stray vertex, and the box a pass over its vertices gives.
void ExpectSameSheet(const MeshBuilder& builder, const GrassMeshData& expected) {
    const GrassMeshData& got = builder.mesh();
    EXPECT_EQ(test::SheetTriangles(got.vertices, got.normals, got.uvs, got.triangles),
              test::SheetTriangles(expected.vertices, expected.normals, expected.uvs, expected.triangles));
    EXPECT_TRUE(test::EveryVertexUsed(got.vertices.size(), got.triangles));
    const auto box = test::PassBox(got.vertices);
    EXPECT_TRUE(test::SameBitsVec3(builder.boundsMin(), box[0]));
    EXPECT_TRUE(test::SameBitsVec3(builder.boundsMax(), box[1]));
    // The plain build's box is the same one: the two lists hold the same points.
    const auto plainBox = test::PassBox(expected.vertices);
    EXPECT_TRUE(test::SameBitsVec3(box[0], plainBox[0]) && test::SameBitsVec3(box[1], plainBox[1]));
}

TEST(MeshBuilder, MapsWithoutGrassOrSquaresGiveAnEmptyMesh) {
    struct Case {
        std::string name;
        Levels map;
        std::size_t spanLength;
    };
    const Case cases[] = {
        {"all zero", Levels(6, 6, 0.0f), 36},       {"one column", Levels(1, 5, 1.0f), 5},
        {"one row", Levels(5, 1, 1.0f), 5},         {"no cells", Levels(0, 0), 0},
        {"span too short", Levels(4, 4, 1.0f), 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshBuilder builder;
        builder.GenerateMesh(std::span<const float>(c.map.values.data(), c.spanLength), c.map.width,
                             c.map.height, 1.0f);
        EXPECT_TRUE(builder.vertices().empty());
        EXPECT_TRUE(builder.triangles().empty());
        EXPECT_TRUE(builder.normals().empty());
        EXPECT_TRUE(builder.uvs().empty());
        EXPECT_TRUE(builder.CalculateMeshOutlines().empty());
    }
}

// A fresh region: one flat sheet that ends 0.7 of a cell in from the border nodes.
TEST(MeshBuilder, FullMapGivesOneSheetInsideTheBorder) {
    for (float size : {1.0f, 0.5f}) {
        SCOPED_TRACE(size);
        const int w = 8, h = 6, a = w - 2, b = h - 2;  // a x b inner nodes
        MeshBuilder builder;
        const GrassMeshData mesh = Build(builder, FullWithBorder(w, h), size);
        EXPECT_EQ(mesh.vertices.size(), std::size_t(a * b + 2 * a + 2 * b));
        EXPECT_EQ(mesh.triangles.size() / 3,
                  std::size_t((a - 1) * (b - 1) * 2 + (2 * (a - 1) + 2 * (b - 1)) * 2 + 4));
        // The sheet spans the inner nodes plus 0.3 of a cell, less a corner triangle at each corner.
        const double expected = ((a - 1 + 0.6) * (b - 1 + 0.6) - 4 * 0.045) * size * size;
        EXPECT_NEAR(ClockwiseArea(mesh), expected, 1e-4);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const glm::vec3& v : mesh.vertices) {
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
            EXPECT_EQ(v.z, 0.0f);
        }
        // Nodes sit half a cell in from the grid's extent, which is centred on the origin.
        EXPECT_NEAR(minX, (-w / 2.0f + 0.5f + 0.7f) * size, 1e-5);
        EXPECT_NEAR(maxX, (w / 2.0f - 0.5f - 0.7f) * size, 1e-5);
        EXPECT_NEAR(minY, (-h / 2.0f + 0.5f + 0.7f) * size, 1e-5);
        EXPECT_NEAR(maxY, (h / 2.0f - 0.5f - 0.7f) * size, 1e-5);
        for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
            EXPECT_EQ(mesh.normals[i], glm::vec3(0.0f, 0.0f, -1.0f));
            EXPECT_EQ(mesh.uvs[i], glm::vec2(mesh.vertices[i].x, mesh.vertices[i].y));
        }
        // Every vertex is a distinct point: shared nodes are emitted once.
        std::set<std::pair<float, float>> points;
        for (const glm::vec3& v : mesh.vertices) points.insert({v.x, v.y});
        EXPECT_EQ(points.size(), mesh.vertices.size());
    }
}

// Each configuration of one square with corner levels 1 and 0, judged by its shape: grass
// corners included and cut corners left out, clockwise triangles, and the area the 0.7 crossing
// gives (edge points 0.3 of a cell from the grass corner).
TEST(MeshBuilder, EverySquareConfigurationCoversItsGrassCorners) {
    for (int configuration = 0; configuration < 16; ++configuration) {
        SCOPED_TRACE(configuration);
        Levels map(2, 2);
        const bool tl = configuration & 8, tr = configuration & 4, br = configuration & 2,
                   bl = configuration & 1;
        map.at(0, 1) = tl ? 1.0f : 0.0f;
        map.at(1, 1) = tr ? 1.0f : 0.0f;
        map.at(1, 0) = br ? 1.0f : 0.0f;
        map.at(0, 0) = bl ? 1.0f : 0.0f;
        const int corners = int(tl) + int(tr) + int(br) + int(bl);
        const bool saddle = configuration == 5 || configuration == 10;
        const double area = corners == 0   ? 0.0
                            : corners == 1 ? 0.045
                            : saddle       ? 1.0 - 2 * 0.245
                            : corners == 2 ? 0.3
                            : corners == 3 ? 1.0 - 0.245
                                           : 1.0;
        const std::size_t points = corners == 0   ? 0
                                   : corners == 1 ? 3
                                   : saddle       ? 6
                                   : corners == 2 ? 4
                                   : corners == 3 ? 5
                                                  : 4;

        MeshBuilder builder;
        const GrassMeshData mesh = Build(builder, map);
        EXPECT_EQ(mesh.vertices.size(), points);
        EXPECT_EQ(mesh.triangles.size(), 3 * std::size_t(PredictGeneratedTrianglesCount(configuration)));
        EXPECT_EQ(mesh.triangles.size(), points >= 3 ? 3 * (points - 2) : 0);
        EXPECT_NEAR(ClockwiseArea(mesh), area, 1e-5);
        // One polygon, fanned from its first point.
        for (std::size_t t = 0; t < mesh.triangles.size() / 3; ++t) {
            EXPECT_EQ(mesh.triangles[t * 3], 0);
            EXPECT_EQ(mesh.triangles[t * 3 + 1], int(t + 1));
            EXPECT_EQ(mesh.triangles[t * 3 + 2], int(t + 2));
        }
        auto has = [&](float x, float y) {
            for (const glm::vec3& v : mesh.vertices) {
                if (v.x == x && v.y == y) return true;
            }
            return false;
        };
        EXPECT_EQ(has(-0.5f, 0.5f), tl);
        EXPECT_EQ(has(0.5f, 0.5f), tr);
        EXPECT_EQ(has(0.5f, -0.5f), br);
        EXPECT_EQ(has(-0.5f, -0.5f), bl);
    }
    EXPECT_EQ(PredictGeneratedTrianglesCount(-1), 0);
    EXPECT_EQ(PredictGeneratedTrianglesCount(16), 0);
}

TEST(MeshBuilder, ThresholdCountsAsGrassAndEdgesSitWhereTheLevelCrossesIt) {
    struct Case {
        float centre;
        std::size_t triangles;
        double area;
    };
    // A single grass node in a 3 x 3 map: four corner triangles, which shrink to a point at exactly 0.7.
    for (const Case& c :
         {Case{0.7f, 4, 0.0}, Case{std::nextafter(0.7f, 0.0f), 0, 0.0}, Case{1.0f, 4, 4 * 0.045}}) {
        SCOPED_TRACE(c.centre);
        Levels map(3, 3);
        map.at(1, 1) = c.centre;
        MeshBuilder builder;
        const GrassMeshData mesh = Build(builder, map);
        EXPECT_EQ(mesh.triangles.size(), 3 * c.triangles);
        EXPECT_NEAR(ClockwiseArea(mesh), c.area, 1e-6);
        // Zero-area triangles still get the sheet's normal, never a zero vector.
        for (const glm::vec3& n : mesh.normals) EXPECT_EQ(n, glm::vec3(0.0f, 0.0f, -1.0f));
    }
    // Bottom-left grass at 0.9: the right edge towards 0.1 is cut a quarter of the way along, the
    // upper edge towards 0 two ninths of the way.
    Levels map(2, 2);
    map.at(0, 0) = 0.9f;
    map.at(1, 0) = 0.1f;
    MeshBuilder builder;
    const GrassMeshData mesh = Build(builder, map);
    ASSERT_EQ(mesh.vertices.size(), 3u);
    EXPECT_NEAR(mesh.vertices[0].y, -0.5f + 0.2f / 0.9f, 1e-6);  // centreLeft
    EXPECT_NEAR(mesh.vertices[0].x, -0.5f, 1e-6);
    EXPECT_NEAR(mesh.vertices[1].x, -0.5f + 0.25f, 1e-6);  // centreBottom
    EXPECT_NEAR(mesh.vertices[1].y, -0.5f, 1e-6);
}

// A sheet with one cell mown out of its middle: an outer loop through the 20 edge points along the
// border and a loop of 4 around the hole; each step of a loop is a true boundary edge and the two
// loops use every one of them. A second query finds nothing new.
TEST(MeshBuilder, OutlinesFollowTheSheetEdgeAndTheHoles) {
    Levels map = FullWithBorder(7, 7);
    map.at(3, 3) = 0.0f;
    MeshBuilder builder;
    const GrassMeshData mesh = Build(builder, map);
    const std::vector<std::vector<int>> outlines = builder.CalculateMeshOutlines();
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_EQ(outlines[0].size(), 21u);
    EXPECT_EQ(outlines[1].size(), 5u);
    const std::set<std::pair<int, int>> boundary = BoundaryEdges(mesh);
    std::set<std::pair<int, int>> walked;
    for (const std::vector<int>& loop : outlines) {
        EXPECT_EQ(loop.front(), loop.back());
        for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
            const std::pair<int, int> edge{std::min(loop[i], loop[i + 1]), std::max(loop[i], loop[i + 1])};
            EXPECT_TRUE(boundary.count(edge)) << loop[i] << "-" << loop[i + 1];
            walked.insert(edge);
        }
    }
    EXPECT_EQ(walked, boundary);
    EXPECT_EQ(builder.CalculateMeshOutlines(), outlines);

    // A block and a diagonal pair of grass nodes: the pair joins through its saddle square, so
    // there are two loops; the plain builder walks them identically.
    Levels patches(8, 4);
    patches.at(1, 1) = patches.at(1, 2) = patches.at(2, 1) = patches.at(2, 2) = 1.0f;
    patches.at(5, 1) = patches.at(6, 2) = 1.0f;
    MeshBuilderBaseline plain;
    plain.GenerateMesh(patches.values, patches.width, patches.height, 1.0f);
    Build(builder, patches);
    EXPECT_EQ(builder.CalculateMeshOutlines(), plain.CalculateMeshOutlines());
    ASSERT_EQ(builder.outlines().size(), 2u);
    EXPECT_EQ(builder.outlines()[0].size(), 9u);
}

// Rebuilds restart the vertex numbering and fill the same buffers: nothing moves after the first.
TEST(MeshBuilder, RebuildsReuseTheirBuffers) {
    CutMask mask(30, 30);
    mask.GenerateMap();
    MeshBuilder builder;
    builder.GenerateMesh(mask.map(), mask.width(), mask.height(), mask.scale());
    const GrassMeshData first = builder.mesh();
    const void* vertices = builder.vertices().data();
    const void* triangles = builder.triangles().data();
    const void* normals = builder.normals().data();
    const void* uvs = builder.uvs().data();

    builder.GenerateMesh(mask.map(), mask.width(), mask.height(), mask.scale());
    ExpectSameBits(builder.mesh(), first);

    // A checkerboard gives the densest mesh a map of this size can have.
    Levels checker(30, 30);
    for (int x = 0; x < 30; ++x) {
        for (int y = 0; y < 30; ++y) checker.at(x, y) = (x + y) % 2 ? 1.0f : 0.0f;
    }
    Build(builder, checker);
    EXPECT_GT(builder.triangles().size(), first.triangles.size());
    for (int i = 0; i < 40; ++i) {
        mask.Cut({float(i % 13) - 6.0f, 0.0f, float(i % 7) * 2.0f - 6.0f}, {0, 0, 0}, 1.5f, true);
        builder.GenerateMesh(mask.map(), mask.width(), mask.height(), mask.scale());
    }
    EXPECT_EQ(builder.vertices().data(), vertices);
    EXPECT_EQ(builder.triangles().data(), triangles);
    EXPECT_EQ(builder.normals().data(), normals);
    EXPECT_EQ(builder.uvs().data(), uvs);

    // A map of another size gets a grid of its own and the right mesh.
    const Levels small = FullWithBorder(5, 19);
    MeshBuilderBaseline plain;
    Build(builder, small);
    ExpectSameSheet(builder, plain.GenerateMesh(small.values, 5, 19, 1.0f));
    EXPECT_EQ(builder.gridWidth(), 5);
}

// A rebuild redoes the tiles round the nodes that changed and keeps the others where they are;
// what it keeps and redoes together is still the plain build's sheet.
TEST(MeshBuilder, RebuildsRedoOnlyTheTilesWhoseSquaresChanged) {
    struct Step {
        const char* what;
        std::vector<std::pair<int, int>> cells;  // set to `level`
        float level;
        int tiles;
    };
    const int t = MeshBuilder::kTile;
    const Step steps[] = {
        {"one node inside a tile", {{t + 3, t + 3}}, 0.2f, 1},
        {"the same node lower, its neighbours still grass", {{t + 3, t + 3}}, 0.1f, 1},
        {"a node on a tile corner", {{2 * t, 2 * t}}, 0.0f, 4},
        {"a hole of 5 x 5", {}, 0.3f, 1},
        {"its middle cut lower", {{3, 3}}, 0.05f, 1},
        {"two tiles apart", {{3, 3 * t + 3}, {5 * t + 3, 3}}, 0.0f, 2},
        {"nothing", {}, 0.0f, 0},
        {"grass on the last column", {{6 * t, 3}}, 1.0f, 1},
    };
    Levels map = FullWithBorder(6 * t + 1, 6 * t + 1);
    MeshBuilder builder;
    MeshBuilderBaseline plain;
    Build(builder, map, 0.25f);
    EXPECT_EQ(builder.tilesRebuilt(), 36);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (std::string(step.what) == "a hole of 5 x 5") {
            for (int x = 1; x <= 5; ++x)
                for (int y = 1; y <= 5; ++y) map.at(x, y) = step.level;
        }
        for (auto [x, y] : step.cells) map.at(x, y) = step.level;
        Build(builder, map, 0.25f);
        EXPECT_EQ(builder.tilesRebuilt(), step.tiles);
        ExpectSameSheet(builder, plain.GenerateMesh(map.values, map.width, map.height, 0.25f));
    }
}

// Maps mown by random mower paths, and maps of random levels (saddles, exact 0.7 values, equal
// neighbours), give the same triangles, box and outlines from the tiled builder as from the plain
// one, the same lists bit for bit as a fresh tiled builder (whatever came before), and the plain
// build's own lists bit for bit from a builder with one tile. The plain builder recalculates
// its normals from the winding, so this also holds the directly written normals to those. Each
// rebuild redoes only the tiles round the cut.
TEST(MeshBuilder, ReusingBuilderMatchesThePlainOne) {
    struct Region {
        int width, height;
        float scale;
    };
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const Region& r : {Region{43, 43, 0.25f}, Region{40, 40, 1.0f}, Region{7, 13, 0.5f},
                            Region{2, 2, 1.0f}, Region{3, 30, 2.0f}}) {
        SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height));
        CutMask mask(r.width, r.height, r.scale);
        mask.GenerateMap();
        MeshBuilder builder, oneTile(1 << 20);
        MeshBuilderBaseline plain;
        const int tiles =
            ((r.width - 2) / MeshBuilder::kTile + 1) * ((r.height - 2) / MeshBuilder::kTile + 1);
        auto check = [&](const GrassMeshData& expected, const std::string& what, std::span<const float> map) {
            SCOPED_TRACE(what);
            ExpectSameSheet(builder, expected);
            // The lists are a function of the map alone: a fresh builder makes the same bits.
            MeshBuilder fresh;
            fresh.GenerateMesh(map, r.width, r.height, r.scale);
            ExpectSameBits(builder.mesh(), fresh.mesh());
            ExpectSameBits(oneTile.mesh(), expected);
            const std::vector<std::vector<int>> plainLoops = plain.CalculateMeshOutlines();
            EXPECT_EQ(test::OutlinePoints(builder.CalculateMeshOutlines(), builder.vertices()),
                      test::OutlinePoints(plainLoops, expected.vertices));
            EXPECT_EQ(oneTile.CalculateMeshOutlines(), plainLoops);
        };
        glm::vec3 at{0.0f};
        int tilesRebuilt = 0;
        for (int i = 0; i < 60; ++i) {
            at.x = std::clamp(at.x + (unit(random) - 0.5f) * 3.0f * r.scale, -r.width * r.scale,
                              r.width * r.scale);
            at.z = std::clamp(at.z + (unit(random) - 0.5f) * 3.0f * r.scale, -r.height * r.scale,
                              r.height * r.scale);
            mask.Cut(at, {0, 0, 0}, (0.75f + unit(random)) * r.scale, true);
            builder.GenerateMesh(mask.map(), mask.width(), mask.height(), mask.scale());
            oneTile.GenerateMesh(mask.map(), mask.width(), mask.height(), mask.scale());
            if (i > 0) tilesRebuilt += builder.tilesRebuilt();
            const GrassMeshData expected =
                plain.GenerateMesh(mask.map(), mask.width(), mask.height(), mask.scale());
            if (i % 5 == 0) {
                check(expected, "cut " + std::to_string(i), mask.map());
            } else {
                ExpectSameSheet(builder, expected);
            }
        }
        // On the big regions a cut redoes a few tiles, not the whole sheet.
        if (tiles >= 16) EXPECT_LT(tilesRebuilt, 59 * tiles / 3);
        for (int i = 0; i < 20; ++i) {
            Levels map(r.width, r.height);
            const float pick[] = {0.0f, 0.7f, 1.0f, 0.69999f, 0.3f};
            for (float& level : map.values) level = i % 2 ? unit(random) : pick[int(unit(random) * 4.999f)];
            const GrassMeshData expected = plain.GenerateMesh(map.values, r.width, r.height, r.scale);
            Build(builder, map, r.scale);
            Build(oneTile, map, r.scale);
            check(expected, "map " + std::to_string(i), map.values);
        }
    }
}

}  // namespace
}  // namespace mower
