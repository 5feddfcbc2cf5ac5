// The bot mowers in the real match scene: set-up (points, colours, trails, skins, free nicknames,
// board and arrow), the seeded nickname draw, the difficulty factor on a real cut, the catch-up
// push and the level threshold, hunting a smaller player and giving up, bot-on-bot contacts,
// solids stopping a bot, roaming between targets, pass-through objects, and the ninth
// elimination ending the match. One whole run goes through the real program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/run_mower.h"
#include "core/engine_fixture.h"
#include "field/RegionGenerator.h"
#include "match/Enemy.h"
#include "match/GameMain.h"
#include "match/HelpArrow.h"
#include "match/LeaderBoard.h"
#include "match/PlayerControl.h"
#include "match/match_fixture.h"
#include "match/objScore.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "progression/Var.h"

namespace mower {
namespace {

class BotsTest : public test::MatchTest {
protected:
    // The stored profile, the menu's difficulty choice, then the match scene with its bots set up.
    // `running` clears the start flag as the countdown would.
    std::vector<Enemy*> StartMatch(int seed = 7, float coeffABtest = 1.0f, int counterGame = 7,
                                   bool running = true) {
        Prefs::SetInt("counterGame", counterGame);
        Var::Load();
        Var::coeffABtest = coeffABtest;
        Random::Seed(static_cast<std::uint64_t>(seed));
        LoadNow("GameScreen");
        Frame(2);
        if (running && GameMain::Instance) GameMain::Instance->gameOverDO = false;
        Frame();
        return Bots();
    }
    static std::vector<Enemy*> Bots() {
        std::vector<Enemy*> out;
        for (GameObject* go : FindGameObjectsWithTag("enemy"))
            if (Enemy* e = go->GetComponent<Enemy>()) out.push_back(e);
        return out;
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (Enemy* e : Bots()) names.push_back(e->enemyName);
        return names;
    }
    // Frames in which no bot cuts grass: every score sends a bot to a new target and an unseen
    // bot scores on passes that lower nothing, so tests of steering, hunting and contacts keep
    // the cut lists empty.
    static void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            for (Enemy* e : Bots()) e->CutRegion.clear();
            Frame();
        }
    }
    static void RunSeconds(float s) { Run(static_cast<int>(std::lround(s * 60.0f))); }
    // Moves a bot and keeps it there: no target hunting, no pause routine running.
    static void Park(Enemy* e, glm::vec3 at) {
        e->transform().SetPosition(at);
        e->standByDO = true;
        e->objToGet = nullptr;
    }
    // Every bot parked out of the way along the north edge, 6 units apart.
    static void ParkAll(const std::vector<Enemy*>& bots) {
        for (std::size_t i = 0; i < bots.size(); ++i)
            Park(bots[i], {10.0f + 6.0f * static_cast<float>(i), 0, 65});
    }
    static RegionGenerator* RegionAt(glm::vec3 at) {
        for (GameObject* root : SceneManager::RootObjects())
            for (RegionGenerator* r : root->GetComponentsInChildren<RegionGenerator>()) {
                const glm::vec3 c = r->transform().position();
                if (std::abs(c.x - at.x) < 5.0f && std::abs(c.z - at.z) < 5.0f) return r;
            }
        return nullptr;
    }
    static GameObject* Obj(const std::string& name, glm::vec3 at) {
        GameObject* go = CreateGameObject(name);
        go->SetTag("obj");
        go->transform().SetPosition(at);
        return go;
    }
    static const std::vector<std::string>& Table() { return GameMain::NicknameTable(); }
};

// ---------------------------------------------------------------------------------------------
// Set-up and nicknames

