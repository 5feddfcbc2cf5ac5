// The player profile: the load with its defaults and cohort rule, write-through of every
// persisted property, the player template of the chosen model, the template catalogue, and a
// second process reading what the first wrote.
#include <gtest/gtest.h>

#include <climits>

#include <filesystem>

#include "app/run_mower.h"
#include "core/engine_fixture.h"
#include "engine/backends/sqlite/sqlite_prefs.h"
#include "progression/Var.h"

namespace mower {
namespace {

class VarTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Prefs::Install(MakeMemoryPrefs());
    }
    void TearDown() override {
        Prefs::Install(nullptr);
        EngineTest::TearDown();
    }
};

struct CohortCase {
    const char* name;
    int counterGame;   // stored before the load; -1 = key absent
    int storedCohort;  // "newPlayer" before the load; -1 = key absent
    int newPlayer;     // after the load
};

class VarCohort : public VarTest, public ::testing::WithParamInterface<CohortCase> {};

TEST_P(VarCohort, IsFixedAtTheFirstRunOfThisVersion) {
    const CohortCase& c = GetParam();
    if (c.counterGame >= 0) Prefs::SetInt("counterGame", c.counterGame);
    if (c.storedCohort >= 0) Prefs::SetInt("newPlayer", c.storedCohort);
    Var::Load();
    EXPECT_EQ(Var::newPlayer, c.newPlayer);
    EXPECT_EQ(Prefs::GetInt("newPlayer", -7), c.newPlayer);
}

