// UI geometry and pictures: fills cover exactly their amount of the rectangle from the right
// origin, 9-patch corners keep their size (and shrink without overlapping on a small
// rectangle), and pictures load once, with a plain stand-in and one log line when they are bad.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/engine_fixture.h"
#include "engine/backends/gles/image_library.h"
#include "engine/backends/gles/ui_mesh_builder.h"

namespace mower {
namespace {

struct Mesh2D {
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    double Area() const {
        double a = 0;
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) a += std::abs(TriangleArea(i));
        return a;
    }
    // Area-weighted centre of the covered part.
    glm::dvec2 Centroid() const {
        glm::dvec2 c{0.0};
        double total = 0;
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            double a = std::abs(TriangleArea(i));
            glm::dvec2 m = (glm::dvec2(P(i)) + glm::dvec2(P(i + 1)) + glm::dvec2(P(i + 2))) / 3.0;
            c += m * a;
            total += a;
        }
        return total > 0 ? c / total : c;
    }
    glm::vec2 P(std::size_t k) const { return vertices[indices[k]].position; }
    double TriangleArea(std::size_t i) const {
        glm::dvec2 a = P(i), b = P(i + 1), c = P(i + 2);
        return 0.5 * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    }
};

// A 200 x 100 pixel rectangle with its lower-left corner at (10, 20).
const UiFrame kFrame{{10, 20}, {200, 0}, {0, 100}};

