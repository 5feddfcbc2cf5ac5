// The race on the HUD and the small match behaviours around it: the leaderboard's sort, lines
// and refresh beat, the crown on the leader, the edge arrows, the popup pool (with the player's
// grouped popups), field objects shown only inside the activation capsule, the see-through
// effect in front of the camera and the best score. Driven through the headless engine on the
// shipped templates, with the real player behaviour registering itself on the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/run_mower.h"
#include "core/engine_fixture.h"
#include "match/CheckInCam.h"
#include "match/ContentPool.h"
#include "match/Crawn.h"
#include "match/Enemy.h"
#include "match/GameMain.h"
#include "match/GameOver.h"
#include "match/HelpArrow.h"
#include "match/IsVisible.h"
#include "match/LeaderBoard.h"
#include "match/PlayerControl.h"
#include "match/ReadableColor.h"
#include "match/bestScore.h"
#include "match/cameraRay.h"
#include "match/match_fixture.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "progression/Var.h"

namespace mower {
namespace {

// A match scene cut down to what the board needs: a camera looking straight down (screen up is
// world +Z), the crown, the pool, the HUD with "Arrows" and the board, the controller with small
// tables and the player's mower at the origin.
constexpr const char* kBoardScene = R"({"roots": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 30, 0], "rotation": [90, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 60}]},
  {"name": "MapDetails", "children": [{"template": "MowerArena/Prefabs/Crawn", "name": "Crawn"}]},
  {"template": "MowerArena/Prefabs/ContentPool", "name": "ContentPool"},
  {"name": "GameUI", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
    {"name": "Arrows", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                       "sizeDelta": [0, 0]}]},
    {"template": "MowerArena/Prefabs/UI/LeaderBoard", "name": "LeaderBoard"}]},
  {"name": "GameMain", "components": [{"type": "GameMain", "enemyCount": 0, "colorList": ["#ffd21f", "#e8413c"],
    "scoreAddCount": [1, 5], "scoreAddEnemyCount": [30, 60, 100], "scoreLevelCount": [1000, 2000],
    "scaleNum": [1, 1.3, 1.6], "cameraField": [40, 46, 50]}]},
  {"name": "Player", "tag": "Player", "components": [{"type": "PlayerControl"}], "children": [{"name": "Model"}]}
]})";

class BoardHudTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Prefs::Install(MakeMemoryPrefs());
        for (const char* file :
             {"MowerArena/Prefabs/UI/LeaderBoard.json", "MowerArena/Prefabs/Crawn.json",
              "MowerArena/Prefabs/arrow.json", "MowerArena/Prefabs/ContentPool.json",
              "MowerArena/Prefabs/Popups/ScoreAdd.json", "MowerArena/Prefabs/Popups/Skull.json",
              "MowerArena/ScriptableObjects/PrefabManager.json", "models/crown.json", "models/skull.json",
              "materials/mower_parts.json", "materials/touming.json", "materials/toumingOff.json"})
            CopyShipped(file);
        WriteScene("Board", kBoardScene);
        savedPlayer_ = Var::goPlayer;
        Var::goPlayer = TemplateRef{};  // the scene brings its own mower
        // The shipped catalogue: its popup entries must name the shipped popup templates.
        Var::MainPrefabs = PrefabManager::Load(Var::PrefabManagerName());
        Var::playerName = "Me";
    }
    void TearDown() override {
        Var::MainPrefabs.reset();
        Var::goPlayer = savedPlayer_;
        EngineTest::TearDown();
        Prefs::Install(nullptr);
    }
    void CopyShipped(const std::string& file) {
        std::filesystem::create_directories((dir_ / file).parent_path());
        std::filesystem::copy_file(std::string(MOWER_SOURCE_DIR) + "/resources/" + file, dir_ / file,
                                   std::filesystem::copy_options::overwrite_existing);
        Resources::ClearCache();
    }
    static void Seconds(float s) { Frame(static_cast<int>(std::lround(s * 60.0f))); }

    LeaderBoard* Board() { return LeaderBoard::Instance.Get(); }
    std::string LineText(int i) { return Board()->infoLine[static_cast<std::size_t>(i)]->text; }
    float LineY(int i) {
        return Board()->trInfoLine[static_cast<std::size_t>(i)]->gameObject()->transform().localPosition().y;
    }
    GameObject* PlayerObject() { return FindByPath("Player"); }
    Crawn* Crown() { return GameMain::Instance->Crawn->GetComponent<Crawn>(); }

    TemplateRef savedPlayer_;
};

// ---------------------------------------------------------------------------------------------
// The board

struct SortCase {
    const char* what;
    std::vector<std::pair<std::string, float>> scores;  // registration order; "Me" is the player
    std::vector<std::string> lines;
    std::string leader;
};

