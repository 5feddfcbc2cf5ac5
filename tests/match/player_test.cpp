// The player's mower in the real match scene: set-up from each model's template, cutting only
// while a finger is down and the match runs, a straight drive over the meadow scoring and growing
// as the scene's tables say, one level per score, the level-up start, the two pickups and their
// places, the contact rule with bots, the engine sound, and the idle preview without a match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_mower.h"
#include "engine/core/input/input_feed.h"
#include "field/RegionGenerator.h"
#include "match/Boost.h"
#include "match/ContentPool.h"
#include "match/Enemy.h"
#include "match/GameMain.h"
#include "match/HelpArrow.h"
#include "match/LeaderBoard.h"
#include "match/PlayerControl.h"
#include "match/match_fixture.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/tween.h"
#include "progression/Var.h"

namespace mower {
namespace {

class PlayerTest : public test::MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        Random::Seed(7);
    }

    PlayerControl* StartMatch(bool running = true) {
        Prefs::SetInt("tutorial", 1);  // the first-match overlay would hold the finger
        LoadMatch(running);
        return PlayerControl::Instance.Get();
    }
    static void Touch(bool down) {
        if (down)
            InputFeed::FingerDown(0, {540, 960});
        else
            InputFeed::FingerUp(0, {540, 960});
    }
    // Puts the mower somewhere and lets the contact step bring its cut list up to date.
    static void Place(PlayerControl* p, glm::vec3 at) {
        p->transform().SetPosition(at);
        Frame(3);
    }
    static Joystick* Stick() { return FindWithTag("Controller")->GetComponent<Joystick>(); }
    static int CountRoots(const std::string& name) {
        int n = 0;
        for (GameObject* root : SceneManager::RootObjects())
            if (root->name() == name && root->activeInHierarchy() && !root->PendingDestroy()) ++n;
        return n;
    }
    static GameObject* Root(const std::string& name) {
        for (GameObject* root : SceneManager::RootObjects())
            if (root->name() == name && !root->PendingDestroy()) return root;
        return nullptr;
    }
};

// ---------------------------------------------------------------------------------------------
// Set-up

struct ModelCase {
    int model;
    int skin;
};

class PlayerModels : public PlayerTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(PlayerModels, SetUpTakesASpawnPointATrailTheSkinAndTheHud) {
    const ModelCase c = GetParam();
    Prefs::SetInt("actModel", c.model);
    Prefs::SetInt("actSkin", c.skin);
    Prefs::SetString("playerName", "Lawnmaster");
    Var::Load();
    LoadNow("GameScreen");
    PlayerControl* p = PlayerControl::Instance.Get();
    ASSERT_NE(p, nullptr);
    GameMain* main = GameMain::Instance.Get();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(p->CompareTag("Player"));
    EXPECT_EQ(p->_model.Get(), p->gameObject()->child(0));

    // Its spawn point and trail are gone from the controller's lists, and it stands on the point.
    std::vector<std::string> points;
    for (auto& e : main->ePoints) points.push_back(e->name());
    const glm::vec3 at = p->transform().position();
    int matched = 0;
    for (int i = 0; i < 10; ++i) {
        GameObject* point = FindByPath("SpawnPos/point_" + std::to_string(i));
        if (glm::distance(point->transform().position(), glm::vec3(at.x, 0, at.z)) < 1e-3f) {
            ++matched;
            EXPECT_EQ(std::count(points.begin(), points.end(), point->name()), 0);
            EXPECT_EQ(p->_trail->gameObject()->name(), "trail_" + std::to_string(i));
        }
    }
    EXPECT_EQ(matched, 1);
    for (auto& t : main->trails) EXPECT_NE(t.Get(), p->_trail.Get());
    TrailRenderer* trail = p->_trail.Get();
    EXPECT_EQ(trail->material.name, "trail_" + std::to_string(c.model) + "_" + std::to_string(c.skin));
    EXPECT_FLOAT_EQ(trail->startWidth, p->widthTrail);
    EXPECT_FLOAT_EQ(trail->transform().position().x, at.x);
    EXPECT_FLOAT_EQ(trail->transform().position().z, at.z);
    EXPECT_FLOAT_EQ(trail->transform().position().y, 0.04f) << "the trail keeps its own height";

