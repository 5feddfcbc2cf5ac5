// Bot name labels against the HUD in the real match scene: a bot driven so its label would fall
// on a panel (leaderboard, clock, level row, back button), or only brush its edge, has the label
// hidden and not drawn; near a panel it fades with the gap; in the open field it shows, and under
// the results screen it does not. Labels of bunched bots: the nearer bot's label shows, the
// farther fades out and stays out while they overlap, without flicker. Driven through the
// headless engine on the shipped scene and bot templates.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/engine_fixture.h"
#include "match/Enemy.h"
#include "match/GameMain.h"
#include "match/HudPanel.h"
#include "match/KeepOffHud.h"
#include "match/match_fixture.h"
#include "platform/camera.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/screen.h"

namespace mower {
namespace {

class HudLabelsTest : public test::MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        Prefs::SetInt("counterGame", 7);
        Prefs::SetInt("tutorial", 1);
        Random::Seed(3);
        LoadMatch(true);
        Frame(3);
        for (GameObject* go : FindGameObjectsWithTag("enemy"))
            if (Enemy* e = go->GetComponent<Enemy>()) bots_.push_back(e);
        ASSERT_FALSE(bots_.empty());
        bot_ = bots_.front();
        label_ = bot_->txtMesh.Get();
        ASSERT_NE(label_, nullptr);
        guard_ = label_->GetComponent<KeepOffHud>();
        ASSERT_NE(guard_, nullptr) << "the bot templates' name labels keep off the HUD";
        // The other bots wait far away, so nothing runs into the one under test.
        for (std::size_t i = 1; i < bots_.size(); ++i) Park(bots_[i], {-60.0f + 6.0f * float(i), 0, -60});
    }

    void TearDown() override {
        Screen::SetSize(1080, 1920);  // the headless default, for the tests after this one
        MatchTest::TearDown();
    }

    static void Park(Enemy* e, glm::vec3 at) {
        e->transform().SetPosition(at);
        e->standByDO = true;
        e->objToGet = nullptr;
    }

    static Rect PanelRect(const std::string& path) {
        GameObject* go = FindByPath(path);
        HudPanel* panel = go ? go->GetComponent<HudPanel>() : nullptr;
        Rect r;
        EXPECT_NE(panel, nullptr) << path << " is a HUD panel";
        if (panel) EXPECT_TRUE(panel->ScreenRect(r)) << path;
        return r;
    }

    Rect LabelRect() {
        Rect r;
        EXPECT_TRUE(guard_->LabelScreenRect(*Camera::main(), r));
        return r;
    }

    // Moves the bot so that its label's centre is drawn at `screen`, for `frames` frames (the
    // camera follows the player, so the bot is put back every frame).
    void HoldLabelAt(glm::vec2 screen, int frames) {
        for (int i = 0; i < frames; ++i) {
            const glm::vec3 now = label_->transform().position();
            glm::vec3 want;
            ASSERT_TRUE(Camera::main()->ScreenToGround(screen, want, now.y));
            Park(bot_, bot_->transform().position() + (want - now));
            Frame();
        }
    }