TEST_F(BoardHudTest, TheExchangeSortAndTheLineRules) {
    const std::vector<SortCase> cases = {
        {"player first",
         {{"Me", 30}, {"Ann", 20}, {"Bob", 10}},
         {"1   30    Me", "2   20    Ann", "3   10    Bob"},
         "Me"},
        {"player second",
         {{"Me", 20}, {"Ann", 30}, {"Bob", 10}},
         {"2   20    Me", "1   30    Ann", "3   10    Bob"},
         "Ann"},
        {"player third of five",
         {{"Me", 10}, {"Ann", 30}, {"Bob", 20}, {"Cid", 5}, {"Dan", 1}},
         {"3   10    Me", "1   30    Ann", "2   20    Bob"},
         "Ann"},
        {"player fifth keeps its place number",
         {{"Me", 0}, {"Ann", 4}, {"Bob", 3}, {"Cid", 2}, {"Dan", 1}},
         {"5   0    Me", "1   4    Ann", "2   3    Bob"},
         "Ann"},
        {"all tied: registration order",
         {{"Me", 0}, {"Ann", 0}, {"Bob", 0}},
         {"1   0    Me", "2   0    Ann", "3   0    Bob"},
         "Me"},
        // Swaps carry Ann behind Bob although she registered first; the player is never shown twice.
        {"ties in the order the swaps make",
         {{"Me", 1}, {"Ann", 2}, {"Bob", 2}, {"Cid", 3}},
         {"4   1    Me", "1   3    Cid", "2   2    Bob"},
         "Cid"},
        {"player tied below a leader",
         {{"Me", 0}, {"Ann", 0}, {"Bob", 3}},
         {"3   0    Me", "1   3    Bob", "2   0    Ann"},
         "Bob"},
        {"scores are truncated toward zero",
         {{"Me", 12.9f}, {"Ann", 12.2f}, {"Bob", -1.5f}},
         {"1   12    Me", "2   12    Ann", "3   -1    Bob"},
         "Me"},
        {"two mowers leave the third line blank",
         {{"Me", 1}, {"Ann", 5}},
         {"2   1    Me", "1   5    Ann", ""},
         "Ann"},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.what);
        LoadNow("Board");
        ASSERT_NE(Board(), nullptr);
        for (std::size_t i = 1; i < c.scores.size(); ++i)
            Board()->addPlayer(c.scores[i].first, Color{1, 0.6f, 0.2f, 1});
        for (const auto& [name, score] : c.scores) Board()->addScore(name, score);
        EXPECT_EQ(Board()->MakeBoard(), c.leader);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(LineText(k), c.lines[static_cast<std::size_t>(k)]) << "line " << k;
    }
    // Each line wears its mower's colour (these read on the board as they are): the player's is
    // the controller's first colour.
    const Color mine = Board()->infoLine[0]->color;
    EXPECT_NEAR(mine.g, 0xd2 / 255.0f, 1e-3f);
    EXPECT_NEAR(mine.b, 0x1f / 255.0f, 1e-3f);
    EXPECT_EQ(Board()->infoLine[1]->color, (Color{1, 0.6f, 0.2f, 1}));
    EXPECT_EQ(Board()->ScoreLeader(), 5);
}

TEST_F(BoardHudTest, TheFirstThreeMowersAppearAtRegistration) {
    LoadNow("Board");
    ASSERT_NE(Board(), nullptr);
    EXPECT_EQ(LineText(0), "1   0    Me");  // the player's set-up registered it
    EXPECT_EQ(LineText(1), "");
    Board()->addPlayer("Ann", {});
    Board()->addPlayer("Bob", {});
    Board()->addPlayer("Cid", {});
    Board()->addPlayer("Ann", {});  // a taken name is refused
    EXPECT_EQ(LineText(1), "2   0    Ann");
    EXPECT_EQ(LineText(2), "3   0    Bob");
    EXPECT_EQ(Board()->Leaderboard.size(), 4u);
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "Ann is already on the board"));
    EXPECT_TRUE(Board()->HasName("Cid"));
    EXPECT_FALSE(Board()->HasName("Dan"));
}

TEST_F(BoardHudTest, TheRefreshSortsFromThreeSecondsOnWhileTheMatchRunsAndCrownsTheLeader) {
    LoadNow("Board");
    Board()->addPlayer("Ann", {});
    Board()->addPlayer("Bob", {});
    Board()->addScore("Ann", 7);
    PlayerObject()->transform().SetLocalScale(glm::vec3(2.0f));

    Seconds(3.5f);  // the match has not started: nothing is sorted
    EXPECT_EQ(Board()->Leader, "");
    EXPECT_EQ(LineText(1), "2   0    Ann");

    GameMain::Instance->gameOverDO = false;
    Board()->addScore("Me", 9);
    Seconds(0.15f);
    EXPECT_EQ(Board()->Leader, "Me");
    EXPECT_EQ(Board()->CheckLeader, "Me");
    EXPECT_EQ(LineText(1), "2   7    Ann");
    // The crown rides 2 units above the leader in the leader's scaled space.
    GameObject* crown = Crown()->gameObject();
    EXPECT_EQ(crown->parent(), PlayerObject());
    EXPECT_EQ(crown->transform().localPosition(), glm::vec3(0.0f, 2.0f, 0.0f));
    EXPECT_NEAR(crown->transform().position().y, 4.0f, 1e-4f);
    EXPECT_NEAR(crown->transform().lossyScale().x, 2.0f, 1e-4f);

    // A bot overtakes: the player's line slides from the top slot to the middle one in 2 s.
    const std::vector<float> slots = Board()->posInfoline;
    ASSERT_GT(slots[0], slots[1]);
    EXPECT_EQ(LineY(0), slots[0]);
    Board()->addScore("Ann", 20);
    Seconds(0.1f);
    EXPECT_EQ(Board()->Leader, "Ann");
    EXPECT_EQ(LineText(0), "2   9    Me");
    EXPECT_EQ(LineText(1), "1   20    Ann");
    Seconds(1.0f);
    EXPECT_LT(LineY(0), slots[0]);
    EXPECT_GT(LineY(0), slots[1]);
    Seconds(1.05f);
    EXPECT_FLOAT_EQ(LineY(0), slots[1]);
    EXPECT_FLOAT_EQ(LineY(1), slots[0]);

    // Once the match is over the board keeps its last lines.
    GameMain::Instance->gameOverDO = true;
    Board()->addScore("Bob", 99);
    Seconds(0.5f);
    EXPECT_EQ(Board()->Leader, "Ann");
}