TEST_F(BotsTest, SetUpTakesAPointAColourATrailASkinAFreeNameTheBoardAndAnArrow) {
    // The player's nickname is one of the table's: no bot may take it.
    Prefs::SetString("playerName", Table()[5]);
    auto bots = StartMatch();
    ASSERT_EQ(bots.size(), 9u);
    GameMain* main = GameMain::Instance.Get();
    ASSERT_NE(main, nullptr);
    PlayerControl* player = PlayerControl::Instance.Get();
    ASSERT_NE(player, nullptr);

    // Every point, trail and bot colour is taken; the player's colour stays.
    EXPECT_TRUE(main->ePoints.empty());
    EXPECT_TRUE(main->trails.empty());
    ASSERT_EQ(main->colorList.size(), 1u);
    const Color playerColour = main->colorList[0];

    std::set<std::string> names;
    std::vector<Color> colours;
    std::set<std::string> points;
    for (Enemy* e : bots) {
        EXPECT_TRUE(e->CompareTag("enemy"));
        EXPECT_NE(std::find(Table().begin(), Table().end(), e->enemyName), Table().end()) << e->enemyName;
        EXPECT_NE(e->enemyName, Table()[5]) << "the player's nickname is taken";
        names.insert(e->enemyName);
        EXPECT_FALSE(e->enemyColor == playerColour);
        EXPECT_EQ(std::count(colours.begin(), colours.end(), e->enemyColor), 0)
            << "no two mowers share a colour";
        colours.push_back(e->enemyColor);

        const glm::vec3 at = e->transform().position();
        for (int i = 0; i < 10; ++i) {
            GameObject* point = FindByPath("SpawnPos/point_" + std::to_string(i));
            if (glm::distance(point->transform().position(), at) < 0.2f) points.insert(point->name());
        }
        EXPECT_EQ(e->scoreLevelCount, main->scoreLevelCount);
        EXPECT_EQ(e->scaleNum, main->scaleNum);
        EXPECT_EQ(e->scoreAddCount, main->scoreAddCount);
        EXPECT_FLOAT_EQ(e->speedTemp, e->speed);
        EXPECT_EQ(e->_model.Get(), e->gameObject()->child(0));
        EXPECT_EQ(e->_trPlayer.Get(), player->gameObject());

        // Skin and trail come from the same draw.
        ASSERT_TRUE(e->_trail);
        MeshRenderer* body = e->_model->Find("Body")->GetComponent<MeshRenderer>();
        const std::string skin = body->material().name;
        ASSERT_EQ(skin.rfind("bot/skin_", 0), 0u) << skin;
        EXPECT_EQ(e->_trail->material.name, "bot/trail_" + skin.substr(9));
        EXPECT_FLOAT_EQ(e->_trail->startWidth, e->widthTrail);
        EXPECT_NEAR(e->_trail->transform().position().x, at.x, 0.3f);
        EXPECT_NEAR(e->_trail->transform().position().z, at.z, 0.3f);
        EXPECT_FLOAT_EQ(e->_trail->transform().position().y, 0.04f) << "the trail keeps its own height";
        EXPECT_GT(body->gameObject()->GetComponent<MeshFilter>()->sharedMesh()->triangleCount(), 0u);

        ASSERT_TRUE(e->txtMesh);
        EXPECT_EQ(e->txtMesh->gameObject()->name(), "nameText");
        EXPECT_EQ(e->txtMesh->text, e->enemyName);
        // The colour is the bot's; its alpha is the label's fade near the HUD panels.
        EXPECT_FLOAT_EQ(e->txtMesh->color.r, e->enemyColor.r);
        EXPECT_FLOAT_EQ(e->txtMesh->color.g, e->enemyColor.g);
        EXPECT_FLOAT_EQ(e->txtMesh->color.b, e->enemyColor.b);

        ASSERT_TRUE(e->goArrow) << "the arrow from MowerArena/Prefabs/arrow";
        EXPECT_EQ(e->goArrow->target.Get(), e->gameObject());
        EXPECT_EQ(e->goArrow->gameObject()->parent(), FindByPath("GameUI/Arrows"));
        ASSERT_TRUE(e->goArrow->imgArrow) << "every bot arrow has its image";
        EXPECT_EQ(e->goArrow->imgArrow->color, e->enemyColor);
    }
    EXPECT_EQ(names.size(), 9u) << "no nickname twice in a match";
    EXPECT_EQ(points.size(), 9u) << "each bot on its own spawn point";

    // Registered on the board after the player, each with its colour.
    LeaderBoard* board = LeaderBoard::Instance.Get();
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->Leaderboard.size(), 10u);
    EXPECT_EQ(board->Leaderboard[0].first, Table()[5]);
    for (std::size_t i = 0; i < bots.size(); ++i) {
        const auto it = std::find_if(board->LeadColor.begin(), board->LeadColor.end(),
                                     [&](const auto& c) { return c.first == bots[i]->enemyName; });
        ASSERT_NE(it, board->LeadColor.end());
        EXPECT_EQ(it->second, bots[i]->enemyColor);
    }
}