    // The skin on the body; the fixed-colour parts keep theirs.
    ASSERT_FALSE(p->RendererDetail.empty());
    const std::string skin = "skin_" + std::to_string(c.model) + "_" + std::to_string(c.skin);
    EXPECT_EQ(p->RendererDetail[0]->material().name, skin);
    EXPECT_EQ(p->_model->Find("Parts")->GetComponent<MeshRenderer>()->material().name, "mower_parts");
    EXPECT_EQ(p->SkinType.size(), p->TrailType.size()) << "every skin has its trail";
    EXPECT_GT(p->_model->Find("Body")->GetComponent<MeshFilter>()->sharedMesh()->triangleCount(), 0u);

    // HUD, joystick, camera, capsule, tables.
    EXPECT_EQ(p->namePlayer->text, "Lawnmaster");
    EXPECT_EQ(p->namePlayer->color, main->colorList[0]);
    EXPECT_EQ(p->progressLvL->maxValue, main->scoreLevelCount[0]);
    EXPECT_EQ(p->progressLvL->value, 0);
    EXPECT_EQ(p->joystick.Get(), Stick());
    EXPECT_EQ(p->_camera.Get(), Camera::main());
    EXPECT_EQ(p->_onOffColl->gameObject()->name(), "OnOffMesh");
    EXPECT_EQ(p->scoreLevelCount, main->scoreLevelCount);
    EXPECT_EQ(p->scaleNum, main->scaleNum);
    EXPECT_TRUE(p->soundPlayer->isPlaying);
}

INSTANTIATE_TEST_SUITE_P(Templates, PlayerModels,
                         ::testing::Values(ModelCase{0, 0}, ModelCase{1, 3}, ModelCase{2, 5},
                                           ModelCase{3, 1}),
                         [](const auto& info) { return "model" + std::to_string(info.param.model); });

// ---------------------------------------------------------------------------------------------
// Cutting and growth

TEST_F(PlayerTest, CutsOnlyWhileAFingerIsDownAndTheMatchRuns) {
    PlayerControl* p = StartMatch(false);
    ASSERT_NE(p, nullptr);
    Place(p, {20, 0, 35});
    ASSERT_FALSE(p->CutRegion.empty()) << "the meadow's grass objects fill the cut list";
    RegionGenerator* region = p->CutRegion.back().Get();

    // During the countdown a finger changes nothing: the regions refuse the cut.
    Touch(true);
    Frame(30);
    EXPECT_EQ(p->_score, 0);

    // Running, but no finger: the mower is moved over fresh grass by hand and cuts nothing. (A
    // lifted finger still counts in the frame it comes up, as touches do.)
    Touch(false);
    Frame(2);
    GameMain::Instance->gameOverDO = false;
    for (float x = 20; x < 24; x += 0.25f) {
        p->transform().SetPosition({x, 0, 35});
        Frame(2);
    }
    EXPECT_EQ(p->_score, 0);
    const auto untouched = std::vector<float>(region->map().begin(), region->map().end());

    // A finger down with the stick at rest: the first pass mows the circle and scores one.
    Touch(true);
    Frame(3);
    EXPECT_EQ(p->_score, 1);
    EXPECT_NE(std::vector<float>(region->map().begin(), region->map().end()), untouched);
    // Standing still mows nothing more, so nothing more is scored.
    Frame(30);
    EXPECT_EQ(p->_score, 1);
}