TEST_F(BoardHudTest, APlayerAloneEndsTheRefreshForGood) {
    LoadNow("Board");
    GameMain::Instance->gameOverDO = false;
    Seconds(3.2f);
    Board()->addPlayer("Ann", {});
    Board()->addScore("Ann", 5);
    Seconds(1.0f);
    EXPECT_EQ(Board()->Leader, "");
    EXPECT_EQ(Crown()->gameObject()->parent()->name(), "MapDetails");
}

TEST_F(BoardHudTest, TheCrownSpinsAboutTheVerticalOnlyWhileSeen) {
    LoadNow("Board");
    GameObject* crown = Crown()->gameObject();
    EXPECT_NEAR(glm::distance(crown->transform().forward(), glm::vec3(0, 1, 0)), 0.0f, 1e-4f);
    Frame(2);
    ASSERT_TRUE(Crown()->isRotate);  // below the camera, in view
    const glm::vec3 right0 = crown->transform().right();
    Seconds(1.0f);  // 50 fixed steps: 50 degrees
    const float turned =
        glm::degrees(std::acos(std::clamp(glm::dot(right0, crown->transform().right()), -1.0f, 1.0f)));
    EXPECT_NEAR(turned, 50.0f, 1.5f);
    EXPECT_NEAR(glm::distance(crown->transform().forward(), glm::vec3(0, 1, 0)), 0.0f, 1e-4f);

    crown->transform().SetPosition({500.0f, -30.0f, 0.0f});
    Frame(2);
    EXPECT_FALSE(Crown()->isRotate);
    const glm::quat still = crown->transform().rotation();
    Seconds(1.0f);
    EXPECT_EQ(crown->transform().rotation(), still);
}

// ---------------------------------------------------------------------------------------------
// The arrows (coeff 100, offset 30 in the template; the HUD is 1080 x 1920: X = 540, Y = 960)

struct ArrowCase {
    const char* what;
    glm::vec3 target;
    glm::vec2 local;
    bool shown;
};

TEST_F(BoardHudTest, AnArrowStaysInTheBandAlongTheEdgesAndPointsOutwards) {
    const std::vector<ArrowCase> cases = {
        {"far right: clamped inside the margin", {30, 0, 0}, {510, 0}, true},
        {"far left", {-30, 0, 0}, {-510, 0}, true},
        {"far up", {0, 0, 40}, {0, 930}, true},
        {"far down: the bottom band lies below the five-fold margin", {0, 0, -40}, {0, -860}, true},
        {"top right corner", {30, 0, 40}, {510, 930}, true},
        {"bottom left corner: the wide bottom margin", {-30, 0, -40}, {-510, -810}, true},
        {"near right: pushed out to the side band", {3, 0, 1}, {440, 100}, true},
        {"near left and below", {-3, 0, -1}, {-440, -100}, true},
        {"near up: pushed up to the top band", {0, 0, 3}, {0, 860}, true},
        {"within 2.5 units: hidden", {1, 0, 1}, {440, 100}, false},
    };
    LoadNow("Board");
    GameObject* arrows = FindByPath("GameUI/Arrows");
    ASSERT_NE(arrows, nullptr);
    for (const ArrowCase& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* target = CreateGameObject("Target");
        target->transform().SetPosition(c.target);
        GameObject* go = Instantiate(Resources::LoadTemplate("MowerArena/Prefabs/arrow"), arrows);
        ASSERT_NE(go, nullptr);
        HelpArrow* arrow = go->GetComponent<HelpArrow>();
        arrow->target = target;
        Frame(3);
        const glm::vec3 local = go->transform().localPosition();
        EXPECT_NEAR(local.x, c.local.x, 0.01f);
        EXPECT_NEAR(local.y, c.local.y, 0.01f);
        EXPECT_EQ(arrow->imgArrow->enabled(), c.shown);
        EXPECT_EQ(arrow->imgSkull->enabled(), c.shown);  // a pickup's badge follows the arrow
        // Its top faces the screen centre, so the picture's point faces away, to the target.
        const glm::vec2 toCentre = -glm::normalize(glm::vec2(local));
        const glm::vec3 up = go->transform().up();
        EXPECT_NEAR(up.x, toCentre.x, 1e-3f);
        EXPECT_NEAR(up.y, toCentre.y, 1e-3f);
        Destroy(go);
        Destroy(target);
        Frame();
    }
}

TEST_F(BoardHudTest, AnArrowWhoseTargetIsGoneHidesAndStops) {
    LoadNow("Board");
    GameObject* target = CreateGameObject("Target");
    target->transform().SetPosition({10, 0, 0});
    GameObject* go =
        Instantiate(Resources::LoadTemplate("MowerArena/Prefabs/arrow"), FindByPath("GameUI/Arrows"));
    HelpArrow* arrow = go->GetComponent<HelpArrow>();
    arrow->target = target;
    Frame(3);
    ASSERT_TRUE(arrow->imgArrow->enabled());
    Destroy(target);
    Frame(3);
    EXPECT_FALSE(arrow->imgArrow->enabled());
    EXPECT_FALSE(arrow->imgSkull->enabled());
    EXPECT_FALSE(arrow->enabled());
}

