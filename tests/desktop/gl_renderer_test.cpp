// The GL side on a real GL ES context: a shader that does not compile is logged with the
// driver's own message and nothing crashes; meshes go to the GPU only when their version
// changed; the glyph atlas only when it gained glyphs; the draw calls counted are the batches.
// Without a display each test runs itself again under xvfb-run (skipped where that is missing).
#include <GLES3/gl3.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/engine_fixture.h"
#include "engine/backends/gles/frame_builder.h"
#include "engine/backends/gles/gl_program.h"
#include "engine/backends/gles/hidden_gl_window.h"
#include "engine/backends/gles/renderer.h"
#include "platform/render.h"
#include "platform/screen.h"
#include "platform/ui.h"

namespace mower {
namespace {

constexpr int kW = 270, kH = 480;

enum class Where { Here, Child, Skip };

// Runs the body here with a display; otherwise runs this one test again in a child under a
// virtual display and reports its result.
Where RunHereOrInXvfb() {
    const char* display = std::getenv("DISPLAY");
    if ((display && *display) || std::getenv("MOWER_GL_CHILD")) return Where::Here;
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) return Where::Skip;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(info->test_suite_name()) + "." + info->name();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string cmd = "MOWER_GL_CHILD=1 xvfb-run -a -s '-screen 0 640x480x24' '" + self +
                            "' --gtest_filter=" + filter + " > /dev/null 2>&1";
    const int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0)
        << "the test failed under xvfb-run; run it with a display to see why: " << filter;
    return Where::Child;
}

class GlRendererTest : public test::EngineTest {
protected:
    void SetUp() override {
        const Where where = RunHereOrInXvfb();
        if (where == Where::Skip) FAIL() << "no display and no xvfb-run (tools/setup.sh installs it)";
        here_ = where == Where::Here;
        if (!here_) return;
        EngineTest::SetUp();
        window_ = std::make_unique<HiddenGlWindow>(kW, kH);
        ASSERT_TRUE(window_->ok()) << window_->error();
        Screen::SetSize(kW, kH);
        std::ifstream in(std::string(MOWER_SOURCE_DIR) + "/resources/fonts.json");
        std::stringstream fonts;
        fonts << in.rdbuf();
        WriteResource("fonts.json", fonts.str());
    }
    void TearDown() override {
        if (!here_) return;
        renderer_.reset();
        window_.reset();
        EngineTest::TearDown();
    }
    IRenderer& Renderer() {
        if (!renderer_) {
            renderer_ = MakeGlesRenderer();
            EXPECT_TRUE(renderer_->Init());
        }
        return *renderer_;
    }
    FrameStats Draw() {
        Frame();
        Renderer().Render(kW, kH);
        return Renderer().LastFrame();
    }

    bool here_ = false;
    std::unique_ptr<HiddenGlWindow> window_;
    std::unique_ptr<IRenderer> renderer_;
};

TEST_F(GlRendererTest, ABrokenShaderIsLoggedWithTheDriversMessage) {
    if (!here_) return;
    Log::TakeCaptured();
    GlProgram program;
    EXPECT_FALSE(program.Build(
        "probe", "#version 300 es\nvoid main() { gl_Position = vec4(oops); }\n",
        "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1); }\n"));
    EXPECT_FALSE(program.valid());
    auto lines = Log::TakeCaptured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_NE(lines[0].text.find("shader probe (vertex) does not compile"), std::string::npos)
        << lines[0].text;
    EXPECT_NE(lines[0].text.find("oops"), std::string::npos)
        << "the driver's log names the fault: " << lines[0].text;
    // A good pair still builds afterwards.
    EXPECT_TRUE(program.Build(
        "probe", "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n",
        "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1); }\n"));
}

TEST_F(GlRendererTest, MeshesGoToTheGpuOnlyWhenTheirVersionChanged) {
    if (!here_) return;
    // Enough of each kind to keep the instanced draws (fewer would merge into the world geometry).
    const int copies = int(ScenePass::kInstancedFrom);
    std::string roots =
        R"({"name": "Camera", "tag": "MainCamera", "position": [0, 0, -30], "components": [{"type": "Camera"}]})";
    for (int i = 0; i < copies; ++i) {
        for (const char* kind : {"cube", "cone"})
            roots += std::string(R"(, {"name": ")") + kind + std::to_string(i) + R"(", "position": [)" +
                     std::to_string(i * 2 - copies) + ", " + (kind[1] == 'u' ? "0" : "3") +
                     R"(, 0], "components": [{"type": "MeshFilter", "mesh": ")" + kind +
                     R"("}, {"type": "MeshRenderer"}]})";
    }
    WriteScene("Props", R"({"roots": [)" + roots + "]}");
    LoadNow("Props");
    // The cones share one mesh of their own, which the steps change.
    Mesh* own = FindByPath("cone0")->GetComponent<MeshFilter>()->ownMesh();
    std::shared_ptr<Mesh> shared = FindByPath("cone0")->GetComponent<MeshFilter>()->sharedMesh();
    for (int i = 1; i < copies; ++i)
        FindByPath("cone" + std::to_string(i))->GetComponent<MeshFilter>()->SetMesh(shared);
    struct Step {
        const char* what;
        std::function<void()> change;
        int uploads;
    };
    const Step steps[] = {
        {"first frame: the shared cube and the cone's own copy", [] {}, 2},
        {"nothing changed", [] {}, 0},
        {"the cone's mesh rebuilt", [&] { own->SetUV(std::vector<glm::vec2>(own->vertices().size())); }, 1},
        {"rebuilt twice in one frame is one upload",
         [&] {
             own->RecalculateNormals();
             own->RecalculateNormals();
         },
         1},
        {"moved, not rebuilt",
         [&] {
             Transform& t = FindByPath("cone0")->transform();
             t.SetLocalPosition({1.5f, t.localPosition().y, t.localPosition().z});
         },
         0},
    };
    for (const Step& s : steps) {
        s.change();
        FrameStats stats = Draw();
        EXPECT_EQ(stats.meshUploads, s.uploads) << s.what;
        EXPECT_EQ(stats.drawCalls, 2) << s.what << ": each kind shares one instanced draw";
        EXPECT_EQ(stats.triangles, copies * (12 + int(own->triangleCount()))) << s.what;
    }
}