TEST_F(PlayerTest, AStraightDriveOverTheMeadowScoresAndGrowsAsTheTablesSay) {
    PlayerControl* p = StartMatch();
    ASSERT_NE(p, nullptr);
    GameMain* main = GameMain::Instance.Get();
    Place(p, {6, 0, 35});
    Camera* cam = Camera::main();
    const float fov0 = cam->fieldOfView;
    const float speed0 = Stick()->moveSpeed;
    const float width0 = p->_trail->startWidth;
    // Only the grass scores here: the bots are taken off the field, so none wanders into the row.
    for (auto& bot : main->Enemy)
        if (Enemy* e = bot.Get()) e->gameObject()->SetActive(false);
    Touch(true);
    InputFeed::Steer({1, 0});

    // Every pass over fresh grass is worth scoreAddCount[0] = 1; the level comes one point
    // past the threshold, not at it.
    int frames = 0;
    while (p->scoreLevel == 0 && frames++ < 600) {
        Frame();
        if (p->scoreLevel == 0) {
            EXPECT_LE(p->_score, main->scoreLevelCount[0]);
        }
    }
    ASSERT_EQ(p->scoreLevel, 1);
    EXPECT_EQ(p->_score, main->scoreLevelCount[0] + 1);
    // The engine revs with the speed: above its idle pitch at full stick.
    ASSERT_NE(p->soundPlayer.Get(), nullptr);
    EXPECT_GT(p->soundPlayer->pitch, 1.1f);
    EXPECT_LT(frames, 400);
    EXPECT_FLOAT_EQ(p->inputRadius, (main->scaleNum[0] + 2) * 0.25f) << "from the level before";
    EXPECT_FLOAT_EQ(Stick()->moveSpeed, speed0 + 0.15f);
    EXPECT_FLOAT_EQ(p->_trail->startWidth, width0 + 0.5f);
    EXPECT_EQ(p->actLVL->text, "2");
    EXPECT_EQ(p->newScale, glm::vec3(main->scaleNum[1]));
    EXPECT_TRUE(p->_lvlUp->isPlaying());
    EXPECT_FLOAT_EQ(p->_onOffColl->radius(), 2.5f);
    EXPECT_FLOAT_EQ(p->_onOffColl->height(), 12.0f);
    EXPECT_EQ(p->_onOffColl->center(), glm::vec3(0, 1.4f, 0));
    EXPECT_FLOAT_EQ(p->progressLvL->maxValue, float(main->scoreLevelCount[1] - main->scoreLevelCount[0]));
    EXPECT_FLOAT_EQ(p->progressLvL->value, 1.0f);
    // The first match drops the experience pickup at level 1, near the mower.
    ASSERT_EQ(CountRoots("BoostExp"), 1);
    EXPECT_EQ(CountRoots("BoostSpeed"), 0);
    const glm::vec3 mower = p->transform().position(), pickup = Root("BoostExp")->transform().position();
    EXPECT_LE(std::abs(pickup.x - (mower.x + 3)), 2.01f);
    EXPECT_LE(std::abs(pickup.z - (mower.z + 3)), 2.01f);
    EXPECT_FLOAT_EQ(pickup.y, 0.5f);

    // The scale animation and the camera's field of view follow; the finger is lifted so that
    // no further level comes meanwhile.
    Touch(false);
    Frame(60);
    EXPECT_NEAR(p->transform().localScale().x, main->scaleNum[1], 1e-4f);
    EXPECT_NEAR(p->soundPlayer->pitch, 0.82f, 0.01f) << "back to idle at rest";
    Frame(300);
    // The follow rig has pulled back along its view with the mower's growth, and the activation
    // capsule under the view has moved out with it, so it stays on the mower's ground point.
    CameraFollow* rig = cam->GetComponent<CameraFollow>();
    ASSERT_NE(rig, nullptr);
    const float pull = 1.0f + rig->growthPull * (main->scaleNum[1] - 1.0f);
    EXPECT_NEAR(rig->pull(), pull, 1e-3f);
    EXPECT_GT(pull, 1.0f);
    const glm::vec3 off = cam->transform().position() - p->transform().position();
    EXPECT_NEAR(off.y, rig->offset.y * pull, 0.05f);
    EXPECT_NEAR(off.z, rig->offset.z * pull, 0.05f);
    const glm::vec3 capsule = p->_onOffColl->transform().position();
    EXPECT_LT(glm::distance(glm::vec2(capsule.x, capsule.z),
                            glm::vec2(p->transform().position().x, p->transform().position().z)),
              1.0f);
    EXPECT_GT(cam->fieldOfView, fov0);
    EXPECT_NEAR(cam->fieldOfView, main->cameraField[1], 0.1f);
    EXPECT_FALSE(p->_cameraChangeDO);

    // Level 2 one point past its threshold too, along the same row.
    Touch(true);
    InputFeed::Steer({1, 0});
    while (p->scoreLevel == 1 && frames++ < 2000) Frame();
    ASSERT_EQ(p->scoreLevel, 2);
    EXPECT_EQ(p->_score, main->scoreLevelCount[1] + 1);
    EXPECT_FLOAT_EQ(p->inputRadius, (main->scaleNum[1] + 2) * 0.25f);
}