// ---------------------------------------------------------------------------------------------
// The popup pool

std::vector<GameObject*> ChildrenNamed(GameObject* parent, const std::string& name) {
    std::vector<GameObject*> out;
    for (GameObject* c : parent->children())
        if (c->name() == name) out.push_back(c);
    return out;
}

TEST_F(BoardHudTest, ThePoolReusesGivenBackPopupsAndNeverShrinks) {
    LoadNow("Board");
    ContentPool* pool = ContentPool::Instance.Get();
    ASSERT_NE(pool, nullptr);
    GameObject* hud = FindByPath("GameUI");

    std::set<GameObject*> first;
    for (int i = 0; i < 3; ++i) first.insert(pool->GetScoreAddObj(hud));
    EXPECT_EQ(first.size(), 3u);
    EXPECT_EQ(ChildrenNamed(hud, "ScoreAdd").size(), 3u);
    for (GameObject* p : first) {
        EXPECT_TRUE(p->activeSelf());
        ASSERT_NE(p->GetComponent<Text>(), nullptr);  // the caller's label is on the root
        pool->SetFreeScoreObj(p);
        EXPECT_FALSE(p->activeSelf());
    }
    pool->SetFreeScoreObj(*first.begin());  // given back twice: still once in the pool
    EXPECT_EQ(pool->ScorePool.size(), 3u);

    std::set<GameObject*> again;
    for (int i = 0; i < 3; ++i) again.insert(pool->GetScoreAddObj(nullptr));  // pooled ones keep their parent
    EXPECT_EQ(again, first);
    EXPECT_TRUE(pool->ScorePool.empty());
    EXPECT_EQ(ChildrenNamed(hud, "ScoreAdd").size(), 3u);
    GameObject* fourth = pool->GetScoreAddObj(hud);
    EXPECT_EQ(first.count(fourth), 0u);
    for (GameObject* p : again) pool->SetFreeScoreObj(p);
    pool->SetFreeScoreObj(fourth);
    Seconds(5.0f);
    EXPECT_EQ(pool->ScorePool.size(), 4u);
    EXPECT_EQ(ChildrenNamed(hud, "ScoreAdd").size(), 4u);

    // A pooled popup destroyed meanwhile is passed over.
    Destroy(pool->ScorePool.front().Get());
    Frame();
    GameObject* next = pool->GetScoreAddObj(hud);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->activeSelf());
    EXPECT_EQ(pool->ScorePool.size(), 2u);
}

TEST_F(BoardHudTest, ASkullStandsFreeWhereItWasPutAndRemovesItself) {
    LoadNow("Board");
    ContentPool* pool = ContentPool::Instance.Get();
    GameObject* skull = pool->GetSkullAddObj(PlayerObject());
    ASSERT_NE(skull, nullptr);
    EXPECT_EQ(skull->parent(), nullptr);
    skull->transform().SetPosition({4, 0, 5});
    Frame(2);
    EXPECT_NE(FindByPath("Skull"), nullptr);
    Ref<GameObject> held = skull;
    Seconds(3.1f);
    EXPECT_FALSE(held);  // the template's timer took it away
}

// A pool with a reserve makes its copies with the scene and hands them out first; with a skull
// reserve a skull goes back to the pool when its timer ends, and its timer runs again each time
// it is shown.
TEST_F(BoardHudTest, AReserveIsMadeWithTheSceneAndSkullsComeBackToIt) {
    std::string scene = kBoardScene;
    const std::string plain = R"({"template": "MowerArena/Prefabs/ContentPool", "name": "ContentPool"})";
    scene.replace(scene.find(plain), plain.size(),
                  R"({"template": "MowerArena/Prefabs/ContentPool", "name": "ContentPool",
                      "set": {"ContentPool.ScoreReserve": 2, "ContentPool.SkullReserve": 1}})");
    WriteScene("BoardReserve", scene);
    LoadNow("BoardReserve");
    Frame();
    ContentPool* pool = ContentPool::Instance.Get();
    ASSERT_NE(pool, nullptr);
    GameObject* hud = FindByPath("GameUI");
    const std::vector<GameObject*> made = ChildrenNamed(hud, "ScoreAdd");
    ASSERT_EQ(made.size(), 2u);
    for (GameObject* p : made) EXPECT_FALSE(p->activeSelf());
    EXPECT_TRUE(pool->ScorePool.empty()) << "the reserve is not the given-back list";

    std::set<GameObject*> taken{pool->GetScoreAddObj(hud), pool->GetScoreAddObj(hud)};
    EXPECT_EQ(taken, std::set<GameObject*>(made.begin(), made.end()));
    for (GameObject* p : taken) EXPECT_TRUE(p->activeSelf());
    EXPECT_NE(pool->GetScoreAddObj(hud), nullptr);
    EXPECT_EQ(ChildrenNamed(hud, "ScoreAdd").size(), 3u) << "past the reserve, new ones are made";

    GameObject* skull = pool->GetSkullAddObj(PlayerObject());
    ASSERT_NE(skull, nullptr);
    EXPECT_EQ(skull->parent(), nullptr);
    EXPECT_TRUE(skull->activeSelf());
    Ref<GameObject> held = skull;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Seconds(2.8f);
        EXPECT_TRUE(held->activeSelf()) << "shown for its template's 3 s";
        Seconds(0.3f);
        ASSERT_TRUE(held);
        EXPECT_FALSE(held->activeSelf());
        ASSERT_EQ(pool->SkullPool.size(), 1u);
        EXPECT_EQ(pool->GetSkullAddObj(PlayerObject()), skull);
        EXPECT_TRUE(pool->SkullPool.empty());
    }
}

