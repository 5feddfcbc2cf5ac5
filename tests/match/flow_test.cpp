// The flow of a match through the real "GameScreen" scene: the loading panel, the first-match
// tutorial, the 3-2-1 countdown with its music, the wall-clock match clock and its end, the kills
// label and the two-source eating sounds. Whole runs go through the real program (RunMower); the
// checks that need to call the controller directly load the same scene in the headless engine.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_mower.h"
#include "core/engine_fixture.h"
#include "core/shipped_resources.h"
#include "frontend/DontDestroy.h"
#include "localization/Localizator.h"
#include "match/GameMain.h"
#include "match/GameOver.h"
#include "platform/audio.h"
#include "progression/Var.h"

namespace mower::test {
namespace {

// A run that samples the same queries every `step` seconds; row r holds the answers of sample r
// (taken r + 1 steps after the samples began), in query order.
struct Samples {
    std::vector<std::vector<std::string>> rows;
    std::string tail;  // output lines after the samples
};

std::string SampleScript(const std::vector<std::string>& queries, double step, int count) {
    std::ostringstream s;
    for (int i = 0; i < count; ++i) {
        s << "wait " << step << "\n";
        for (const auto& q : queries) s << "get " << q << "\n";
    }
    return s.str();
}

std::string ValueOf(const std::string& line) {
    auto eq = line.find(" = ");
    return eq == std::string::npos ? line : line.substr(eq + 3);
}

Samples ParseSamples(const std::string& out, std::size_t skip, std::size_t perRow, int count) {
    std::istringstream in(out);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    Samples s;
    std::size_t at = skip;
    for (int r = 0; r < count && at + perRow <= lines.size(); ++r) {
        std::vector<std::string> row;
        for (std::size_t q = 0; q < perRow; ++q) row.push_back(ValueOf(lines[at++]));
        s.rows.push_back(row);
    }
    for (; at < lines.size(); ++at) s.tail += lines[at] + "\n";
    return s;
}

int FirstRow(const Samples& s, std::size_t column, const std::string& value) {
    for (std::size_t r = 0; r < s.rows.size(); ++r)
        if (s.rows[r][column] == value) return static_cast<int>(r);
    return -1;
}

// "mm:ss" to seconds.
int ClockSeconds(const std::string& text) {
    if (text.size() != 5 || text[2] != ':') return -1;
    return std::stoi(text.substr(0, 2)) * 60 + std::stoi(text.substr(3, 2));
}

const char* kTimer = "GameUI/GameScreen/timer_kills/timer";

// A resources folder for the real program with one value of the match scene changed; everything
// else links to the real files. Returns the environment setting that points the program at it.
std::string PatchedResources(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    fs::path copy = fs::temp_directory_path() / ("mower-flow-res-" + std::to_string(::getpid()));
    fs::remove_all(copy);
    test::LinkShippedResources(copy, [](const std::string& scene) { return scene != "GameScreen.json"; });
    bool found = false;
    std::ofstream(copy / "scenes" / "GameScreen.json") << test::PatchedMatchScene(from, to, found);
    return "MOWER_RESOURCES=" + test::ShellQuote(copy.string());
}

// A player who has seen the tutorial: the panel fills and slides away, the countdown runs on its
// own, and the clock shows the full length until the start word, then counts the wall clock down
// to the end of the match.
TEST(MatchFlow, ClockWaitsForTheCountdownThenRunsToTheEnd) {
    const std::vector<std::string> q = {
        "StartUI/LoadPlayer GameObject.active", "GameMain.gameOverDO", std::string(kTimer) + " Text.text",
        "DontDestroy/Music AudioSource.clip", "DontDestroy/Music AudioSource.pitch"};
    const double step = 0.1;
    const int count = 140;  // 14 s: the panel and the countdown are long over
    std::string script =
        "seed 5\nprefs set tutorial int 1\nscene GameScreen\nget " + std::string(kTimer) +
        " Text.text\nget GameMain.gameOverDO\n" + SampleScript(q, step, count) +
        // 14 s + 126 s: the match has run about 132 s, so about 18 s remain.
        "get GameMain.upNewbieQuest\nwait 126\nget GameUI/GameScreen/timeLastUI Text.text\nget " + kTimer +
        " Text.text\nget GameMain.upNewbieQuest\n" +
        SampleScript({"GameUI/GameScreen/timeLastUI Text.text", "GameMain.gameOverDO"}, 0.5, 44) +
        "get GameOverUI/GameOver GameObject.active\nget " + kTimer +
        " GameObject.active\nget GameUI/LeaderBoard GameObject.active\n";
    // Without bots, so that the idle player is not eaten and the match runs out of time.
    auto run =
        RunMower("--headless --script -", script, PatchedResources("\"enemyCount\": 9", "\"enemyCount\": 0"));
    ASSERT_EQ(run.status, 0) << run.err;
    auto lines = ParseSamples(run.out, 0, 1, 2);
    EXPECT_EQ(lines.rows[0][0], "02:30") << "a 150 s match shows 02:30 before it starts";
    EXPECT_EQ(lines.rows[1][0], "true");

    auto s = ParseSamples(run.out, 2, q.size(), count);
    ASSERT_EQ(s.rows.size(), std::size_t(count));
    int panelGone = FirstRow(s, 0, "false");
    int started = FirstRow(s, 1, "false");
    ASSERT_GE(panelGone, 0) << "the loading panel slides away";
    ASSERT_GE(started, 0) << "the countdown clears gameOverDO";
    // The countdown: 0.5 s, three numbers 0.9 s apart, then the start word and the match.
    EXPECT_NEAR((started - panelGone) * step, 3.2, 0.15);
    for (int r = 0; r < started; ++r)
        EXPECT_EQ(s.rows[r][2], "02:30") << "the clock stands still at sample " << r;
    // Countdown music at 0.8 while the numbers show, the match music at 1 from the start word.
    int countdownMusic = panelGone + 10;
    EXPECT_EQ(s.rows[countdownMusic][3], "sounds/music_3.ogg");
    EXPECT_EQ(s.rows[countdownMusic][4], "0.8");
    EXPECT_EQ(s.rows[started][3], "sounds/music_2.ogg");
    EXPECT_EQ(s.rows[started][4], "1");
    // After the start the full length is available, counted on the wall clock.
    for (int r = started; r < count; ++r) {
        double remaining = 150.0 - (r - started) * step;
        EXPECT_NEAR(ClockSeconds(s.rows[r][2]), remaining, 1.01) << "sample " << r << ": " << s.rows[r][2];
    }

    // Near the end: no last-seconds label at about 18 s, then 11 or less counting down to 0.
    // The newbie quest tick waits for the first whole minute of remaining time (02:00).
    auto late = ParseSamples(s.tail, 0, 1, 4);
    EXPECT_EQ(late.rows[0][0], "false");
    EXPECT_EQ(late.rows[1][0], "") << "no last-seconds label with more than 11 s left";
    double elapsedAtLate = (count - started) * step + 126.0;
    EXPECT_NEAR(ClockSeconds(late.rows[2][0]), 150.0 - elapsedAtLate, 1.01);
    EXPECT_EQ(late.rows[3][0], "true");
    auto end = ParseSamples(s.tail, 4, 2, 44);
    ASSERT_EQ(end.rows.size(), 44u);
    int prev = 100, shown = 0, over = -1;
    for (std::size_t r = 0; r < end.rows.size(); ++r) {
        const std::string& label = end.rows[r][0];
        double remaining = 150.0 - (elapsedAtLate + (r + 1) * 0.5);
        if (over < 0 && end.rows[r][1] == "true") over = static_cast<int>(r);
        if (label.empty()) {
            EXPECT_GT(remaining, 10.4) << "the label appears once 11 s or less remain";
            continue;
        }
        ++shown;
        int n = std::stoi(label);
        EXPECT_LE(n, 11);
        EXPECT_LE(n, prev) << "the last seconds count down";
        if (over < 0) {
            EXPECT_NEAR(n, remaining, 1.01);
        }
        prev = n;
    }
    EXPECT_GE(shown, 20);
    EXPECT_EQ(prev, 0) << "the label ends on 0";
    ASSERT_GE(over, 0) << "the clock running out ends the match";
    EXPECT_NEAR(elapsedAtLate + (over + 1) * 0.5, 150.0, 0.51);
    EXPECT_NE(end.tail.find("GameOverUI/GameOver GameObject.active = true"), std::string::npos) << end.tail;
    EXPECT_NE(end.tail.find(std::string(kTimer) + " GameObject.active = false"), std::string::npos)
        << end.tail;
    EXPECT_NE(end.tail.find("GameUI/LeaderBoard GameObject.active = false"), std::string::npos) << end.tail;
}

// A fresh profile: the overlay waits behind the panel, cannot be tapped through it, stays until
// tapped, and the tap starts the countdown and is remembered for the next match.
TEST(MatchFlow, FirstMatchTutorialWaitsForATapAndIsShownOnce) {
    auto dir = std::filesystem::temp_directory_path() / ("mower-flow-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::string args = "--headless --data " + ShellQuote(dir.string()) + " --script -";
    const std::vector<std::string> q = {"StartUI/StartTimer Text.text", "GameMain.gameOverDO",
                                        std::string(kTimer) + " Text.text"};
    const int count = 45;
    std::string script =
        "seed 9\nprefs get tutorial\nscene GameScreen\n"
        "click StartUI/Tutorial\nget GameMain.gameOverDO\n"  // the panel is in front
        "wait 8\nget StartUI/LoadPlayer GameObject.active\nget StartUI/Tutorial GameObject.active\n"
        "wait 20\nget GameMain.gameOverDO\nget " +
        std::string(kTimer) +
        " Text.text\n"
        "click StartUI/Tutorial\nget StartUI/Tutorial GameObject.active\nprefs get tutorial\n" +
        SampleScript(q, 0.1, count);
    auto first = RunMower(args, script);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out.rfind("prefs tutorial = none\n", 0), 0u) << first.out;
    EXPECT_NE(first.out.find("click StartUI/Tutorial: covered by"), std::string::npos)
        << "the loading panel covers the overlay while it fills";
    std::string head = first.out.substr(0, first.out.find("StartUI/StartTimer Text.text"));
    EXPECT_NE(
        head.find(
            "StartUI/LoadPlayer GameObject.active = false\nStartUI/Tutorial GameObject.active = true\n"),
        std::string::npos)
        << head;
    EXPECT_NE(
        head.find("GameMain.gameOverDO = true\nGameUI/GameScreen/timer_kills/timer Text.text = 02:30\n"),
        std::string::npos)
        << "without a tap the match never starts\n"
        << head;
    EXPECT_NE(head.find("StartUI/Tutorial GameObject.active = false\nprefs tutorial = 1\n"),
              std::string::npos)
        << head;

    // After the tap: 0.5 s, then 3, 2, 1 for 0.9 s each, then the start word with the match.
    auto s = ParseSamples(first.out, std::count(head.begin(), head.end(), '\n'), q.size(), count);
    ASSERT_EQ(s.rows.size(), std::size_t(count));
    std::vector<std::string> shown;
    for (auto& row : s.rows)
        if (!row[0].empty() && (shown.empty() || shown.back() != row[0])) shown.push_back(row[0]);
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "GO!"}));
    int three = FirstRow(s, 0, "3"), go = FirstRow(s, 0, "GO!"), started = FirstRow(s, 1, "false");
    EXPECT_NEAR((three + 1) * 0.1, 0.5, 0.11);
    EXPECT_NEAR((go + 1) * 0.1, 3.2, 0.11);
    EXPECT_EQ(started, go) << "the start word and the start of the match come together";
    EXPECT_EQ(s.rows[go][2], "02:30");
    EXPECT_EQ(s.rows[count - 1][2], "02:28") << "1.3 s after the start word";

    // The next match: no overlay; the panel starts the countdown by itself.
    auto second = RunMower(args,
                           "scene GameScreen\nget StartUI/Tutorial GameObject.active\nwait 12\n"
                           "get GameMain.gameOverDO\nkey back\nframes 2\nscene\n");
    ASSERT_EQ(second.status, 0) << second.err;
    // The back key leaves the running match for the main menu behind the loading screen.
    EXPECT_EQ(
        second.out,
        "StartUI/Tutorial GameObject.active = false\nGameMain.gameOverDO = false\nscene = StartScreen\n");
    std::filesystem::remove_all(dir);
}