TEST_F(BotsTest, TheNicknameDrawFollowsTheSeed) {
    StartMatch(11);
    const auto first = Names();
    StartMatch(11);
    EXPECT_EQ(Names(), first) << "the same seed gives the same nicknames";
    StartMatch(12);
    EXPECT_NE(Names(), first);
}

TEST_F(BotsTest, CreateNameNeverTakesANameOnTheBoardAndNeverHangs) {
    auto bots = StartMatch();
    LeaderBoard* board = LeaderBoard::Instance.Get();
    ASSERT_NE(board, nullptr);
    // Fill the board with every nickname but one.
    const std::string last = Table()[40];
    for (const std::string& n : Table())
        if (n != last && !board->HasName(n)) board->addPlayer(n, Color{});
    for (int i = 0; i < 20; ++i) EXPECT_EQ(bots[0]->CreateName(), last);
    // With the table used up, a numbered name instead of an endless draw.
    board->addPlayer(last, Color{});
    EXPECT_EQ(bots[0]->CreateName(), "Bot_1");
}

// ---------------------------------------------------------------------------------------------
// Scoring

struct DifficultyCase {
    float coeffABtest;
    int counterGame;
    float coeff;
};

class BotsDifficulty : public BotsTest, public ::testing::WithParamInterface<DifficultyCase> {};