TEST_F(BoardHudTest, ThePlayersOnePointScoresShowGroupedFromThePool) {
    LoadNow("Board");
    PlayerControl* player = PlayerControl::Instance.Get();
    ASSERT_NE(player, nullptr);
    GameObject* hud = FindByPath("GameUI");
    auto shown = [&] {
        std::vector<std::string> texts;
        for (GameObject* p : ChildrenNamed(hud, "ScoreAdd"))
            if (p->activeSelf()) texts.push_back(p->GetComponent<Text>()->text);
        return texts;
    };
    for (int i = 0; i < 9; ++i) player->scoreAdd(0);
    EXPECT_TRUE(shown().empty());
    player->scoreAdd(0);  // the tenth one-point cut
    EXPECT_EQ(shown(), std::vector<std::string>{"+10"});
    player->scoreAdd(1);  // worth 5: shown at once
    EXPECT_EQ(shown().size(), 2u);
    EXPECT_EQ(Board()->ScoreLeader(), 15);
    Seconds(2.1f);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(ContentPool::Instance->ScorePool.size(), 2u);
    for (int i = 0; i < 10; ++i) player->scoreAdd(0);
    EXPECT_EQ(shown(), std::vector<std::string>{"+10"});
    EXPECT_EQ(ChildrenNamed(hud, "ScoreAdd").size(), 2u);  // reused, none made
}

// ---------------------------------------------------------------------------------------------
// Visibility behaviours

constexpr const char* kFieldScene = R"({"roots": [
  {"name": "Capsule", "tag": "OnOffMesh", "components": [
    {"type": "CapsuleCollider", "isTrigger": true, "radius": 3, "height": 2},
    {"type": "Rigidbody", "isKinematic": true, "useGravity": false}]},
  {"name": "Stranger", "position": [50, 0, 0], "components": [
    {"type": "CircleCollider", "isTrigger": true, "radius": 3},
    {"type": "Rigidbody", "isKinematic": true, "useGravity": false}]},
  {"name": "Bush", "position": [1, 0, 0], "components": [
    {"type": "CircleCollider", "isTrigger": true, "radius": 0.5},
    {"type": "MeshFilter", "mesh": "cube"}, {"type": "MeshRenderer"}, {"type": "IsVisible"}],
   "children": [{"name": "Leaves", "components": [{"type": "MeshFilter", "mesh": "sphere"}, {"type": "MeshRenderer"}]}]},
  {"name": "Eye", "position": [30, 1, -20], "components": [{"type": "cameraRay"}]},
  {"name": "Tree", "tag": "obj", "position": [30, 0, -10], "components": [
    {"type": "BoxCollider", "size": [2, 2, 2]}, {"type": "MeshFilter", "mesh": "cube"},
    {"type": "MeshRenderer", "materials": ["leafy"]}]},
  {"name": "Wall", "position": [90, 0, -15], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
  {"name": "Score", "components": [{"type": "bestScore", "scoreText": "@Score/score", "bestScoreText": "@Score/best"}],
   "children": [{"name": "score", "components": [{"type": "Text"}]}, {"name": "best", "components": [{"type": "Text"}]}]}
]})";

class BoardFieldTest : public BoardHudTest {
protected:
    void SetUp() override {
        BoardHudTest::SetUp();
        WriteResource("materials/leafy.json", R"({"color": [0.2, 0.5, 0.2, 1], "texture": "textures/leaf"})");
        WriteScene("Field", kFieldScene);
    }
};

TEST_F(BoardFieldTest, AFieldObjectIsShownOnlyInsideTheActivationCapsule) {
    SceneManager::LoadScene("Field");
    World::Get().ApplyLoadNow();
    GameObject* bush = FindByPath("Bush");
    IsVisible* vis = bush->GetComponent<IsVisible>();
    ASSERT_NE(vis->m_RendererChild.Get(), nullptr);
    // Hidden at first although it stands inside the capsule: no contact has started yet.
    EXPECT_FALSE(vis->m_Renderer->enabled());
    EXPECT_FALSE(vis->m_RendererChild->enabled());
    Frame(3);
    EXPECT_TRUE(vis->m_Renderer->enabled());
    EXPECT_TRUE(vis->m_RendererChild->enabled());

    FindByPath("Capsule")->transform().SetPosition({-40, 0, 0});
    Frame(3);
    EXPECT_FALSE(vis->m_Renderer->enabled());
    FindByPath("Stranger")->transform().SetPosition({1, 0, 0});  // other tags are ignored
    Frame(3);
    EXPECT_FALSE(vis->m_Renderer->enabled());
    EXPECT_FALSE(vis->m_RendererChild->enabled());
}