// The panel: row 0 is the player's model and skin, the bars fill without passing 100%.
TEST(MatchFlow, LoadingPanelFillsEveryRowAndShowsThePlayersMower) {
    std::string script =
        "seed 2\nprefs set tutorial int 1\nprefs set actModel int 2\nprefs set actSkin int 3\n"
        "prefs set playerName string Mowzart\nscene GameScreen\nget StartUI/LoadPlayer/row_0/car "
        "Image.sprite\n"
        "get StartUI/LoadPlayer/row_4/percent Text.text\n";
    std::vector<std::string> q;
    for (int i = 0; i < 10; ++i)
        q.push_back("StartUI/LoadPlayer/row_" + std::to_string(i) + "/percent Text.text");
    q.push_back("StartUI/LoadPlayer GameObject.active");
    const int count = 40;
    auto run = RunMower("--headless --script -", script + SampleScript(q, 0.1, count) +
                                                     "get StartUI/LoadPlayer/row_0/name Text.text\n");
    ASSERT_EQ(run.status, 0) << run.err;
    auto head = ParseSamples(run.out, 0, 1, 2);
    EXPECT_EQ(head.rows[0][0], "MowerArena/Icons/car_2_3");
    EXPECT_EQ(head.rows[1][0], "0%");
    auto s = ParseSamples(run.out, 2, q.size(), count);
    ASSERT_EQ(s.rows.size(), std::size_t(count));
    bool filled = false;
    for (auto& row : s.rows) {
        int full = 0;
        for (int i = 0; i < 10; ++i) {
            ASSERT_EQ(row[i].back(), '%');
            int pct = std::stoi(row[i]);
            EXPECT_GE(pct, 0);
            EXPECT_LE(pct, 100);
            full += pct == 100;
        }
        if (full == 10) filled = true;
        if (row[10] == "false") {
            EXPECT_TRUE(filled) << "the panel slides away only once every bar is full";
        }
    }
    EXPECT_TRUE(filled);
    EXPECT_EQ(s.tail, "StartUI/LoadPlayer/row_0/name Text.text = Mowzart\n")
        << "the rows take the leaderboard's names, the player first";
}