TEST_F(PlayerTest, ADriveAlongARegionBorderScoresAsOneInsideARegion) {
    // The day map's regions are 10.5 units wide, 10 apart, so columns meet at x = 10. Just short
    // of it the mower's cut list holds both regions while the second lowers only a sliver of the
    // circle, too few cells to count on its own.
    struct Drive {
        const char* what;
        float x;
    };
    int scores[2] = {};
    const Drive drives[] = {{"inside a region", 15.0f}, {"along the border", 9.1f}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(drives[i].what);
        PlayerControl* p = StartMatch();
        ASSERT_NE(p, nullptr);
        Place(p, {drives[i].x, 0, 22});
        if (i == 1) {
            ASSERT_GE(p->CutRegion.size(), 2u) << "the border is where two regions meet";
        }
        Touch(true);
        InputFeed::Steer({0, 1});
        Frame(90);
        Touch(false);
        InputFeed::Steer({0, 0});
        scores[i] = p->_score;
    }
    EXPECT_GT(scores[0], 10);
    // A pass counts when any region of the list counted it, so the border drive loses nothing.
    EXPECT_GE(scores[1], scores[0] * 9 / 10) << "inside " << scores[0] << ", border " << scores[1];
}

TEST_F(PlayerTest, OneLevelPerScoreAndNoneAtTheTop) {
    PlayerControl* p = StartMatch();
    ASSERT_NE(p, nullptr);
    const std::vector<int> t = p->scoreLevelCount;
    Prefs::SetInt("counterGame", 4);  // no first-match pickups
    Var::counterGame.Load();

    // Exactly the threshold stays; a jump past two thresholds raises one level now, one later.
    p->_score = t[0] - 1;
    p->scoreAdd(0);
    EXPECT_EQ(p->_score, t[0]);
    EXPECT_EQ(p->scoreLevel, 0);
    p->_score = t[1] - 1;
    p->scoreAdd(4);
    EXPECT_EQ(p->scoreLevel, 1);
    p->scoreAdd(0);
    EXPECT_EQ(p->scoreLevel, 2);
    p->scoreAdd(0);
    EXPECT_EQ(p->scoreLevel, 2) << "score is below the level-2 threshold";

    // Climb to the last level; further scores keep it there and grow nothing more.
    p->_score = t.back() + 1000;
    for (int i = 0; i < 20; ++i) p->scoreAdd(0);
    const int top = static_cast<int>(t.size()) - 1;
    EXPECT_EQ(p->scoreLevel, top);
    const float speed = Stick()->moveSpeed, width = p->_trail->startWidth;
    p->scoreAdd(0);
    EXPECT_EQ(p->scoreLevel, top);
    EXPECT_EQ(Stick()->moveSpeed, speed);
    EXPECT_EQ(p->_trail->startWidth, width);
    EXPECT_EQ(p->actLVL->text, std::to_string(top + 1));
    // Each pickup kind at most once per match, wherever the draws fell.
    EXPECT_LE(CountRoots("BoostExp"), 1);
    EXPECT_LE(CountRoots("BoostSpeed"), 1);
    EXPECT_FLOAT_EQ(p->_onOffColl->radius(), p->radCollider[static_cast<std::size_t>(top)]);
}

TEST_F(PlayerTest, AFirstMatchDropsTheSpeedPickupAtLevelThreeInsideTheField) {
    PlayerControl* p = StartMatch();
    ASSERT_NE(p, nullptr);
    const std::vector<int> t = p->scoreLevelCount;
    // Levels 1 and 2 near the far corner: the pickup is clamped to (80, 70).
    Place(p, {79, 0, 69});
    p->_score = t[0];
    p->scoreAdd(0);
    ASSERT_EQ(CountRoots("BoostExp"), 1);
    EXPECT_EQ(Root("BoostExp")->transform().position(), glm::vec3(80, 0.5f, 70));
    p->_score = t[1];
    p->scoreAdd(0);
    ASSERT_EQ(p->scoreLevel, 2);
    const int speedAt2 = CountRoots("BoostSpeed");
    // Level 3 by the origin corner: clamped to at least (3, 3).
    Place(p, {0.5f, 0, 0.5f});
    p->_score = t[2];
    p->scoreAdd(0);
    ASSERT_EQ(p->scoreLevel, 3);
    EXPECT_EQ(CountRoots("BoostExp"), 1);
    ASSERT_EQ(CountRoots("BoostSpeed"), 1);
    if (speedAt2 == 0) {
        // The hedge holds the growing mower a little off the corner: measure from where it is.
        const glm::vec3 at = Root("BoostSpeed")->transform().position();
        const glm::vec3 m = p->transform().position();
        EXPECT_GE(at.x, 3.0f);
        EXPECT_LE(at.x, std::max(3.0f, m.x + 5.0f) + 1e-4f);
        EXPECT_GE(at.z, 3.0f);
        EXPECT_LE(at.z, std::max(3.0f, m.z + 5.0f) + 1e-4f);
    }
}