TEST_F(BoardFieldTest, TheScoringObjectInFrontOfTheCameraTurnsSeeThroughAndBack) {
    LoadNow("Field");
    Frame(2);
    GameObject* tree = FindByPath("Tree");
    cameraRay* ray = FindByPath("Eye")->GetComponent<cameraRay>();
    const Material& look = tree->GetComponent<MeshRenderer>()->material();
    EXPECT_EQ(ray->hitObj.Get(), tree);
    EXPECT_TRUE(look.seeThrough);
    EXPECT_TRUE(look.transparent);
    EXPECT_FLOAT_EQ(look.color.a, 0.35f);
    EXPECT_EQ(look.mainTexture, "textures/leaf");  // its own texture and tint stay
    EXPECT_FLOAT_EQ(look.color.g, 0.5f);

    // Nothing in front any more: it stays see-through.
    tree->transform().SetPosition({60, 0, -10});
    Frame(3);
    EXPECT_EQ(ray->hitObj.Get(), tree);
    EXPECT_TRUE(look.seeThrough);

    // Something else in front: the last one is restored.
    tree->transform().SetPosition({30, 0, -10});
    FindByPath("Wall")->transform().SetPosition({30, 0, -15});
    Frame(3);
    EXPECT_FALSE(ray->hitObj);
    EXPECT_FALSE(look.seeThrough);
    EXPECT_FALSE(look.transparent);
    EXPECT_FLOAT_EQ(look.color.a, 1.0f);
    EXPECT_EQ(look.mainTexture, "textures/leaf");
    EXPECT_FLOAT_EQ(look.color.g, 0.5f);
}

TEST_F(BoardFieldTest, TheBestScoreShowsTheStoredBestAndKeepsTheHigher) {
    struct Case {
        int stored;  // -1: no best stored yet
        int score;
        std::string shownBest;
        int storedAfter;
    };
    for (const Case& c : {Case{80, 50, "80", 80}, Case{80, 90, "80", 90}, Case{-1, 10, "0", 10}}) {
        SCOPED_TRACE(c.score);
        Prefs::DeleteAll();
        if (c.stored >= 0) Prefs::SetInt("bestScore", c.stored);
        LoadNow("Field");
        bestScore* best = FindByPath("Score")->GetComponent<bestScore>();
        best->score = c.score;
        best->showScore();
        EXPECT_EQ(best->scoreText->text, std::to_string(c.score));
        EXPECT_EQ(best->bestScoreText->text, c.shownBest);
        EXPECT_EQ(Prefs::GetInt("bestScore", -1), c.storedAfter);
    }
}

// ---------------------------------------------------------------------------------------------
// The real match scene

class BoardMatchTest : public test::MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        Random::Seed(5);
        Prefs::SetInt("tutorial", 1);
        LoadMatch(false);
    }
};

TEST_F(BoardMatchTest, TheCrownGoesToWhicheverMowerLeads) {
    LeaderBoard* board = LeaderBoard::Instance.Get();
    GameMain* main = GameMain::Instance.Get();
    ASSERT_TRUE(board && main && PlayerControl::Instance);
    ASSERT_GE(main->Enemy.size(), 3u);
    // Everyone registered at set-up, the player first; the first three lines show them at once.
    ASSERT_EQ(board->Leaderboard.size(), 1 + main->Enemy.size());
    EXPECT_EQ(board->infoLine[1]->text, LeaderBoard::LineText(2, 0, board->Leaderboard[1].first));
    EXPECT_EQ(board->infoLine[2]->text, LeaderBoard::LineText(3, 0, board->Leaderboard[2].first));

    main->gameOverDO = false;
    Enemy* bot = main->Enemy[2].Get();
    ASSERT_NE(bot, nullptr);
    bot->score = 500;
    board->addScore(bot->enemyName, 500);
    Seconds(3.2f);
    EXPECT_EQ(board->Leader, bot->enemyName);
    GameObject* crown = main->Crawn.Get();
    ASSERT_NE(crown, nullptr);
    EXPECT_EQ(crown->parent(), bot->gameObject());
    EXPECT_EQ(crown->transform().localPosition(), glm::vec3(0.0f, 2.0f, 0.0f));

    board->addScore(Var::playerName, 900);
    Seconds(0.2f);
    EXPECT_EQ(crown->parent(), PlayerControl::Instance->gameObject());
}