// The real match scene in the headless engine, for calls no button makes.
class FlowScene : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Resources::SetRoot(std::string(MOWER_SOURCE_DIR) + "/resources");
        Resources::ClearCache();
        // Each test may run alone: the profile (and the player's template) must be loaded here.
        if (!Var::goPlayer) Var::Load();
        savedGames_ = Var::counterGame.value;
        savedTutorial_ = Var::tutorial.value;
        Var::counterGame.value = 0;
        Var::tutorial.value = 1;
        Localizator::InitilizeDictionary();
    }
    void TearDown() override {
        Localizator::activeLanguage = "en";
        EngineTest::TearDown();
        // The profile is process-wide: leave it as the next test expects to find it.
        Var::counterGame.value = savedGames_;
        Var::tutorial.value = savedTutorial_;
    }
    GameMain& Main() {
        EXPECT_TRUE(GameMain::Instance);
        return *GameMain::Instance;
    }

private:
    int savedGames_ = 0, savedTutorial_ = 0;
};

TEST_F(FlowScene, KillsLabelIsTheLocalizedWordDirectlyFollowedByTheCount) {
    struct Case {
        const char* language;
        int kills;
        const char* label;
    };
    for (const Case& c : {Case{"en", 0, "Kills: 0"}, Case{"en", 3, "Kills: 3"},
                          Case{"fr", 2, "Éliminations\u00a0: 2"}, Case{"de", 1, "Kills: 1"}}) {
        Localizator::activeLanguage = c.language;
        LoadNow("GameScreen");
        for (int i = 0; i < c.kills; ++i) Main().AddKill();
        EXPECT_EQ(Main().Killed, c.kills);
        EXPECT_EQ(Main().txtKilled->text, c.label) << c.language;
    }
}