TEST(UiMeshBuilder, FillsCoverTheirAmountFromTheirOrigin) {
    using M = Image::FillMethod;
    struct Case {
        M method;
        int origin;
        float amount;
        glm::dvec2 centroid;  // where the covered part's centre must be, in 0..1 of the rectangle
    };
    const Case cases[] = {
        {M::Horizontal, 0, 0.6f, {0.3, 0.5}},
        {M::Horizontal, 1, 0.25f, {0.875, 0.5}},
        {M::Vertical, 0, 0.5f, {0.5, 0.25}},
        {M::Vertical, 1, 0.1f, {0.5, 0.95}},
        {M::Horizontal, 0, 1.7f, {0.5, 0.5}},  // clamped to the whole
        // Radial from the bottom, clockwise: a quarter is the lower-left quadrant.
        {M::Radial360, 0, 0.25f, {0.25, 0.25}},
        {M::Radial360, 0, 0.5f, {0.25, 0.5}},  // the left half
        {M::Radial360, 1, 0.5f, {0.5, 0.25}},  // from the right: the bottom half
        {M::Radial360, 2, 0.5f, {0.75, 0.5}},  // from the top: the right half
        {M::Radial360, 3, 0.5f, {0.5, 0.75}},  // from the left: the top half
        {M::Radial360, 0, 1.0f, {0.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "method " << int(c.method) << " origin " << c.origin << " amount " << c.amount);
        Mesh2D m;
        UiMeshBuilder(m.vertices, m.indices)
            .Filled(kFrame, c.method, c.origin, c.amount, 0xffffffffu, UiMode::Plain);
        EXPECT_NEAR(m.Area(), 200.0 * 100.0 * std::min(c.amount, 1.0f), 1e-2);
        glm::dvec2 centre = (m.Centroid() - glm::dvec2(10, 20)) / glm::dvec2(200, 100);
        EXPECT_NEAR(centre.x, c.centroid.x, 1e-3);
        EXPECT_NEAR(centre.y, c.centroid.y, 1e-3);
    }
    for (float nothing : {0.0f, -1.0f, std::nanf("")}) {
        Mesh2D m;
        UiMeshBuilder(m.vertices, m.indices)
            .Filled(kFrame, M::Radial360, 0, nothing, 0xffffffffu, UiMode::Plain);
        EXPECT_TRUE(m.indices.empty());
    }
}

TEST(UiMeshBuilder, RadialFillFollowsAnOddAmountExactly) {
    // 0.6 from the bottom, clockwise: left half, then 36 degrees past the top. The edge is cut by
    // angle, as a clock hand would, so the area is the half plus that wedge of the top edge.
    Mesh2D m;
    UiMeshBuilder(m.vertices, m.indices)
        .Filled({{0, 0}, {100, 0}, {0, 100}}, Image::FillMethod::Radial360, 0, 0.6f, 0, UiMode::Plain);
    const glm::vec2 end = m.vertices.back().position;
    EXPECT_NEAR(end.y, 100.0f, 1e-3f);
    EXPECT_NEAR(end.x, 50.0f + 50.0f * std::tan(glm::radians(36.0f)), 1e-2f);
    EXPECT_NEAR(m.Area(), 5000.0 + 0.5 * 50.0 * 50.0 * std::tan(glm::radians(36.0)), 1e-2);
}

TEST(UiMeshBuilder, SlicedCornersKeepTheirSizeAndShrinkWithoutOverlap) {
    struct Case {
        glm::vec2 size;     // canvas units, here also pixels
        float cornerWidth;  // the corner quad's expected width
        std::size_t quads;  // a middle left with no width is not drawn
    };
    const Case cases[] = {{{200, 100}, 20, 9}, {{30, 100}, 15, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.x);
        Mesh2D m;
        const UiFrame f{{0, 0}, {c.size.x, 0}, {0, c.size.y}};
        UiMeshBuilder(m.vertices, m.indices)
            .Sliced(f, c.size, {20, 20, 20, 20}, {64, 64}, 0xffffffffu, UiMode::Sprite);
        ASSERT_EQ(m.indices.size(), c.quads * 6);
        EXPECT_NEAR(m.Area(), double(c.size.x) * c.size.y, 1e-2);
        // First quad: the lower-left corner, with its 20 pixels of picture.
        const UiVertex* corner = &m.vertices[0];
        EXPECT_FLOAT_EQ(corner[3].position.x - corner[0].position.x, c.cornerWidth);
        EXPECT_FLOAT_EQ(corner[1].position.y - corner[0].position.y, 20.0f);
        EXPECT_FLOAT_EQ(corner[3].uv.x - corner[0].uv.x, 20.0f / 64.0f);
        EXPECT_FLOAT_EQ(corner[0].uv.y, 1.0f) << "the bottom of the picture, as rows run down";
        for (const UiVertex& v : m.vertices) {
            EXPECT_GE(v.position.x, 0.0f);
            EXPECT_LE(v.position.x, c.size.x);
        }
    }
}

TEST(UiMeshBuilder, PreserveAspectCentresThePicture) {
    UiFrame f = UiMeshBuilder::FitAspect(kFrame, 1.0f);  // a square picture in a 2:1 rectangle
    EXPECT_FLOAT_EQ(f.origin.x, 60.0f);
    EXPECT_FLOAT_EQ(f.origin.y, 20.0f);
    EXPECT_FLOAT_EQ(f.ex.x, 100.0f);
    EXPECT_FLOAT_EQ(f.ey.y, 100.0f);
}

class ImageLibraryTest : public test::EngineTest {};

TEST_F(ImageLibraryTest, PicturesLoadOnceAndBadOnesStandInPlainWithOneLogLine) {
    std::ifstream in(std::string(MOWER_SOURCE_DIR) + "/resources/ui/knob.png", std::ios::binary);
    std::stringstream png;
    png << in.rdbuf();
    WriteResource("p/good.png", png.str());
    WriteResource("p/good.json", R"({"border": [4, 5, 6, 7]})");
    WriteResource("p/oddborder.png", png.str());
    WriteResource("p/oddborder.json", R"({"border": [4, -5, 6], "scale": 2})");
    WriteResource("p/garbage.png", "GIF89a but not really");
    struct Case {
        const char* name;
        bool standIn;
        glm::vec4 border;
        const char* log;  // expected in the log, "" for nothing
    };
    const Case cases[] = {
        {"p/good", false, {4, 5, 6, 7}, ""},
        {"p/oddborder", false, {0, 0, 0, 0}, "needs four numbers"},
        {"p/garbage", true, {0, 0, 0, 0}, "not an image"},
        {"p/missing", true, {0, 0, 0, 0}, "no picture file"},
    };
    ImageLibrary images;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::TakeCaptured();
        const int id = images.Find(c.name);
        EXPECT_EQ(images.Find(c.name), id) << "loaded once";
        const ImageLibrary::Picture& p = images.Get(id);
        EXPECT_EQ(p.standIn, c.standIn);
        EXPECT_EQ(p.border, c.border);
        if (c.standIn) {
            EXPECT_EQ(p.width, 1);
            EXPECT_EQ(p.rgba, (std::vector<std::uint8_t>{255, 255, 255, 255}));
        } else {
            EXPECT_EQ(p.width, 64);
            EXPECT_EQ(p.rgba.size(), 64u * 64 * 4);
        }
        auto lines = Log::TakeCaptured();
        if (*c.log) {
            EXPECT_TRUE(LogHas(lines, c.log));
            EXPECT_LE(lines.size(), 2u) << "a line for the fault, at most one more for its detail";
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
    EXPECT_EQ(images.Find(""), kWhiteTexture);
}

}  // namespace
}  // namespace mower