TEST_F(PlayerTest, ALevelUpShowsThePickupMadeWithTheSceneWithItsArrow) {
    PlayerControl* p = StartMatch();
    ASSERT_NE(p, nullptr);
    GameObject* made = Root("BoostExp");
    ASSERT_NE(made, nullptr) << "made with the scene";
    EXPECT_FALSE(made->activeInHierarchy());
    Boost* boost = made->GetComponent<Boost>();
    ASSERT_NE(boost, nullptr);
    EXPECT_EQ(boost->arrow.Get(), nullptr) << "its arrow waits hidden until it is shown";
    const std::size_t roots = SceneManager::RootObjects().size();
    const std::size_t arrows = FindByPath("GameUI/Arrows")->childCount();

    Place(p, {79, 0, 69});
    p->_score = p->scoreLevelCount[0];
    p->scoreAdd(0);
    ASSERT_EQ(p->scoreLevel, 1);
    EXPECT_EQ(Root("BoostExp"), made);
    EXPECT_TRUE(made->activeInHierarchy());
    EXPECT_EQ(made->transform().position(), glm::vec3(80, 0.5f, 70));
    Frame(2);
    HelpArrow* arrow = boost->arrow.Get();
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->gameObject()->activeInHierarchy());
    EXPECT_EQ(arrow->target.Get(), made);
    EXPECT_EQ(arrow->imgSkull->sprite, "ui/boost_exp");
    EXPECT_EQ(SceneManager::RootObjects().size(), roots) << "nothing new was made";
    EXPECT_EQ(FindByPath("GameUI/Arrows")->childCount(), arrows);

    // Its trigger is live again: the player takes it.
    Place(p, {80, 0, 70});
    EXPECT_FALSE(boost->accessOn);
}

