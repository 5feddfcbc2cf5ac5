// The rectangle a name label keeps clear of the HUD against what the renderer really draws: for
// every bot nickname, near and far from the camera, in portrait and landscape, the glyphs
// (outline included) lie inside the rectangle the label checks, and the rectangle is not so wide
// that labels vanish far from any panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/engine_fixture.h"
#include "engine/backends/gles/frame_builder.h"
#include "match/GameMain.h"
#include "match/KeepOffHud.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/screen.h"

namespace mower {
namespace {

namespace fs = std::filesystem;

class LabelExtentTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::ifstream in(fs::path(MOWER_SOURCE_DIR) / "resources/fonts.json", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        WriteResource("fonts.json", ss.str());
    }
    void TearDown() override {
        Screen::SetSize(1080, 1920);  // the headless default, for the tests after this one
        EngineTest::TearDown();
    }
    FrameBuilder builder;
};

// Portrait and landscape, phone and desktop sizes: the backend and the label's check must size
// the text by the same rule on each, and a far label must read about as large in landscape as in
// portrait (the HUD beside it keeps its size too).
TEST_F(LabelExtentTest, TheCheckedRectangleHoldsEveryNicknameAsDrawn) {
    if (!fs::exists("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"))
        FAIL() << "Noto Sans is not installed (tools/setup.sh installs it)";
    // The match camera's look down at the field, and a label as the bot templates have it.
    WriteScene("Labels", R"({"roots": [
      {"name": "Camera", "tag": "MainCamera", "position": [0, 22, -14], "rotation": [58, 0, 0],
       "components": [{"type": "Camera", "fieldOfView": 50, "farClipPlane": 500}]},
      {"name": "nameText", "position": [0, 2.3, 0], "components": [
        {"type": "TextMesh", "characterSize": 0.6, "alignment": "Center", "color": [1, 1, 1, 1],
         "outlineColor": "#101010d9", "outlineWidth": 0.07, "minScreenHeight": 46},
        {"type": "KeepOffHud"}]}]})");
    LoadNow("Labels");
    GameObject* go = FindByPath("nameText");
    ASSERT_NE(go, nullptr);
    TextMesh* label = go->GetComponent<TextMesh>();
    KeepOffHud* guard = go->GetComponent<KeepOffHud>();
    const Camera& camera = *Camera::main();
    struct Size {
        int w, h;
        float farHeight = 0;  // drawn height of the far label
    };
    Size sizes[] = {{540, 960}, {1080, 1920}, {1920, 1080}, {1280, 720}};
    for (Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        Screen::SetSize(size.w, size.h);
        float widest = 0;  // how much wider than drawn the rectangle gets
        // The middle of the screen, the far top corner and the near bottom, where labels are
        // biggest (as shares of the screen; z is the label's height over the ground).
        for (glm::vec3 spot :
             {glm::vec3(0.5f, 0.5f, 2.3f), glm::vec3(0.15f, 0.94f, 2.3f), glm::vec3(0.8f, 0.1f, 6.0f)}) {
            glm::vec3 at;
            ASSERT_TRUE(camera.ScreenToGround({spot.x * float(size.w), spot.y * float(size.h)}, at, spot.z));
            go->transform().SetPosition(at);
            for (const std::string& name : GameMain::NicknameTable()) {
                SCOPED_TRACE(name);
                label->text = name;
                // A frame that had to grow the glyph atlas draws the text from the next one on.
                const DrawList* list = &builder.Build(size.w, size.h);
                if (list->worldVertices.empty()) list = &builder.Build(size.w, size.h);
                ASSERT_FALSE(list->worldVertices.empty());
                glm::vec2 lo(1e9f), hi(-1e9f);
                for (const WorldVertex& v : list->worldVertices) {
                    const glm::vec3 p = camera.WorldToScreenPoint(v.position);
                    lo = glm::min(lo, glm::vec2(p));
                    hi = glm::max(hi, glm::vec2(p));
                }
                Rect checked;
                ASSERT_TRUE(guard->LabelScreenRect(camera, checked));
                EXPECT_LE(checked.xMin(), lo.x + 0.5f);
                EXPECT_GE(checked.xMax(), hi.x - 0.5f);
                EXPECT_LE(checked.yMin(), lo.y + 0.5f);
                EXPECT_GE(checked.yMax(), hi.y - 0.5f);
                widest = std::max(widest, checked.width / (hi.x - lo.x));
                if (spot.y > 0.9f) size.farHeight = std::max(size.farHeight, hi.y - lo.y);
            }
        }
        EXPECT_LT(widest, 1.6f);
    }
    // Landscape against portrait of the same pixel count: the far label keeps most of its height
    // (it used to shrink to about half, following the screen height alone).
    EXPECT_GT(sizes[2].farHeight, 0.85f * sizes[1].farHeight);
}

}  // namespace
}  // namespace mower