    void ExpectShown(bool shown) {
        EXPECT_FLOAT_EQ(guard_->shown, shown ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(label_->color.a, shown ? 1.0f : 0.0f);
        EXPECT_EQ(label_->enabled(), shown) << "a faded label is not drawn";
    }

    // Holds each bot so its label's centre is drawn at its screen point, for `frames` frames,
    // calling `each` after every frame.
    struct Hold {
        Enemy* bot;
        glm::vec2 screen;
    };
    template <class Each>
    void HoldLabels(std::initializer_list<Hold> holds, int frames, Each each) {
        for (int i = 0; i < frames; ++i) {
            for (const Hold& h : holds) {
                const glm::vec3 now = h.bot->txtMesh->transform().position();
                glm::vec3 want;
                ASSERT_TRUE(Camera::main()->ScreenToGround(h.screen, want, now.y));
                Park(h.bot, h.bot->transform().position() + (want - now));
            }
            Frame();
            each();
        }
    }
    void HoldLabels(std::initializer_list<Hold> holds, int frames) {
        HoldLabels(holds, frames, [] {});
    }

    std::vector<Enemy*> bots_;
    Enemy* bot_ = nullptr;
    TextMesh* label_ = nullptr;
    KeepOffHud* guard_ = nullptr;
};

// Left of the player, below the top panels and well above the level row.
glm::vec2 OpenField() {
    return {Screen::width() * 0.25f, Screen::height() * 0.6f};
}

// In portrait, then with the window turned to landscape mid-match (every panel moves): a label
// on a panel is hidden from the first frame it is there.
TEST_F(HudLabelsTest, ALabelOnAPanelIsHiddenAndShowsAgainInTheOpen) {
    for (glm::ivec2 size : {glm::ivec2(1080, 1920), glm::ivec2(1920, 1080)}) {
        Screen::SetSize(size.x, size.y);
        for (const char* panel : {"GameUI/LeaderBoard", "GameUI/GameScreen/timer_kills",
                                  "GameUI/PlayerProgressLVL", "GameUI/GameScreen/btnBack"}) {
            SCOPED_TRACE(std::string(panel) + " at " + std::to_string(size.x) + "x" + std::to_string(size.y));
            HoldLabelAt(OpenField(), 2);
            ExpectShown(true);
            HoldLabelAt(PanelRect(panel).center(), 1);
            ExpectShown(false);
            HoldLabelAt(OpenField(), 1);
            ExpectShown(true);
        }
    }
}

// The results screen dims the whole field: no name label shows through it.
TEST_F(HudLabelsTest, NoLabelShowsUnderTheResultsScreen) {
    HoldLabelAt(OpenField(), 2);
    ExpectShown(true);
    GameMain::Instance->gameOver();
    Seconds(3);
    GameObject* results = FindByPath("GameOverUI/GameOver");
    ASSERT_NE(results, nullptr) << "the results screen is up";
    HoldLabelAt(OpenField(), 2);
    ExpectShown(false);
}

// The label's own width counts, and it fades over the last 48 reference pixels before a panel:
// a name whose centre is beside the level row but whose end runs over it is hidden, one that
// just touches the row's margin too; halfway through the fade it shows half; clear of it, fully.
TEST_F(HudLabelsTest, TheLabelFadesWithItsGapToThePanelAndItsWholeWidthCounts) {
    label_->text = "Hedgehog_99";
    const Rect row = PanelRect("GameUI/PlayerProgressLVL");
    const float reach =
        guard_->fadeDistance * TextMesh::ScreenUnit(float(Screen::width()), float(Screen::height()));
    struct Case {
        const char* what;
        float gap;  // from the row's right edge (with its margin) to the label's left end
        float shown;
    };
    for (const Case& c : {Case{"its end over the row", -30.0f, 0.0f}, Case{"touching", 0.0f, 0.0f},
                          Case{"halfway", reach * 0.5f, 0.5f}, Case{"clear by 8 pixels", reach + 8.0f, 1.0f},
                          Case{"its end over the row again", -30.0f, 0.0f}}) {
        SCOPED_TRACE(c.what);
        // The label's width on screen follows its depth, so the spot is found in a few steps.
        for (int step = 0; step < 4; ++step)
            HoldLabelAt({row.xMax() + c.gap + LabelRect().width * 0.5f, row.center().y}, 3);
        const Rect mine = LabelRect();
        EXPECT_NEAR(mine.xMin(), row.xMax() + c.gap, 3.0f);
        EXPECT_GT(mine.center().x, row.xMax()) << "the label's centre is beside the row";
        EXPECT_NEAR(guard_->shown, c.shown, 0.1f);
        EXPECT_FLOAT_EQ(label_->color.a, guard_->shown);
        EXPECT_EQ(label_->enabled(), guard_->shown > 0.0f) << "a hidden label is not drawn";
    }
}

// Two bots bunched so their labels overlap: the nearer one's label shows and the farther one's
// fades out (steadily, not in jumps) and is not drawn; while they stay bunched and trade places
// by less than a bot's length nothing changes from frame to frame; a bot that comes clearly
// nearer (a bigger one, its label higher up) takes over; the one that gave way comes back only
// once clear by a margin, not while the rectangles still brush.
TEST_F(HudLabelsTest, TheNearerOfTwoOverlappingLabelsShowsWithoutFlicker) {
    ASSERT_GE(bots_.size(), 2u);
    Enemy* a = bots_[0];
    Enemy* b = bots_[1];
    KeepOffHud* ga = a->txtMesh->GetComponent<KeepOffHud>();
    KeepOffHud* gb = b->txtMesh->GetComponent<KeepOffHud>();
    a->txtMesh->text = b->txtMesh->text = "Hedgehog_99";
    const glm::vec2 at = OpenField();
    const float unit = TextMesh::ScreenUnit(float(Screen::width()), float(Screen::height()));
    const int fade = 15;  // frames: a little over the 0.2 s give-way fade

    // Apart, both show.
    HoldLabels({{a, at}, {b, at - glm::vec2(0, 300.0f * unit)}}, 3);
    EXPECT_FLOAT_EQ(ga->shown, 1.0f);
    EXPECT_FLOAT_EQ(gb->shown, 1.0f);

    // Bunched (side by side, their bumpers apart), b a little lower on the screen and so nearer
    // the camera: a fades out.
    const glm::vec2 beside = at + glm::vec2(120.0f, -30.0f) * unit;
    float last = ga->shown;
    bool steady = true;
    HoldLabels({{a, at}, {b, beside}}, fade, [&] {
        steady = steady && ga->shown <= last && ga->shown >= last - 0.2f && gb->shown == 1.0f;
        last = ga->shown;
    });
    EXPECT_TRUE(steady) << "the farther label fades out steadily while the nearer one stays";
    EXPECT_FLOAT_EQ(ga->shown, 0.0f);
    EXPECT_FALSE(a->txtMesh->enabled()) << "a label that gave way is not drawn";
    EXPECT_TRUE(b->txtMesh->enabled());

    // Jostling: b now a few pixels above a, then below again, frame after frame; it stays the one shown.
    int changes = 0;
    for (int i = 0; i < 20; ++i)
        HoldLabels({{a, at}, {b, at + glm::vec2(120.0f, i % 2 ? 15.0f : -15.0f) * unit}}, 1,
                   [&] { changes += (ga->shown != 0.0f) + (gb->shown != 1.0f); });
    EXPECT_EQ(changes, 0) << "bots trading places by a hair do not swap their labels";

    // a grows (as at a level-up): its label rides higher, so at the same spot on the screen its
    // bot is far nearer the camera than b, and its label takes over.
    a->transform().SetLocalScale(glm::vec3(3.0f));
    HoldLabels({{a, at}, {b, at + glm::vec2(250.0f, -30.0f) * unit}}, fade);
    EXPECT_FLOAT_EQ(ga->shown, 1.0f);
    EXPECT_FLOAT_EQ(gb->shown, 0.0f);

    // b moves aside until its label just clears a's: brushing by a pixel or two it stays out,
    // clear by a margin it fades back in.
    struct Step {
        const char* what;
        float gap;  // reference pixels between the two rectangles, across
        float shown;
    };
    for (const Step& step : {Step{"brushing", 2.0f, 0.0f}, Step{"clear", 16.0f, 1.0f}}) {
        SCOPED_TRACE(step.what);
        for (int i = 0; i < 4; ++i) {
            Rect ra, rb;
            ASSERT_TRUE(ga->LabelScreenRect(*Camera::main(), ra));
            ASSERT_TRUE(gb->LabelScreenRect(*Camera::main(), rb));
            const float x = ra.xMax() + step.gap * unit + rb.width * 0.5f;
            HoldLabels({{a, at}, {b, {x, at.y}}}, i < 3 ? 2 : fade);
        }
        EXPECT_FLOAT_EQ(gb->shown, step.shown);
        EXPECT_FLOAT_EQ(ga->shown, 1.0f);
    }
}

}  // namespace
}  // namespace mower