TEST_F(PlayerTest, TheLevelUpStartBeginsOneLevelUp) {
    Var::PlusLVL = true;
    PlayerControl* p = StartMatch(false);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(Var::PlusLVL);
    EXPECT_EQ(p->scoreLevel, 1);
    EXPECT_EQ(p->_score, p->scoreLevelCount[0] + 1);
    EXPECT_EQ(p->actLVL->text, "2");
    EXPECT_FLOAT_EQ(p->progressLvL->value, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Pickups

TEST_F(PlayerTest, SpeedBoostsAddUpAndEachWearsOffFiveSecondsLater) {
    PlayerControl* p = StartMatch();
    ASSERT_NE(p, nullptr);
    Joystick* stick = Stick();
    const float base = stick->moveSpeed;
    p->AddSpeedBoost();
    Frame(120);  // 2 s
    p->AddSpeedBoost();
    EXPECT_FLOAT_EQ(stick->moveSpeed, base + 0.8f);
    Frame(185);  // 5.08 s after the first
    EXPECT_FLOAT_EQ(stick->moveSpeed, base + 0.4f);
    Frame(120);
    EXPECT_FLOAT_EQ(stick->moveSpeed, base);
}

TEST_F(PlayerTest, TheExperienceBonusWaitsForTheNextScoreToCount) {
    PlayerControl* p = StartMatch();
    ASSERT_NE(p, nullptr);
    const int bonus = p->scoreAddEnemyCount[2];
    ASSERT_GT(bonus, p->scoreLevelCount[0]);
    p->AddBonusExp();
    EXPECT_EQ(p->_score, bonus);
    EXPECT_EQ(p->scoreLevel, 0) << "no level check here";
    EXPECT_EQ(p->progressLvL->value, 0) << "no progress refresh here";
    p->scoreAdd(0);
    EXPECT_EQ(p->scoreLevel, 1);
    EXPECT_EQ(p->_score, bonus + 1);
}

// ---------------------------------------------------------------------------------------------
// Popups and the board

TEST_F(PlayerTest, OnePointScoresShowGroupedPopupsAndTheBoardFollows) {
    PlayerControl* p = StartMatch();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(ContentPool::Instance);
    GameObject* ui = GameMain::Instance->GameUI.Get();
    auto shown = [ui] {
        std::vector<std::string> texts;
        for (GameObject* c : ui->children())
            if (c->name() == "ScoreAdd" && c->activeSelf()) texts.push_back(c->GetComponent<Text>()->text);
        return texts;
    };
    using Texts = std::vector<std::string>;
    // Worth 3 with the one-point counter on 0 (a multiple of ten): the group's +10 shows.
    p->scoreAdd(1);
    EXPECT_EQ(shown(), Texts{"+10"});
    Frame(130);  // 2 s later the popup is back in the pool
    EXPECT_EQ(shown(), Texts{});
    EXPECT_EQ(ContentPool::Instance->ScorePool.size(), 1u);

    // At level 0 a +10 on the 10th one-point score and none before it.
    for (int i = 1; i <= 9; ++i) p->scoreAdd(0);
    EXPECT_EQ(shown(), Texts{});
    p->scoreAdd(0);
    EXPECT_EQ(shown(), Texts{"+10"});
    EXPECT_TRUE(ContentPool::Instance->ScorePool.empty()) << "the pooled popup was reused";
    p->scoreAdd(0);
    p->scoreAdd(1);  // counter 11: the object's own worth
    EXPECT_EQ(shown(), (Texts{"+10", "+3"}));
    EXPECT_EQ(p->_score, 3 + 11 + 3);

    // The board has the player under its name, with the score of the last change.
    LeaderBoard* board = LeaderBoard::Instance.Get();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->ScoreOf(Var::playerName), nullptr);
    EXPECT_EQ(*board->ScoreOf(Var::playerName), 17.0f);

    // A bot's worth shows as it stands.
    Frame(130);
    p->scoreAddEnemy(3);
    EXPECT_EQ(shown(), Texts{"+" + std::to_string(p->scoreAddEnemyCount[3])});
    EXPECT_EQ(*board->ScoreOf(Var::playerName), float(17 + p->scoreAddEnemyCount[3]));
}

// ---------------------------------------------------------------------------------------------
// Contacts with bots

TEST_F(PlayerTest, ContactWithABotIsDecidedByLevel) {
    PlayerControl* p = StartMatch();
    ASSERT_NE(p, nullptr);
    GameMain* main = GameMain::Instance.Get();
    GameObject* bot = CreateGameObject("bot");
    bot->SetTag("enemy");
    bot->transform().SetPosition({30, 0, 20});
    int dead = 0;
    auto kill = [&dead] { ++dead; };
    p->_score = p->scoreLevelCount[1] + 1;
    p->scoreAdd(0);
    p->scoreAdd(0);
    ASSERT_EQ(p->scoreLevel, 2);
    const int score = p->_score;

    p->ContactEnemy(bot, 2, "Equal", kill);  // same level: nothing
    EXPECT_EQ(dead, 0);
    EXPECT_EQ(p->_score, score);

    p->ContactEnemy(bot, 1, "Small", kill);
    EXPECT_EQ(dead, 1);
    EXPECT_EQ(main->Killed, 1);
    EXPECT_EQ(p->_score, score + p->scoreAddEnemyCount[1]);
    EXPECT_TRUE(p->_boom->isPlaying());
    EXPECT_FLOAT_EQ(p->_boom->transform().position().x, 30.0f);
    EXPECT_FLOAT_EQ(p->_boom->transform().position().z, 20.0f);

    // While the match is not running contacts are ignored.
    main->gameOverDO = true;
    p->ContactEnemy(bot, 5, "Big", kill);
    EXPECT_TRUE(p->gameObject()->activeSelf());
    main->gameOverDO = false;

    const glm::vec3 at = p->transform().position(), size = p->transform().localScale();
    p->ContactEnemy(bot, 3, "Big", kill);
    GameObject* skull = Root("Skull");
    ASSERT_NE(skull, nullptr) << "a skull stays where the mower was";
    EXPECT_EQ(skull->transform().position(), at);
    EXPECT_EQ(skull->transform().localScale(), size);
    EXPECT_FALSE(p->gameObject()->activeSelf());
    EXPECT_FALSE(p->enabled());
    EXPECT_EQ(Var::KillerName, "Big");
    EXPECT_TRUE(main->gameOverDO);
    EXPECT_EQ(dead, 1);
}

// ---------------------------------------------------------------------------------------------
// Engine sound

TEST_F(PlayerTest, TheEngineSwitchesToTheCuttingSoundWhileGrassFlies) {
    PlayerControl* p = StartMatch();
    ASSERT_NE(p, nullptr);
    const auto& car = GameMain::Instance->carSound;
    Place(p, {20, 0, 20});
    Frame();
    EXPECT_EQ(p->soundPlayer->clip, car[0]);
    Touch(true);
    Frame(3);
    ASSERT_GT(p->_score, 0);
    Frame();
    EXPECT_EQ(p->soundPlayer->clip, car[1]);
    EXPECT_TRUE(p->soundPlayer->isPlaying);
    Frame(60);  // standing still: the spray settles
    EXPECT_EQ(p->soundPlayer->clip, car[0]);
    EXPECT_TRUE(p->soundPlayer->isPlaying);
}

TEST_F(PlayerTest, MutedSoundsKeepTheEngineQuiet) {
    Prefs::SetInt("sounds", 0);
    PlayerControl* p = StartMatch(false);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->soundPlayer->isPlaying);
    // Started anyway (say by a preview switch), it is stopped while the match is not running.
    p->soundPlayer->Play();
    Frame(2);
    EXPECT_FALSE(p->soundPlayer->isPlaying);
}