// Every colour a mower can get (the player's and the whole bot palette, as the shipped match
// hands them out) reads on the board's dark lines: where the colour itself reaches the contrast
// it is drawn as it is, else it is lightened toward white (its hue kept) just enough. The bots'
// name labels and arrows keep the colour itself; a name label's rim stands out from it.
TEST_F(BoardMatchTest, EveryMowersColourReadsOnItsBoardLineAndKeepsItsOwnElsewhere) {
    LeaderBoard* board = LeaderBoard::Instance.Get();
    GameMain* main = GameMain::Instance.Get();
    ASSERT_TRUE(board && main);
    ASSERT_EQ(board->LeadColor.size(), 10u) << "the player and nine bots: every colour of the palette";
    const Color white{1, 1, 1, 1};
    int lightened = 0;
    for (std::size_t i = 0; i < board->LeadColor.size(); ++i) {
        const auto& [name, own] = board->LeadColor[i];
        SCOPED_TRACE(name);
        board->addScore(name, 1000.0f * float(i + 1));  // each in turn takes the lead
        board->MakeBoard();
        const Text* line = nullptr;
        Color panel;
        for (std::size_t k = 0; k < 3; ++k)
            if (board->infoLine[k]->text.ends_with("    " + name)) {
                line = board->infoLine[k].Get();
                panel = board->trInfoLine[k]->GetComponent<Image>()->color;
            }
        ASSERT_NE(line, nullptr) << "the leader has a line";
        const Color drawn = line->color;
        const Color behind = Composite(panel, white);  // the lightest field through the panel
        EXPECT_GE(ContrastRatio(drawn, behind), LeaderBoard::kLineContrast);
        if (ContrastRatio(own, behind) >= LeaderBoard::kLineContrast) {
            EXPECT_EQ(drawn, own);
        } else {
            ++lightened;
            // A mix with white: every channel moved the same share of its way up.
            const float share =
                (drawn.r - own.r + drawn.g - own.g + drawn.b - own.b) / (3.0f - own.r - own.g - own.b);
            EXPECT_GT(share, 0.0f);
            EXPECT_LT(share, 0.9f) << "no more than it takes";
            for (auto [d, o] : {std::pair{drawn.r, own.r}, {drawn.g, own.g}, {drawn.b, own.b}})
                EXPECT_NEAR(d, o + (1.0f - o) * share, 1e-3f);
        }
        for (const Ref<Enemy>& bot : main->Enemy)
            if (bot->enemyName == name) {
                EXPECT_EQ(bot->txtMesh->color.r, own.r);
                EXPECT_EQ(bot->txtMesh->color.b, own.b);
                EXPECT_EQ(bot->goArrow->imgArrow->color, own);
                // Its name label's rim stands out from the name (a light rim for a dark name).
                EXPECT_GE(ContrastRatio(bot->txtMesh->outlineColor, own), 3.0f);
                EXPECT_GT(bot->txtMesh->outlineColor.a, 0.5f);
            }
    }
    EXPECT_GE(lightened, 1) << "the palette's dark colours are the point of this test";
}

// Eliminated by the mower whose colour is closest to the plate's: the results plate names the killer in its
// own colour, set off the grey plate by a rim; the rim rule holds for every colour a mower can get.
TEST_F(BoardMatchTest, TheKillersNameReadsOnTheResultsPlateInItsOwnColour) {
    LeaderBoard* board = LeaderBoard::Instance.Get();
    GameMain* main = GameMain::Instance.Get();
    PlayerControl* player = PlayerControl::Instance.Get();
    ASSERT_TRUE(board && main && player);
    main->gameOverDO = false;
    const Color plate{0x78 / 255.0f, 0x90 / 255.0f, 0x9c / 255.0f, 1.0f};  // GameOverUI's killerBack
    for (const auto& [name, own] : board->LeadColor) {
        SCOPED_TRACE(name);
        const Color rim = RimFor(own, GameOver::kKillerDarkRim, GameOver::kKillerLightRim);
        EXPECT_GE(ContrastRatio(rim, own), kRimContrast);
        EXPECT_GE(ContrastRatio(rim, plate), kRimContrast);
    }
    Enemy* killer = nullptr;  // the bot whose name melts into the plate the most
    for (const Ref<Enemy>& bot : main->Enemy)
        if (!killer || ContrastRatio(bot->enemyColor, plate) < ContrastRatio(killer->enemyColor, plate))
            killer = bot.Get();
    ASSERT_NE(killer, nullptr);
    ASSERT_LT(ContrastRatio(killer->enemyColor, plate), 2.0f) << "the case this is about";

    player->ContactEnemy(killer->gameObject(), player->scoreLevel + 5, killer->enemyName, {});
    ASSERT_EQ(Var::KillerName, killer->enemyName);
    const Text* shown = nullptr;
    for (int i = 0; i < 20 * 60 && !shown; ++i) {
        Frame();
        if (GameOver* over = GameOver::Instance.Get())
            if (over->txtKillerName && over->txtKillerName->text == killer->enemyName)
                shown = over->txtKillerName.Get();
    }
    ASSERT_NE(shown, nullptr) << "the results show the elimination panel";
    EXPECT_EQ(shown->color, killer->enemyColor);
    EXPECT_GE(ContrastRatio(shown->outlineColor, shown->color), kRimContrast);
    EXPECT_GE(ContrastRatio(shown->outlineColor, plate), kRimContrast);
    EXPECT_GT(shown->outlineColor.a, 0.5f) << "the rim is drawn";
    EXPECT_GT(shown->outlineWidth, 0.0f);
}

