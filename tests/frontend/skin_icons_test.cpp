// Tile pictures drawn from a preview model: the parts that wear the skin take its colour, the
// others keep theirs, the model fills the picture with clear corners, and a pair is drawn once.
#include <gtest/gtest.h>

#include "core/engine_fixture.h"
#include "menus/SkinIcons.h"
#include "menus/SkinModel.h"
#include "platform/log.h"
#include "platform/pictures.h"

namespace mower {
namespace {

class SkinIconsTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        WriteResource("materials/red.json", R"({"color": [1, 0, 0, 1]})");
        WriteResource("materials/blue.json", R"({"color": [0, 0, 1, 1]})");
        WriteResource("materials/green.json", R"({"color": [0, 1, 0, 1]})");
        // A body (a cube that wears the skin) and a smaller green part beside it.
        WriteScene("Icons", R"({"roots": [
          {"name": "Car", "components": [{"type": "SkinModel",
             "RendererDetail": ["@Car/Model/Body"], "skin": ["red", "blue"]}],
           "children": [{"name": "Model", "children": [
             {"name": "Body", "components": [{"type": "MeshFilter", "mesh": "cube"},
                                             {"type": "MeshRenderer", "materials": ["green"]}]},
             {"name": "Wheel", "position": [0.9, 0, 0], "scale": [0.3, 0.3, 0.3],
              "components": [{"type": "MeshFilter", "mesh": "cube"},
                             {"type": "MeshRenderer", "materials": ["green"]}]}]}]}
        ]})");
        LoadNow("Icons");
        GameObject* go = FindByPath("Car");
        ASSERT_NE(go, nullptr);
        car = go->GetComponent<SkinModel>();
        ASSERT_NE(car, nullptr);
    }
    // Covered pixels where red, green or blue leads.
    struct Counts {
        int red = 0, green = 0, blue = 0, covered = 0;
    };
    static Counts Count(const Picture& p) {
        Counts c;
        for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
            if (p.rgba[i + 3] < 255) continue;
            ++c.covered;
            const int r = p.rgba[i], g = p.rgba[i + 1], b = p.rgba[i + 2];
            if (r > g && r > b) ++c.red;
            if (g > r && g > b) ++c.green;
            if (b > r && b > g) ++c.blue;
        }
        return c;
    }
    SkinModel* car = nullptr;
};

TEST_F(SkinIconsTest, TheSkinGoesOnItsPartsOnlyAndTheModelFillsThePicture) {
    for (int skin : {0, 1}) {
        SCOPED_TRACE(skin);
        const Picture p = SkinIcons::Draw(*car, car->skin[skin]);
        ASSERT_EQ(p.width, SkinIcons::kSize);
        ASSERT_EQ(p.rgba.size(), std::size_t(SkinIcons::kSize) * SkinIcons::kSize * 4);
        const Counts c = Count(p);
        EXPECT_GT(c.covered, SkinIcons::kSize * SkinIcons::kSize / 5) << "the model is drawn large";
        EXPECT_GT(skin == 0 ? c.red : c.blue, c.covered / 2) << "the body wears the skin";
        EXPECT_EQ(skin == 0 ? c.blue : c.red, 0) << "and not the other one";
        EXPECT_GT(c.green, 0) << "the wheel keeps its own material";
        EXPECT_EQ(p.rgba[3], 0) << "the corner is clear";
    }
}

TEST_F(SkinIconsTest, EachModelAndSkinIsDrawnOnceAndBadSkinsGiveNoPicture) {
    const int before = SkinIcons::drawn();
    const std::string red = SkinIcons::Get(*car, 0);
    const std::string blue = SkinIcons::Get(*car, 1);
    EXPECT_NE(red, blue);
    EXPECT_TRUE(RuntimePictures::IsRuntimeName(red));
    EXPECT_NE(RuntimePictures::Find(red), nullptr);
    EXPECT_EQ(SkinIcons::Get(*car, 0), red);
    EXPECT_EQ(SkinIcons::drawn() - before, 2);
    Log::TakeCaptured();
    EXPECT_EQ(SkinIcons::Get(*car, 2), "");
    EXPECT_EQ(SkinIcons::Get(*car, -1), "");
    EXPECT_EQ(Log::TakeCaptured().size(), 2u);
    // A picture removed elsewhere is drawn again rather than handed out stale.
    RuntimePictures::Remove(red);
    EXPECT_NE(SkinIcons::Get(*car, 0), red);
    EXPECT_EQ(SkinIcons::drawn() - before, 3);
}

}  // namespace
}  // namespace mower