TEST_F(FlowScene, EatingSoundsUseTheFirstFreeOfTwoSourcesAndDropTheRest) {
    struct Case {
        const char* name;
        bool busy0, busy1, muted;
        int playedOn;  // -1: dropped
    };
    const Case cases[] = {
        {"both free", false, false, false, 0},           {"first busy", true, false, false, 1},
        {"second busy", false, true, false, 0},          {"both busy", true, true, false, -1},
        {"sounds switched off", false, false, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::SetInt("sounds", c.muted ? 0 : 1);
        LoadNow("GameScreen");
        ASSERT_TRUE(Instantiate(Resources::LoadTemplate(DontDestroy::kTemplate)));
        ASSERT_TRUE(DontDestroy::Instance);
        GameMain& main = Main();
        ASSERT_GE(main.Sound.size(), 2u);
        const bool busy[2] = {c.busy0, c.busy1};
        for (int i = 0; i < 2; ++i) {
            AudioSource* s = main.Sound[i].Get();
            s->SetLoop(busy[i]);  // a looping clip keeps the source busy for as long as the case needs
            s->SetClip(busy[i] ? "sounds/eat_0.ogg" : "");
            if (busy[i]) s->Play();
        }
        main.PlaySound(4);
        for (int i = 0; i < 2; ++i) {
            AudioSource* s = main.Sound[i].Get();
            if (i == c.playedOn) {
                EXPECT_EQ(s->clip, "sounds/eat_4.ogg") << "source " << i;
                EXPECT_TRUE(s->IsPlayingNow()) << "source " << i;
            } else {
                EXPECT_NE(s->clip, "sounds/eat_4.ogg") << "source " << i;
            }
        }
        Prefs::DeleteKey("sounds");
        World::Get().Reset();
    }
}

TEST_F(FlowScene, FirstMatchPlaysTheDayMapAndOnlyTheNightMapKeepsItsTrees) {
    auto mapOf = [] {
        for (GameObject* root : SceneManager::RootObjects())
            if (root->name().rfind("Map_", 0) == 0) return root->name();
        return std::string();
    };
    LoadNow("GameScreen");
    EXPECT_EQ(mapOf(), "Map_0");
    EXPECT_FALSE(Main().NightTree);
    World::Get().Reset();

    Var::counterGame.value = 4;
    bool seen[4] = {};
    for (int seed = 1; seed <= 40; ++seed) {
        Random::Seed(seed);
        LoadNow("GameScreen");
        std::string map = mapOf();
        ASSERT_EQ(map.size(), 5u) << "one map variant is placed";
        int a = map[4] - '0';
        seen[a] = true;
        EXPECT_EQ(bool(Main().NightTree), a == 3) << map;
        EXPECT_EQ(Main().SpawnPos->transform().position(), Main().StartSpawnPos[a]) << map;
        World::Get().Reset();
    }
    for (int a = 0; a < 4; ++a) EXPECT_TRUE(seen[a]) << "variant " << a << " is drawn";
}

// The real scene with one editor value changed: a copy of the resources folder whose scenes are
// rewritten, everything else linked to the real files.
class FlowPatchedScene : public FlowScene {
protected:
    void UsePatchedScene(const std::string& from, const std::string& to) {
        namespace fs = std::filesystem;
        fs::path copy = dir_ / "patched";
        test::LinkShippedResources(copy, [](const std::string&) { return false; });
        fs::copy_file(test::ShippedResources() / "scenes" / "build.json", copy / "scenes" / "build.json");
        bool found = false;
        const std::string text = test::PatchedMatchScene(from, to, found);
        ASSERT_TRUE(found) << from;
        std::ofstream(copy / "scenes" / "GameScreen.json") << text;
        Resources::SetRoot(copy.string());
        Resources::ClearCache();
    }
};

TEST_F(FlowPatchedScene, TwelveBotsWantedOnTenSpawnPointsGiveNine) {
    UsePatchedScene("\"enemyCount\": 9", "\"enemyCount\": 12");
    LoadNow("GameScreen");
    GameMain& main = Main();
    EXPECT_EQ(main.enemyCount, 9) << "the player took one of the ten points first";
    EXPECT_EQ(main.Enemy.size(), 9u);
}

// The editor tables against the lookups the mowers make: every level a mower can reach must
// find its entry, and the one-point grass cut is what the grouped popups count.
TEST_F(FlowScene, GrowthTablesAndEditorListsFitTheirReaders) {
    LoadNow("GameScreen");
    GameMain& m = Main();
    const std::size_t levels = m.scoreLevelCount.size();
    ASSERT_GE(levels, 2u);
    EXPECT_LE(levels, 9u) << "the capsule tables have 9 entries";
    for (std::size_t i = 1; i < levels; ++i) EXPECT_LT(m.scoreLevelCount[i - 1], m.scoreLevelCount[i]);
    EXPECT_GE(m.cameraField.size(), levels);
    // A natural lens at every level: growth shows more of the field by pulling the camera back,
    // never by a fisheye angle.
    for (float fov : m.cameraField) {
        EXPECT_GE(fov, 40.0f);
        EXPECT_LE(fov, 60.0f);
    }
    EXPECT_EQ(m.scaleNum.size(), levels + 1) << "read at the level before the clamp";
    EXPECT_GE(m.scoreAddEnemyCount.size(), std::max<std::size_t>(3, levels + 1));
    ASSERT_FALSE(m.scoreAddCount.empty());
    EXPECT_EQ(m.scoreAddCount[0], 1.0f) << "a grass cut is worth one point";
    EXPECT_LT(m.scoreLevelCount.back(), 32768) << "the board sorts 16-bit scores";
    EXPECT_EQ(m.ePoints.size(), m.trails.size()) << "spawn points and trails are paired";
    EXPECT_GE(m.colorList.size() + m.Enemy.size(), 2u) << "the bots have taken theirs";
    EXPECT_GE(m.eatSound.size(), 5u);
    EXPECT_EQ(m.carSound.size(), 2u);
    EXPECT_EQ(m.Map.size(), m.StartSpawnPos.size());
    EXPECT_GE(m.Map.size(), 4u);
    for (const auto& map : m.Map) EXPECT_TRUE(map) << map.name;
}

TEST_F(FlowScene, NicknameTableHoldsSixtySixDistinctPlainNames) {
    LoadNow("GameScreen");
    const auto& names = Main().enemyName;
    ASSERT_EQ(names.size(), 66u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_GE(names[i].size(), 3u) << names[i];
        EXPECT_LE(names[i].size(), 17u) << names[i];
        for (char ch : names[i])
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_') << names[i];
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(names[i], names[j]);
    }
}

}  // namespace
}  // namespace mower::test

namespace mower::test {
namespace {

// A gift box picked up in the match opens the end-of-match gift at the results screen; without
// one the results screen opens no gift dialog.
TEST_F(FlowScene, AGiftPickedUpInTheMatchOpensAtTheResults) {
    for (bool picked : {true, false}) {
        SCOPED_TRACE(picked);
        Prefs::SetInt("ShowNationalGift", 1);  // keep the one-time national offer out of the way
        LoadNow("GameScreen");
        Frame(10);
        Main().GiftOpen = picked;
        Main().gameOver();
        Frame(8 * 60);  // the results slide in first
        ASSERT_TRUE(GameOver::Instance);
        GameObject* gift = GameOver::Instance->Gift.Get();
        ASSERT_NE(gift, nullptr);
        EXPECT_EQ(gift->activeSelf(), picked);
        Prefs::DeleteKey("ShowNationalGift");
    }
}

}  // namespace
}  // namespace mower::test