// ---------------------------------------------------------------------------------------------
// Idle preview

TEST_F(PlayerTest, WithoutAMatchTheMowerOnlyWearsItsSkinPlaysAndShakes) {
    Prefs::SetInt("actSkin", 4);
    Var::Load();
    Var::PlusLVL = true;
    GameObject* mower = Instantiate(Resources::LoadTemplate(Var::PlayerTemplateName(1)));
    ASSERT_NE(mower, nullptr);
    mower->transform().SetPosition({2, 1, 3});
    PlayerControl* p = mower->GetComponent<PlayerControl>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->RendererDetail[0]->material().name, "skin_1_4");
    EXPECT_TRUE(Var::PlusLVL) << "a preview leaves the level-up start to the match";
    EXPECT_TRUE(p->soundPlayer->isPlaying);
    EXPECT_FALSE(p->_trail);
    EXPECT_TRUE(p->scoreLevelCount.empty());

    // The model shakes by 0.02 above its rest; the root stays where it was put.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 30; ++i) {
        Frame();
        float y = p->_model->transform().localPosition().y;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    EXPECT_GE(lo, -1e-5f);
    EXPECT_LE(hi, 0.02f + 1e-5f);
    EXPECT_GT(hi - lo, 0.005f);
    EXPECT_EQ(mower->transform().position(), glm::vec3(2, 1, 3));
    // A touch in the menu cuts nothing and scores nothing.
    Touch(true);
    Frame(10);
    EXPECT_EQ(p->_score, 0);
}

// The whole program: a finger held during the countdown mows nothing; once the match runs, a
// second of driving scores one point a pass (a pass every 0.025 s of real time, so about 30).
TEST(PlayerRun, TheCountdownHoldsTheMowerBackThenEachPassScores) {
    auto run =
        test::RunMower("--headless --script -",
                       "prefs set tutorial int 1\nseed 5\nscene GameScreen\ntouch down\nsteer 0 1\nwait 2\n"
                       "get Player PlayerControl._score\ntouch up\nwait 7\nget GameMain.gameOverDO\n"
                       "touch down\nsteer 0 1\nwait 1\nget Player PlayerControl._score\n"
                       "get Player PlayerControl.scoreLevel\n");
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream out(run.out);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(out, line)) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[0], "Player PlayerControl._score = 0");
    EXPECT_EQ(lines[1], "GameMain.gameOverDO = false");
    const int score = std::stoi(lines[2].substr(lines[2].rfind(' ') + 1));
    EXPECT_GE(score, 25);
    EXPECT_LE(score, 31);
    EXPECT_EQ(lines[3], "Player PlayerControl.scoreLevel = 0");
}

TEST(PlayerPopupText, DropsTrailingZeros) {
    EXPECT_EQ(PlayerControl::PlusText(5.0f), "+5");
    EXPECT_EQ(PlayerControl::PlusText(2.5f), "+2.5");
    EXPECT_EQ(PlayerControl::PlusText(10.0f), "+10");
    EXPECT_EQ(PlayerControl::PlusText(0.1f), "+0.1");
}

}  // namespace
}  // namespace mower