TEST_F(GlRendererTest, TheAtlasGoesToTheGpuOnlyWhenItGainedGlyphs) {
    if (!here_) return;
    if (!std::filesystem::exists("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"))
        FAIL() << "Noto Sans is not installed (tools/setup.sh installs it)";
    WriteScene("Hud", R"({"roots": [
      {"name": "UI", "components": [{"type": "Canvas"}], "children": [
        {"name": "label", "components": [{"type": "RectTransform", "sizeDelta": [600, 100]},
                                         {"type": "Text", "text": "Score 10"}]}]}
    ]})");
    LoadNow("Hud");
    Text* label = FindByPath("UI/label")->GetComponent<Text>();
    struct Step {
        const char* what;
        std::string text;
        int uploads;
    };
    const Step steps[] = {
        {"first text", "Score 10", 1},
        {"the same glyphs", "Score 10", 0},
        {"glyphs already there", "Score 01", 0},
        {"a new glyph", "Score 17", 1},
    };
    for (const Step& s : steps) {
        label->text = s.text;
        FrameStats stats = Draw();
        EXPECT_EQ(stats.atlasUploads, s.uploads) << s.what;
        EXPECT_EQ(stats.drawCalls, 1) << s.what;
    }
}

// A camera drawing into part of the screen (the shop's preview panel): the scene lands inside
// its rectangle, centred there, and the rest of the frame keeps the clear colour.
TEST_F(GlRendererTest, ACameraViewportKeepsTheSceneInsideItsRectangle) {
    if (!here_) return;
    WriteResource("materials/red.json", R"({"color": [1, 0, 0, 1], "unlit": true})");
    WriteScene("Panel", R"({"roots": [
      {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera", "backgroundColor": "#0000ff",
         "fieldOfView": 30, "viewportOrigin": [0, 0.5], "viewportSize": [1, 0.25]}]},
      {"name": "Box", "position": [0, 0, 10], "scale": [1, 1, 1],
       "components": [{"type": "MeshFilter", "mesh": "cube"}, {"type": "MeshRenderer", "materials": ["red"]}]}
    ]})");
    LoadNow("Panel");
    Draw();
    auto pixel = [](int x, int y) {
        unsigned char p[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return std::string(p[0] > 128 ? "red" : p[2] > 128 ? "blue" : "other");
    };
    // The rectangle runs from y 240 to 360; its centre is (135, 300).
    EXPECT_EQ(pixel(kW / 2, 300), "red");
    EXPECT_EQ(pixel(kW / 2, 200), "blue") << "below the rectangle";
    EXPECT_EQ(pixel(kW / 2, 400), "blue") << "above the rectangle";
    // The cube is 1 unit at 10 units with a 30 degree view of a 120 pixel tall rectangle: about
    // 22 pixels; on a whole-screen view it would be about 90.
    int top = 300;
    while (top < kH && pixel(kW / 2, top) == "red") ++top;
    EXPECT_NEAR(top - 300, 11, 3);
}

// Merged copies stay on the GPU between frames and only the changed range is sent again: a
// prop that moved draws at its new place once it is merged again, its still neighbour stays.
TEST_F(GlRendererTest, KeptCopiesOnTheGpuFollowAMovedProp) {
    if (!here_) return;
    WriteResource("materials/red.json", R"({"color": [1, 0, 0, 1], "unlit": true})");
    WriteResource("materials/green.json", R"({"color": [0, 1, 0, 1], "unlit": true})");
    WriteScene("Props", R"({"roots": [
      {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera", "backgroundColor": "#0000ff",
         "fieldOfView": 60}]},
      {"name": "Left", "position": [-2, 0, 10],
       "components": [{"type": "MeshFilter", "mesh": "cube"}, {"type": "MeshRenderer", "materials": ["red"]}]},
      {"name": "Still", "position": [0, 3, 10],
       "components": [{"type": "MeshFilter", "mesh": "cube"}, {"type": "MeshRenderer", "materials": ["green"]}]}
    ]})");
    LoadNow("Props");
    auto pixel = [](int x, int y) {
        unsigned char p[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return std::string(p[0] > 128 ? "red" : p[1] > 128 ? "green" : p[2] > 128 ? "blue" : "other");
    };
    // 60 degrees over 480 pixels at 10 units: about 41.6 pixels a unit.
    const int left = kW / 2 - 83, right = kW / 2 + 83, up = kH / 2 + 125;
    Draw();
    ASSERT_EQ(pixel(left, kH / 2), "red");
    ASSERT_EQ(pixel(kW / 2, up), "green");
    FindByPath("Left")->transform().SetLocalPosition({2, 0, 10});
    for (int f = 0; f < 12; ++f) Draw();
    EXPECT_EQ(pixel(right, kH / 2), "red");
    EXPECT_EQ(pixel(left, kH / 2), "blue");
    EXPECT_EQ(pixel(kW / 2, up), "green");
}

}  // namespace
}  // namespace mower