TEST_P(BotsDifficulty, AScoredCutCountsWithTheDifficultyFactor) {
    const DifficultyCase c = GetParam();
    auto bots = StartMatch(7, c.coeffABtest, c.counterGame);
    ASSERT_FALSE(bots.empty());
    for (Enemy* e : bots) EXPECT_FLOAT_EQ(e->coeff, c.coeff);

    // A bot in the middle of a region, seen by the camera: its first pass cuts many cells and
    // scores once; standing still, the next passes cut nothing and score nothing.
    Enemy* e = bots[0];
    const glm::vec3 at{45.0f, 0.0f, 45.0f};
    e->score = 0;
    e->CanCut = true;
    Park(e, at);
    Frame(2);
    RegionGenerator* region = RegionAt(at);
    ASSERT_NE(region, nullptr);
    // The last region of the list decides a pass; keep only the one under the bot.
    e->CutRegion = {Ref<RegionGenerator>(region)};
    e->CanCut = true;
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(e->score, GameMain::Instance->scoreAddCount[0] * c.coeff);
    EXPECT_LT(region->Level(20, 20), 0.7f) << "the grass under the bot is cut";

    // Unseen, a pass that lowers fewer than three cells scores: every pass now.
    e->CanCut = false;
    const float before = e->score;
    Seconds(0.5f);
    EXPECT_GE(e->score, before + 5 * c.coeff - 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Profiles, BotsDifficulty,
                         ::testing::Values(DifficultyCase{1, 0, 0.7f}, DifficultyCase{1, 6, 0.7f},
                                           DifficultyCase{1, 7, 1.0f}, DifficultyCase{1, 30, 1.0f},
                                           DifficultyCase{4, 0, 1.5f}, DifficultyCase{4, 9, 1.5f}),
                         [](const auto& info) {
                             return std::string(info.param.coeffABtest == 1 ? "easy" : "hard") + "_games" +
                                    std::to_string(info.param.counterGame);
                         });

struct CatchUpCase {
    const char* name;
    float coeffABtest;
    float start;   // the bot's score before the cut
    int leader;    // the leader's score on the board
    float expect;  // the bot's score after it
};

class BotsCatchUp : public BotsTest, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(BotsCatchUp, ABotFarBehindTheLeaderGetsAPushAndTheBoardShowsTheScoreFromBefore) {
    const CatchUpCase c = GetParam();
    auto bots = StartMatch(7, c.coeffABtest, 7, true);
    LeaderBoard* board = LeaderBoard::Instance.Get();
    ASSERT_NE(board, nullptr);
    board->addScore(Var::playerName, static_cast<float>(c.leader));
    Enemy* e = bots[0];
    Park(e, {45, 0, 45});
    e->score = c.start;
    e->objToGet = FindByPath("GameMain");
    e->scoreAdd(0);
    EXPECT_FLOAT_EQ(e->score, c.expect);
    EXPECT_FLOAT_EQ(*board->ScoreOf(e->enemyName), std::trunc(c.start));
    EXPECT_FALSE(e->objToGet) << "every score sends the bot to a new target";
}

INSTANTIATE_TEST_SUITE_P(Gaps, BotsCatchUp,
                         ::testing::Values(CatchUpCase{"easy_51_behind", 1, 0.0f, 52, 2.0f},
                                           CatchUpCase{"easy_50_behind", 1, 0.0f, 51, 1.0f},
                                           CatchUpCase{"hard_51_5_behind", 4, 0.0f, 53, 5.5f},
                                           CatchUpCase{"hard_50_behind", 4, 0.5f, 52, 2.0f},
                                           CatchUpCase{"easy_leading", 1, 40.7f, 30, 41.7f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BotsTest, AScoreStrictlyAboveTheThresholdGrowsTheBot) {
    auto bots = StartMatch();
    GameMain* main = GameMain::Instance.Get();
    Enemy* e = bots[0];
    Park(e, {45, 0, 45});
    const float speed = e->speed;
    const float width = e->_trail->startWidth;
    e->score = static_cast<float>(main->scoreLevelCount[0]) - 1.0f;
    e->scoreAdd(0);  // exactly on the threshold: no growth
    EXPECT_EQ(e->scoreLevel, 0);
    e->scoreAdd(0);
    EXPECT_EQ(e->scoreLevel, 1);
    EXPECT_FLOAT_EQ(e->speed, speed + 0.2f);
    EXPECT_FLOAT_EQ(e->inputRadius, (main->scaleNum[0] + 2) * 0.25f) << "from the level before";
    EXPECT_FLOAT_EQ(e->_trail->startWidth, width + 0.5f);
    RunSeconds(0.7f);
    EXPECT_NEAR(e->transform().localScale().x, main->scaleNum[1], 1e-4f);
    EXPECT_TRUE(e->eatPlayerDO) << "bigger than the level-0 player: it may hunt";

    // At the top the level stays while speed keeps growing.
    const int top = static_cast<int>(main->scoreLevelCount.size()) - 1;
    e->scoreLevel = top;
    e->score = 1e4f;
    const float before = e->speed;
    e->scoreAdd(0);
    EXPECT_EQ(e->scoreLevel, top);
    EXPECT_FLOAT_EQ(e->speed, before + 0.2f);
}

// ---------------------------------------------------------------------------------------------
// Hunting

TEST_F(BotsTest, ABiggerBotHuntsTheNearbyPlayerAndGivesUpTenToThirtySecondsLater) {
    auto bots = StartMatch();
    PlayerControl* player = PlayerControl::Instance.Get();
    ASSERT_NE(player, nullptr);
    player->transform().SetPosition({40, 0, 35});
    ParkAll(bots);
    Enemy* near = bots[0];
    Enemy* far = bots[1];
    // Speed 0 keeps the hunter where it is, so the hunt runs its full length without a catch.
    for (Enemy* e : {near, far}) {
        e->LevelUp();
        e->LevelUp();
        ASSERT_TRUE(e->eatPlayerDO);
        e->speed = 0;
        e->speedTemp = 0;
        e->standByDO = false;
    }
    near->transform().SetPosition({55, 0, 35});  // 15 units away
    far->transform().SetPosition({15, 0, 35});   // 25 units away
    Run(2);
    ASSERT_EQ(near->objToGet.Get(), player->gameObject()) << "inside 20 units the player is the target";
    EXPECT_NE(far->objToGet.Get(), player->gameObject()) << "beyond 20 units there is no hunt";
    const double began = Time::time();

    RunSeconds(9.9f);
    EXPECT_TRUE(near->eatPlayerDO) << "a hunt lasts at least 10 s";
    double ended = -1;
    for (int i = 0; i < 2400 && ended < 0; ++i) {
        Run(1);
        if (!near->eatPlayerDO) ended = Time::time();
    }
    ASSERT_GT(ended, 0) << "the hunt ends";
    // The hunt began during the two frames before `began` was read.
    EXPECT_GE(ended - began, 10.0 - 2.5 / 60.0);
    EXPECT_LT(ended - began, 30.0);
    Run(3);
    EXPECT_NE(near->objToGet.Get(), player->gameObject());
    EXPECT_EQ(near->transform().position(), glm::vec3(55, 0, 35));
}

TEST_F(BotsTest, AHunterClosesInAndStopsHuntingAPlayerWhoCaughtUp) {
    auto bots = StartMatch();
    PlayerControl* player = PlayerControl::Instance.Get();
    player->transform().SetPosition({40, 0, 35});
    ParkAll(bots);
    Enemy* e = bots[0];
    e->LevelUp();
    e->transform().SetPosition({40, 0, 23});  // straight ahead of its facing
    e->transform().SetRotation(glm::quat(1, 0, 0, 0));
    e->standByDO = false;
    RunSeconds(1.0f);
    const float d = glm::distance(e->transform().position(), player->transform().position());
    EXPECT_LT(d, 9.0f) << "the hunter drives at the player";
    EXPECT_TRUE(e->eatPlayerDO);

    // Paused while the player is its target, and the player has caught up: the hunt is off.
    e->standByDO = true;
    player->scoreLevel = e->scoreLevel;
    Run(3);
    EXPECT_FALSE(e->eatPlayerDO);
    EXPECT_NE(e->objToGet.Get(), player->gameObject()) << "it may roam to a field object, not the player";
}

// ---------------------------------------------------------------------------------------------
// Contacts

struct DuelCase {
    const char* name;
    int levelA, levelB;
    bool running;
    bool deadA, deadB;
};

class BotsDuel : public BotsTest, public ::testing::WithParamInterface<DuelCase> {};

TEST_P(BotsDuel, TheStrictlyHigherLevelEliminatesTheOther) {
    const DuelCase c = GetParam();
    auto bots = StartMatch(7, 1, 7, c.running);
    GameMain* main = GameMain::Instance.Get();
    ParkAll(bots);
    Enemy* a = bots[0];
    Enemy* b = bots[1];
    a->scoreLevel = c.levelA;
    b->scoreLevel = c.levelB;
    Run(2);
    const float scoreA = a->score, scoreB = b->score;
    a->transform().SetPosition({45, 0, 45});
    b->transform().SetPosition({45.3f, 0, 45});
    Run(4);
    for (auto [bot, dead, winner, before] :
         {std::tuple{a, c.deadA, b, scoreB}, std::tuple{b, c.deadB, a, scoreA}}) {
        SCOPED_TRACE(bot == a ? "A" : "B");
        EXPECT_EQ(bot->isUpScoreKill, dead);
        EXPECT_EQ(bot->enabled(), !dead);
        if (dead) {
            EXPECT_EQ(bot->transform().position(), glm::vec3(0.0f)) << "parked at the origin";
            ASSERT_TRUE(bot->goArrow) << "the bot keeps its arrow";
            EXPECT_FALSE(bot->goArrow->target);
            EXPECT_FLOAT_EQ(winner->score, before + 5.0f) << "5 points for the winner";
        } else {
            EXPECT_GT(glm::length(bot->transform().position()), 1.0f);
        }
    }
    EXPECT_EQ(main->CounterEnemy, 9 - int(c.deadA) - int(c.deadB));
    if (!c.deadA && !c.deadB) {
        EXPECT_GT(glm::distance(a->transform().position(), b->transform().position()), 0.95f)
            << "their bumpers push two bots apart";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, BotsDuel,
                         ::testing::Values(DuelCase{"higher_wins", 2, 1, true, false, true},
                                           DuelCase{"lower_loses", 1, 3, true, true, false},
                                           DuelCase{"equal_nothing", 2, 2, true, false, false},
                                           DuelCase{"before_the_start_nothing", 2, 0, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BotsTest, ABotMarksABiggerPlayerItTouches) {
    auto bots = StartMatch();
    PlayerControl* player = PlayerControl::Instance.Get();
    ParkAll(bots);
    player->scoreLevel = 1;
    player->transform().SetPosition({45, 0, 45});
    Run(2);
    bots[0]->transform().SetPosition({45.4f, 0, 45});
    Run(3);
    EXPECT_TRUE(bots[0]->isUpScoreKill) << "a bot that met a bigger player eliminates nobody";
}

TEST_F(BotsTest, TheNinthEliminationEndsTheMatchAndABotIsCountedOnce) {
    auto bots = StartMatch();
    GameMain* main = GameMain::Instance.Get();
    ASSERT_EQ(bots.size(), 9u);
    ParkAll(bots);
    Run(2);
    // One big bot eats the eight others one by one.
    Enemy* eater = bots[0];
    eater->scoreLevel = 3;
    eater->transform().SetPosition({45, 0, 45});
    const float eaten = eater->score;
    for (std::size_t i = 1; i < bots.size(); ++i) {
        bots[i]->transform().SetPosition({45.3f, 0, 45});
        Run(3);
        ASSERT_TRUE(bots[i]->isUpScoreKill) << i;
        EXPECT_EQ(main->CounterEnemy, 9 - static_cast<int>(i));
        EXPECT_FALSE(main->gameOverDO);
    }
    EXPECT_FLOAT_EQ(eater->score, eaten + 40.0f);
    // Eliminating a parked bot again changes nothing.
    bots[1]->DeadEnemy();
    EXPECT_EQ(main->CounterEnemy, 1);
    EXPECT_FALSE(main->gameOverDO);
    // The ninth, as the player's contact rule would do it.
    eater->DeadEnemy();
    EXPECT_EQ(main->CounterEnemy, 0);
    EXPECT_TRUE(main->gameOverDO) << "the ninth elimination ends the match whatever the clock shows";
    EXPECT_GT(main->textTime, 100.0);
    EXPECT_TRUE(FindByPath("GameOverUI/GameOver")) << "the results screen is up";
}

// ---------------------------------------------------------------------------------------------
// Movement

TEST_F(BotsTest, ASolidWallStopsABotOnItsWay) {
    auto bots = StartMatch();
    GameMain* main = GameMain::Instance.Get();
    ParkAll(bots);
    Enemy* e = bots[0];
    // A target beyond the south border wall (its face at z = 0).
    GameObject* beyond = Obj("beyond", {40, 0, -10});
    main->gost = {beyond};
    e->transform().SetPosition({40, 0, 5});
    e->transform().SetEulerAngles({0, 180, 0});
    e->standByDO = false;
    RunSeconds(3.0f);
    EXPECT_EQ(beyond->name(), "target") << "a chosen object is renamed";
    EXPECT_EQ(e->objToGet.Get(), beyond);
    EXPECT_GT(e->transform().position().z, 0.3f) << "the wall holds the bot";
    EXPECT_LT(e->transform().position().z, 1.0f) << "it drove up to the wall";
}

TEST_F(BotsTest, ABotRoamsBetweenRandomObjectsAndPausesAtEachItReaches) {
    auto bots = StartMatch();
    GameMain* main = GameMain::Instance.Get();
    ParkAll(bots);
    Enemy* e = bots[0];

    // No live object to head for: the bot waits where it is.
    GameObject* gone = Obj("gone", {50, 0, 50});
    main->gost = {gone};
    Destroy(gone);
    Run(1);
    e->transform().SetPosition({45, 0, 45});
    e->standByDO = false;
    RunSeconds(0.5f);
    EXPECT_FALSE(e->objToGet);
    EXPECT_LT(glm::distance(e->transform().position(), glm::vec3(45, 0, 45)), 1e-3f);

    // Three trigger markers around it.
    main->gost.clear();
    for (glm::vec3 at : {glm::vec3(52, 0, 45), glm::vec3(45, 0, 52), glm::vec3(38, 0, 45)}) {
        GameObject* m = Obj("marker", at);
        m->AddComponent<BoxCollider>()->SetIsTrigger(true);
        main->gost.push_back(m);
    }
    int pauses = 0;
    bool wasPaused = false;
    std::set<GameObject*> chosen;
    for (int i = 0; i < 60 * 40; ++i) {
        Run(1);
        if (e->objToGet) chosen.insert(e->objToGet.Get());
        if (e->standByDO && !wasPaused) ++pauses;
        wasPaused = e->standByDO;
    }
    EXPECT_GE(pauses, 2) << "it reaches targets and pauses at them";
    EXPECT_GE(chosen.size(), 2u) << "and then heads for another";
    for (auto& m : main->gost)
        if (chosen.count(m.Get())) {
            EXPECT_EQ(m->name(), "target");
        }
}

struct PassCase {
    int objLevel, botLevel;
    bool passThrough;
};

class BotsPassThrough : public BotsTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(BotsPassThrough, AnObjectTheBotMayTakeStopsBlockingIt) {
    const PassCase c = GetParam();
    auto bots = StartMatch();
    ParkAll(bots);
    GameObject* stone = Obj("stone", {45, 0, 45});
    BoxCollider* box = stone->AddComponent<BoxCollider>();
    box->SetSize({0.4f, 1, 0.4f});
    objScore* item = stone->AddComponent<objScore>();
    item->objLevel = c.objLevel;
    item->type = objScore::TypeObj::Null;  // its own contact rule stays out of this
    Enemy* e = bots[0];
    e->scoreLevel = c.botLevel;
    Run(2);
    e->transform().SetPosition({45.3f, 0, 45});
    Run(3);
    EXPECT_EQ(box->isTrigger(), c.passThrough);
    EXPECT_EQ(stone->tag(), c.passThrough ? "Untagged" : "obj");
}

INSTANTIATE_TEST_SUITE_P(Levels, BotsPassThrough,
                         ::testing::Values(PassCase{0, 0, true}, PassCase{1, 2, true},
                                           PassCase{2, 1, false}));

// ---------------------------------------------------------------------------------------------
// A whole run

TEST(BotsRun, TheRunnerReadsTheBotsAndTheSeedFixesTheirNicknames) {
    const std::string script =
        "prefs clear\nseed 3\nscene GameScreen\nframes 3\ncount enemy\nget Enemy Enemy.enemyName\n"
        "get Enemy Enemy.coeff\nget Enemy Enemy.CutRegion\nget GameMain.CounterEnemy\n";
    auto first = test::RunMower("--headless --script -", script);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("count enemy = 9\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("Enemy Enemy.coeff = 0.7\n"), std::string::npos)
        << "a fresh profile plays easy bots";
    EXPECT_NE(first.out.find("GameMain.CounterEnemy = 9\n"), std::string::npos);
    auto again = test::RunMower("--headless --script -", script);
    EXPECT_EQ(again.out, first.out);
}

}  // namespace
}  // namespace mower