// The contrast rule over a table of colours, on the board's dark line and on a light panel:
// contrast ratios as screens compute them, the least change that reaches the mark, and the
// direction away from the panel.
TEST(ReadableColor, ReachesTheMarkWithTheLeastChangeOnDarkAndLightPanels) {
    const Color dark = Composite({0.078f, 0.141f, 0.102f, 0.92f}, {1, 1, 1, 1});
    const Color light{0.96f, 0.96f, 0.96f, 1};
    EXPECT_NEAR(ContrastRatio({0, 0, 0, 1}, {1, 1, 1, 1}), 21.0f, 1e-3f);
    EXPECT_NEAR(ContrastRatio({0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}), 1.0f, 1e-6f);
    struct Case {
        const char* what;
        Color text, panel;
        bool kept;  // already reads, drawn as it is
    };
    for (const Case& c : {Case{"yellow on dark", {1, 0.82f, 0.12f, 1}, dark, true},
                          Case{"dark grey on dark", {0.23f, 0.23f, 0.23f, 1}, dark, false},
                          Case{"pure blue on dark", {0, 0, 1, 1}, dark, false},
                          Case{"black on dark, darker than the panel", {0, 0, 0, 1}, dark, false},
                          Case{"the panel's own colour", dark, dark, false},
                          Case{"yellow on light", {1, 0.82f, 0.12f, 1}, light, false},
                          Case{"navy on light", {0.05f, 0.1f, 0.4f, 1}, light, true}}) {
        SCOPED_TRACE(c.what);
        const Color out = ReadableOn(c.text, c.panel, 4.5f);
        EXPECT_GE(ContrastRatio(out, c.panel), 4.5f);
        EXPECT_EQ(out.a, c.text.a);
        if (c.kept) {
            EXPECT_EQ(out, c.text);
            continue;
        }
        // Least: a mix a little less strong falls short.
        const bool up = RelativeLuminance(out) > RelativeLuminance(c.panel);
        const float to = up ? 1.0f : 0.0f;
        const float share =
            std::abs(out.r - c.text.r) + std::abs(out.g - c.text.g) + std::abs(out.b - c.text.b);
        const float room = std::abs(to - c.text.r) + std::abs(to - c.text.g) + std::abs(to - c.text.b);
        const float k = share / room - 0.02f;
        const Color less{c.text.r + (to - c.text.r) * k, c.text.g + (to - c.text.g) * k,
                         c.text.b + (to - c.text.b) * k, 1};
        EXPECT_LT(ContrastRatio(less, c.panel), 4.5f);
        EXPECT_EQ(up, RelativeLuminance(c.panel) < 0.18f) << "away from the panel";
    }
}

TEST_F(BoardMatchTest, EveryBotsArrowKeepsToTheEdgeBandAndOnlyBiggerBotsShowTheSkull) {
    GameMain* main = GameMain::Instance.Get();
    ASSERT_TRUE(main && !main->Enemy.empty());
    Enemy* big = main->Enemy[0].Get();
    ASSERT_NE(big, nullptr);
    big->scoreLevel = 2;  // the player is at level 0
    Seconds(0.5f);
    for (const Ref<Enemy>& entry : main->Enemy) {
        Enemy* bot = entry.Get();
        ASSERT_NE(bot, nullptr);
        HelpArrow* arrow = bot->goArrow.Get();
        ASSERT_NE(arrow, nullptr) << bot->enemyName;
        SCOPED_TRACE(bot->enemyName);
        const Rect band = arrow->arrowParentRect->rect();
        const float X = band.xMax(), Y = band.yMax(), c = arrow->coeff, o = arrow->offset;
        const glm::vec3 p = arrow->gameObject()->transform().localPosition();
        EXPECT_LE(std::abs(p.x), X - o + 1e-3f);
        EXPECT_LE(p.y, Y - o + 1e-3f);
        EXPECT_GE(p.y, std::min(5 * o - Y, c - Y) - 1e-3f);
        EXPECT_TRUE(std::abs(p.x) >= X - c - 1e-3f || p.y >= Y - c - 1e-3f || p.y <= c - Y + 1e-3f)
            << "(" << p.x << ", " << p.y << ") is off the band";
        const bool far = glm::distance(bot->transform().position(),
                                       PlayerControl::Instance->transform().position()) > 2.5f;
        EXPECT_EQ(arrow->imgArrow->enabled(), far);
        EXPECT_EQ(arrow->imgSkull->enabled(), far && bot == big);
    }
}
TEST_F(BoardMatchTest, ABotCutsVisiblyExactlyWhileACameraSeesIt) {
    GameMain* main = GameMain::Instance.Get();
    ASSERT_TRUE(main && !main->Enemy.empty());
    Seconds(0.2f);
    int unseen = 0;
    for (const Ref<Enemy>& entry : main->Enemy) {
        Enemy* bot = entry.Get();
        CheckInCam* check = bot->gameObject()->GetComponentInChildren<CheckInCam>();
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->enemy.Get(), bot);
        Renderer* model = check->GetComponent<Renderer>();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(bot->CanCut, model->isVisible()) << bot->enemyName;
        if (!bot->CanCut) ++unseen;
    }
    // Park one in front of the camera: it becomes visible, and cuts visibly from then on.
    Enemy* bot = main->Enemy[0].Get();
    bot->SetEnabled(false);  // it would drive off
    bot->transform().SetPosition(PlayerControl::Instance->transform().position() + glm::vec3(2, 0, 0));
    Frame(2);
    EXPECT_TRUE(bot->CanCut);
    bot->transform().SetPosition({-500, 0, -500});
    Frame(2);
    EXPECT_FALSE(bot->CanCut);
    EXPECT_GT(unseen, 0);  // spawned around the player, most start out of view
}

TEST(BoardRun, TheMatchSceneShowsThePlayersLineAndHoldsThePool) {
    auto run = test::RunMower("--headless --script -",
                              "prefs set playerName string Zed\nscene GameScreen\n"
                              "get GameUI/LeaderBoard/line_0/Text Text.text\nget ContentPool.ScorePool\n"
                              "get MapDetails/Crawn Crawn.trCrown\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "GameUI/LeaderBoard/line_0/Text Text.text = 1   0    Zed\nContentPool.ScorePool = []\n"
              "MapDetails/Crawn Crawn.trCrown = MapDetails/Crawn\n");
}

}  // namespace
}  // namespace mower