INSTANTIATE_TEST_SUITE_P(Cases, VarCohort,
                         ::testing::Values(CohortCase{"fresh_store", -1, -1, 1},
                                           CohortCase{"veteran_without_key", 5, -1, 0},
                                           CohortCase{"key_kept_for_a_veteran", 9, 1, 1},
                                           CohortCase{"key_kept_for_a_fresh_store", 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VarTest, AnEmptyStoreGivesTheDefaultsAndWritesOnlyTheCohort) {
    Var::coeffABtest = 4;
    Var::Load();
    EXPECT_EQ(Var::playerName.get(), "Player_1");
    for (int v : {Var::counterGame.get(), Var::counterSession.get(), Var::activeRank.get(),
                  Var::actSkin.get(), Var::actModel.get(), Var::hasNewCar.get(), Var::tutorial.get()})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(Var::coeffABtest, 1.0f) << "every load resets the menu's hard-mode choice";
    EXPECT_FALSE(Prefs::HasKey("playerName")) << "the load reads; it does not write defaults back";
    EXPECT_FALSE(Prefs::HasKey("counterGame"));
    ASSERT_TRUE(Var::MainPrefabs) << "a missing catalogue is empty, never absent";
    EXPECT_FALSE(Var::MainPrefabs->ScoreAdd);
}

TEST_F(VarTest, EveryPersistedPropertyWritesItsKeyOnAssignment) {
    Var::Load();
    Var::counterGame = Var::counterGame + 1;
    ++Var::counterSession;
    Var::activeRank += 3;
    Var::actSkin = 4;
    Var::hasNewCar = 1;
    Var::tutorial = 1;
    Var::playerName = "Mowzart";
    EXPECT_EQ(Prefs::GetInt("counterGame"), 1);
    EXPECT_EQ(Prefs::GetInt("counterSession"), 1);
    EXPECT_EQ(Prefs::GetInt("activeRank"), 3);
    EXPECT_EQ(Prefs::GetInt("actSkin"), 4);
    EXPECT_EQ(Prefs::GetInt("hasNewCar"), 1);
    EXPECT_EQ(Prefs::GetInt("tutorial"), 1);
    EXPECT_EQ(Prefs::GetString("playerName"), "Mowzart");

    Var::playerName = "";
    EXPECT_EQ(Var::playerName.get(), "") << "memory keeps the empty name for the rest of the run";
    EXPECT_EQ(Prefs::GetString("playerName"), "PLAYER_1");
    Var::Load();
    EXPECT_EQ(Var::playerName.get(), "PLAYER_1");
}

// A stored count at the end of the int range (a damaged or edited store) stays there.
TEST_F(VarTest, CountingSaturatesAtTheEndsOfTheIntRange) {
    Prefs::SetInt("counterGame", INT_MAX);
    Prefs::SetInt("activeRank", INT_MIN);
    Var::Load();
    ++Var::counterGame;
    Var::counterSession = INT_MAX - 1;
    Var::counterSession += 5;
    --Var::activeRank;
    Var::actSkin = INT_MIN;
    Var::actSkin -= INT_MAX;
    EXPECT_EQ(Prefs::GetInt("counterGame"), INT_MAX);
    EXPECT_EQ(Prefs::GetInt("counterSession"), INT_MAX);
    EXPECT_EQ(Prefs::GetInt("activeRank"), INT_MIN);
    EXPECT_EQ(Prefs::GetInt("actSkin"), INT_MIN);
    Var::actSkin -= INT_MIN;  // subtracting the most negative value goes up, and stops at INT_MAX
    EXPECT_EQ(Var::actSkin.get(), 0);
    Var::actSkin = 1;
    Var::actSkin -= INT_MIN;
    EXPECT_EQ(Var::actSkin.get(), INT_MAX);
}

TEST_F(VarTest, ChoosingAModelLoadsItsPlayerTemplateAtOnce) {
    WriteResource("MowerArena/Prefabs/varPlayer/Player_type2.json", R"({"name": "Player", "tag": "Player"})");
    Var::Load();
    EXPECT_FALSE(Var::goPlayer) << "there is no template for model 0 in this fixture";
    Var::actModel = 2;
    EXPECT_EQ(Prefs::GetInt("actModel"), 2);
    ASSERT_TRUE(Var::goPlayer);
    EXPECT_EQ(Var::goPlayer.name, "MowerArena/Prefabs/varPlayer/Player_type2");
    GameObject* mower = Instantiate(Var::goPlayer);
    ASSERT_NE(mower, nullptr);
    EXPECT_EQ(mower->tag(), "Player");
}

TEST_F(VarTest, TheCatalogueLoadsWhatExistsAndListsTheRestOnce) {
    WriteResource("MowerArena/ScriptableObjects/PrefabManager.json", R"({
      "ScoreAdd": "T/ScoreAdd", "Skull": "T/Skull", "Enemy": ["T/Bot", "T/Gone", 7], "Tree": "T/Tree"})");
    WriteResource("T/ScoreAdd.json", R"({"name": "ScoreAdd"})");
    WriteResource("T/Bot.json", R"({"name": "Bot", "tag": "enemy"})");
    Log::TakeCaptured();
    Var::Load();
    const PrefabManager& pm = *Var::MainPrefabs;
    EXPECT_TRUE(pm.ScoreAdd);
    EXPECT_FALSE(pm.Skull);
    EXPECT_EQ(pm.Skull.name, "T/Skull") << "a missing template keeps its name for the log";
    ASSERT_EQ(pm.Enemy.size(), 3u);
    EXPECT_TRUE(pm.Enemy[0]);
    EXPECT_FALSE(pm.Enemy[1]);
    EXPECT_TRUE(pm.Tree.empty());
    auto lines = Log::TakeCaptured();
    int summaries = 0;
    for (const LogLine& l : lines) summaries += l.text.find("templates not found") != std::string::npos;
    EXPECT_EQ(summaries, 1);
    EXPECT_TRUE(LogHas(lines, "T/Gone"));
    EXPECT_TRUE(LogHas(lines, "Tree is not a list"));
    EXPECT_EQ(Instantiate(pm.Skull), nullptr) << "copying a missing template is a log line";
}

// The real program, twice over the same data folder: what one run wrote, the next one reads.
TEST(VarAcrossRuns, ASecondProcessReadsWhatTheFirstWrote) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("mower-var-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);

    // This process plays the first run: the profile writes through the real store.
    Prefs::Install(MakeSqlitePrefs((dir / "settings.db").string()));
    Var::Load();
    Var::counterGame = 3;
    Var::actSkin = 5;
    Var::playerName = "";
    Prefs::Install(nullptr);  // closes the file

    const std::string args = "--headless --data " + test::ShellQuote(dir.string()) + " --script -";
    auto second = test::RunMower(args,
                                 "scene Entry\nget Var.counterGame\nget Var.actSkin\nget Var.playerName\n"
                                 "get Var.newPlayer\nget Var.coeffABtest\n");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out,
              "Var.counterGame = 3\nVar.actSkin = 5\nVar.playerName = PLAYER_1\nVar.newPlayer = 1\n"
              "Var.coeffABtest = 1\n")
        << "the cohort was written by the first load, when no match had been finished";

    // A veteran's store without a cohort key: the load writes 0 and the next run keeps it.
    auto third = test::RunMower(args, "prefs clear\nprefs set counterGame int 5\n");
    ASSERT_EQ(third.status, 0) << third.err;
    auto fourth = test::RunMower(args, "scene Entry\nget Var.newPlayer\nprefs get newPlayer\n");
    EXPECT_EQ(fourth.out, "Var.newPlayer = 0\nprefs newPlayer = 0\n");
    fs::remove_all(dir);
}

}  // namespace
// A stored model or skin past the tables (a damaged store) still gives the player a mower: the
// first model and the first skin stand in, each with a log line.
TEST(VarAcrossRuns, AStoredMowerPastTheTablesFallsBackToTheFirst) {
    struct Case {
        const char* what;
        int model, skin;
        const char* expect;  // Var.actModel and Var.actSkin in the match
        const char* logged;
    };
    const Case cases[] = {
        {"model past the table", 99, 3, "Var.actModel = 0\nVar.actSkin = 0\n",
         "mower model 99 does not exist"},
        {"negative model", -1, 0, "Var.actModel = 0\nVar.actSkin = 0\n", "mower model -1 does not exist"},
        {"skin past the table", 2, 99, "Var.actModel = 2\nVar.actSkin = 0\n",
         "stored skin 99 is past the 6 skins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto run =
            test::RunMower("--headless --script -",
                           "prefs set tutorial int 1\nprefs set actModel int " + std::to_string(c.model) +
                               "\nprefs set actSkin int " + std::to_string(c.skin) +
                               "\nscene GameScreen\nframes 2\ncount Player\nget Var.actModel\n"
                               "get Var.actSkin\nlog\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind("count Player = 1\n" + std::string(c.expect), 0), 0u) << run.out;
        EXPECT_NE(run.out.find(c.logged), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("could not be created"), std::string::npos) << run.out;
    }
}

}  // namespace mower
