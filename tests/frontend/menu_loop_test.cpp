// The loop between matches through the real program: the main menu, a match, the results screen
// with its place points and doubled-points video, and back to the menu's rank bar; the menu's
// nickname, difficulty switch, panel switch, shop trip and seasonal check. Every run drives the
// real scenes through the scenario runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_mower.h"
#include "core/shipped_resources.h"

namespace mower::test {
namespace {

const std::string kMenu = "MenuUI/FrontUI/StartScreen";
const std::string kButtons = "GameOverUI/GameOver/Buttons";

// The value of the first output line that starts with `query`.
std::string Value(const std::string& out, const std::string& query) {
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(query + " = ", 0) == 0) return line.substr(query.size() + 3);
    return "<no line " + query + ">";
}

// "[5, 10, 20]" to numbers.
std::vector<int> List(const std::string& text) {
    std::vector<int> out;
    std::string t = text;
    for (char& c : t)
        if (c == '[' || c == ']' || c == ',') c = ' ';
    std::istringstream in(t);
    int v;
    while (in >> v) out.push_back(v);
    return out;
}

RunResult Game(const std::string& script, const std::string& args = "", const std::string& env = "") {
    return RunMower("--headless " + args + " --script -", script, "TZ=UTC " + env);
}

// A resources folder for the real program with one text of the match scene replaced; everything
// else links to the real files. Returns the environment setting that points the program at it.
std::string PatchedMatch(const std::string& tag, const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    fs::path copy = fs::temp_directory_path() / ("mower-menu-res-" + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(copy);
    test::LinkShippedResources(copy, [](const std::string& scene) { return scene != "GameScreen.json"; });
    bool found = false;
    const std::string text = test::PatchedMatchScene(from, to, found);
    EXPECT_TRUE(found) << "the match scene no longer holds " << from;
    std::ofstream(copy / "scenes" / "GameScreen.json") << text;
    return "MOWER_RESOURCES=" + ShellQuote(copy.string());
}

// From the menu into a match that runs out (the idle player is ranked wherever its score puts
// it), then past the results screen's slide-in.
const std::string kPlayAMatch = "click " + kMenu + "/btnPlay\nwait 1\nwait 165\n";

TEST(MenuLoop, PlacePointsFillTheRankBarAndOutliveARestart) {
    namespace fs = std::filesystem;
    fs::path data = fs::temp_directory_path() / ("mower-loop-" + std::to_string(::getpid()));
    fs::remove_all(data);
    auto run = Game(
        "seed 3\nprefs set tutorial int 1\nscene StartScreen\nget RankManager.PlaceCost\n"
        "get RankManager.RankTasks\nget Var.counterGame\nevents\n" +
            kPlayAMatch +
            "get GameOver.playerPlace\nprefs get RankScore\nget Var.counterGame\nevents\n"
            "get " +
            kButtons +
            "/btnTakeX2/imgX2 GameObject.active\n"
            "get " +
            kButtons +
            "/txtScore Text.text\n"
            "click " +
            kButtons +
            "/btnTakeX2\nget ADS.videoPlaying_\nwait 1.5\n"
            "get " +
            kButtons +
            "/btnContinue Transform.eulerAngles\n"
            "get " +
            kButtons +
            "/btnTakeX2 GameObject.active\n"
            "click " +
            kButtons +
            "/btnContinue\nwait 1\nscene\n"
            "get " +
            kMenu + "/RankBar/progress/txtCount Text.text\nget " + kMenu + "/RankBar Slider.value\nevents\n",
        "--data " + ShellQuote(data.string()));
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<int> cost = List(Value(run.out, "RankManager.PlaceCost"));
    std::vector<int> tasks = List(Value(run.out, "RankManager.RankTasks"));
    ASSERT_EQ(cost.size(), 10u);
    ASSERT_EQ(tasks.size(), 15u);
    int place = std::stoi(Value(run.out, "GameOver.playerPlace"));
    ASSERT_GE(place, 0);
    ASSERT_LT(place, 10);
    int points = cost[place];
    EXPECT_EQ(Value(run.out, "Var.counterGame"), "0") << "read before the match";
    EXPECT_NE(run.out.find("Var.counterGame = 1"), std::string::npos)
        << "the results screen counts the match";
    EXPECT_EQ(Value(run.out, "prefs RankScore"), std::to_string(points)) << "stored when the list is built";
    // The match report, whatever its outcome, and what the player earned once the screen is left.
    EXPECT_NE(run.out.find("A EV_WIN_1\nA EV_WIN_1_" + std::to_string(place + 1) + "\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("A EV_EAR_1_" + std::to_string(points) + "\n"), std::string::npos) << run.out;
    EXPECT_EQ(Value(run.out, kButtons + "/btnTakeX2/imgX2 GameObject.active"), "false")
        << "match 1 has no x2";
    EXPECT_EQ(Value(run.out, kButtons + "/txtScore Text.text"), "Reward: " + std::to_string(points));
    EXPECT_EQ(Value(run.out, "ADS.videoPlaying_"), "false")
        << "outside every third match take asks for no video";
    EXPECT_EQ(Value(run.out, kButtons + "/btnContinue Transform.eulerAngles"), "(0, 0, 0)");
    EXPECT_EQ(Value(run.out, kButtons + "/btnTakeX2 GameObject.active"), "false");
    EXPECT_EQ(Value(run.out, "scene"), "StartScreen");
    EXPECT_EQ(Value(run.out, kMenu + "/RankBar/progress/txtCount Text.text"),
              std::to_string(points) + " / " + std::to_string(tasks[0]));
    EXPECT_EQ(Value(run.out, kMenu + "/RankBar Slider.value"), std::to_string(points));

    // A new start of the program with the same data: the profile and the bar are where they were.
    auto again = Game(
        "scene StartScreen\nget Var.counterGame\nget " + kMenu + "/RankBar/progress/txtCount Text.text\n",
        "--data " + ShellQuote(data.string()));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "Var.counterGame = 1\n" + kMenu + "/RankBar/progress/txtCount Text.text = " +
                             std::to_string(points) + " / " + std::to_string(tasks[0]) + "\n");
    fs::remove_all(data);
}

// A match the player has to itself ranks it first; a match scene without a leaderboard still
// ranks the player (last) and lets it leave. The quests a finished match feeds follow the place
// and the eliminations (none here): quest 21, five or more in a row, starts again from 0 until
// it has completed once.
TEST(MenuLoop, ResultsWithTheBoardAloneOrMissing) {
    const std::string quests =
        "prefs get Progress_1\nprefs get Progress_2\nprefs get Progress_3\nprefs get Progress_5\n"
        "prefs get Progress_6\nprefs get Progress_12\nprefs get Progress_13\nprefs get Progress_21\n";
    const std::string script =
        "seed 3\nprefs set tutorial int 1\nprefs set ShowNationalGift int 1\nprefs set counterGame int "
        "1\nprefs set Progress_21 int 1\n"
        "scene StartScreen\nget RankManager.PlaceCost\n" +
        kPlayAMatch + quests +
        "get GameOver.playerPlace\nprefs get RankScore\nprefs get Progress_4\n"
        "get GameOver/LeaderBoard/txtTitle Text.text\n"
        "get GameOver/LeaderBoard/List/row_1/Text Text.text\n"
        "click " +
        kButtons + "/btnTakeX2\nwait 1.5\nclick " + kButtons + "/btnContinue\nwait 1\nscene\nlog\n";
    auto alone = Game(script, "", PatchedMatch("alone", "\"enemyCount\": 9", "\"enemyCount\": 0"));
    ASSERT_EQ(alone.status, 0) << alone.err;
    std::vector<int> cost = List(Value(alone.out, "RankManager.PlaceCost"));
    ASSERT_EQ(cost.size(), 10u);
    EXPECT_EQ(Value(alone.out, "GameOver.playerPlace"), "0");
    EXPECT_EQ(Value(alone.out, "prefs RankScore"), std::to_string(cost[0]));
    EXPECT_EQ(Value(alone.out, "prefs Progress_4"), "1") << "a win";
    EXPECT_NE(alone.out.find("prefs Progress_1 = " + std::to_string(cost[0]) + "\nprefs Progress_2 = " +
                             std::to_string(cost[0]) + "\nprefs Progress_3 = " + std::to_string(cost[0]) +
                             "\nprefs Progress_5 = 1\nprefs Progress_6 = 1\nprefs Progress_12 = none\n"
                             "prefs Progress_13 = none\nprefs Progress_21 = 0\n"),
              std::string::npos)
        << alone.out;
    EXPECT_EQ(Value(alone.out, "GameOver/LeaderBoard/txtTitle Text.text"), "Victory!");
    EXPECT_EQ(Value(alone.out, "GameOver/LeaderBoard/List/row_1/Text Text.text"), "") << "no mower for row 2";
    EXPECT_EQ(Value(alone.out, "scene"), "StartScreen");

    auto missing =
        Game("prefs set Quest_21 int 1\n" + script, "",
             PatchedMatch("gone",
                          "{\"template\": \"MowerArena/Prefabs/UI/LeaderBoard\", \"name\": \"LeaderBoard\"}",
                          "{\"name\": \"NoBoard\"}"));
    ASSERT_EQ(missing.status, 0) << missing.err;
    EXPECT_EQ(Value(missing.out, "GameOver.playerPlace"), "9");
    EXPECT_EQ(Value(missing.out, "prefs RankScore"), std::to_string(cost[9]));
    EXPECT_EQ(Value(missing.out, "prefs Progress_4"), "none") << "no win handed out";
    EXPECT_NE(missing.out.find("prefs Progress_5 = none\nprefs Progress_6 = none\nprefs Progress_12 = none\n"
                               "prefs Progress_13 = none\nprefs Progress_21 = 1\n"),
              std::string::npos)
        << "a completed quest 21 is never reset\n"
        << missing.out;
    EXPECT_NE(missing.out.find("the player is not on the results list; placed 10"), std::string::npos)
        << missing.out;
    EXPECT_EQ(Value(missing.out, "scene"), "StartScreen");
}

// Doubled place points of 30 (first place, alone on the field): the stored points grow by 30 as
// the count-up starts, and the player's row counts from +31 to +60, one point per 0.05 s.
TEST(MenuLoop, DoubledPointsCountUp) {
    std::string script =
        "seed 3\nprefs set tutorial int 1\nprefs set ShowNationalGift int 1\nprefs set counterGame int "
        "2\nscene StartScreen\n" +
        kPlayAMatch + "click " + kButtons + "/btnTakeX2\nwait 4.5\n";
    const int samples = 30;
    for (int i = 0; i < samples; ++i)
        script += "wait 0.1\nget GameOver/LeaderBoard/List/row_0/Text/score Text.text\nprefs get RankScore\n";
    script += "get " + kButtons + "/txtScore Text.text\n";
    auto run = Game(script, "", PatchedMatch("count", "\"enemyCount\": 9", "\"enemyCount\": 0"));
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream in(run.out);
    std::string label, stored;
    int last = 30, between = 0;
    for (int i = 0; i < samples; ++i) {
        ASSERT_TRUE(std::getline(in, label) && std::getline(in, stored)) << run.out;
        int shown = std::stoi(label.substr(label.find("= +") + 3));
        int points = std::stoi(stored.substr(stored.find("= ") + 2));
        EXPECT_GE(shown, last) << "the label only counts up";
        if (shown > 30) EXPECT_EQ(points, 60) << "the bonus is stored as the count-up starts";
        if (shown > 30 && shown < 60) ++between;
        last = shown;
    }
    EXPECT_EQ(last, 60);
    EXPECT_GE(between, 10) << "the points arrive over about 1.5 s, not at once\n" << run.out;
    EXPECT_NE(run.out.find(kButtons + "/txtScore Text.text = Reward: +60"), std::string::npos);
}

// The doubled-points video is offered in every third match by counterGame, and what the
// networks do with it decides between the doubled and the plain points.
TEST(MenuLoop, DoubledPointsVideoEveryThirdMatchByWhatTheNetworksGive) {
    struct Case {
        const char* name;
        int gamesBefore;
        const char* ads;  // runner lines before the start
        bool offered;     // x2 badge and decline button
        bool video;       // take starts a video
        int multiple;     // stored points as multiples of the place points after take
        bool offerStays;  // the take button is still there to be pressed again
    };
    const Case cases[] = {
        {"match 2", 1, "", false, false, 1, false},
        {"match 3, A rewards", 2, "", true, true, 2, false},
        {"match 3, A fails and B rewards", 2, "ads A failed\n", true, true, 2, false},
        {"match 3, B skipped", 2, "ads A nofill\nads B skipped\n", true, true, 1, false},
        {"match 3, no video anywhere", 2, "ads A nofill\nads B nofill\n", true, false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = Game(std::string(c.ads) + "seed 3\nprefs set tutorial int 1\nprefs set counterGame int " +
                        std::to_string(c.gamesBefore) + "\nscene StartScreen\nget RankManager.PlaceCost\n" +
                        kPlayAMatch + "get Var.counterGame\nget GameOver.playerPlace\nget " + kButtons +
                        "/btnTakeX2/imgX2 GameObject.active\nget " + kButtons + "/btnNo GameObject.active\n" +
                        "click " + kButtons +
                        "/btnTakeX2\nget ADS.videoPlaying_\n"
                        // a second tap while the video runs starts nothing more
                        "click " +
                        kButtons +
                        "/btnTakeX2\nwait 8\nwait 4\nprefs get RankScore\n"
                        "get " +
                        kButtons +
                        "/btnTakeX2 GameObject.active\n"
                        "get " +
                        kButtons + "/txtScore Text.text\n");
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<int> cost = List(Value(run.out, "RankManager.PlaceCost"));
        int place = std::stoi(Value(run.out, "GameOver.playerPlace"));
        ASSERT_LT(place, static_cast<int>(cost.size()));
        int points = cost[place];
        EXPECT_EQ(Value(run.out, "Var.counterGame"), std::to_string(c.gamesBefore + 1));
        std::string offered = c.offered ? "true" : "false";
        EXPECT_EQ(Value(run.out, kButtons + "/btnTakeX2/imgX2 GameObject.active"), offered);
        EXPECT_EQ(Value(run.out, kButtons + "/btnNo GameObject.active"), offered)
            << "the decline button comes 3 s after the slide-in";
        EXPECT_EQ(Value(run.out, "ADS.videoPlaying_"), c.video ? "true" : "false");
        EXPECT_EQ(Value(run.out, "prefs RankScore"), std::to_string(points * c.multiple));
        EXPECT_EQ(Value(run.out, kButtons + "/btnTakeX2 GameObject.active"), c.offerStays ? "true" : "false");
        if (!c.offerStays)
            EXPECT_EQ(Value(run.out, kButtons + "/txtScore Text.text"),
                      "Reward: +" + std::to_string(points * c.multiple));
    }
}

// What a match collected shows in the next menu: the rank-up first, then, once it is closed
// (here with the back key), the quest that reached its target, which only then is complete;
// the skins button carries its new badge.
TEST(MenuLoop, RankUpThenTheReachedQuestInTheNextMenu) {
    auto run = Game(
        "seed 3\nprefs set tutorial int 1\nprefs set Progress_1 int 99\nprefs set RankScore int 49\n"
        "scene StartScreen\nget " +
        kMenu + "/btnSkins/imgNew GameObject.active\n" + kPlayAMatch +
        "prefs get Progress_1\nprefs get hasNewCar\nclick " + kButtons + "/btnTakeX2\nwait 1.5\nclick " +
        kButtons +
        "/btnContinue\nwait 1\nscene\nget Var.activeRank\nget MenuUI/FrontUI/RankUp GameObject.active\n"
        "prefs get Quest_1\nget " +
        kMenu +
        "/btnSkins/imgNew GameObject.active\nwait 3\nkey back\nwait 3\n"
        "get QuestManager.OpenMover\nprefs get Quest_1\nget MenuUI/FrontUI/QuestUp GameObject.active\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              kMenu +
                  "/btnSkins/imgNew GameObject.active = false\n"
                  "prefs Progress_1 = 101\nprefs hasNewCar = 1\nscene = StartScreen\nVar.activeRank = 1\n"
                  "MenuUI/FrontUI/RankUp GameObject.active = true\nprefs Quest_1 = none\n" +
                  kMenu +
                  "/btnSkins/imgNew GameObject.active = true\n"
                  "QuestManager.OpenMover = 1\nprefs Quest_1 = 1\nMenuUI/FrontUI/QuestUp GameObject.active = "
                  "true\n");
}

// The menu as it opens: the chosen mower in its skin on the stand, the first-start elements
// hidden before a first match, the newbie quest's progress (and the entry gone once the quest
// was completed), and the level-up video that starts the match one level up only when watched.
TEST(MenuLoop, MenuFillAndTheLevelUpVideo) {
    auto fresh = Game(
        "prefs set actModel int 2\nprefs set actSkin int 3\nprefs set Progress_10 int 2\nprefs set sounds "
        "int 0\n"
        "scene StartScreen\nget MenuUI/FrontUI/CommonMain AudioSource.mute\n"
        "get Preview/Car_2 GameObject.active\nget Preview/Car_0 GameObject.active\n"
        "get Preview/Car_2/Model/Body MeshRenderer.materials\nget " +
        kMenu +
        "/btnPlayLevelUp GameObject.active\n"
        "get " +
        kMenu + "/NewbieQuest/txtNewbieQuest Text.text\nget DontDestroy/Music AudioSource.isPlaying\nclick " +
        kMenu + "/NewbieQuest\nwait 1.5\nget MenuUI/FrontUI/NewbieQuest/panel/txtProgress Text.text\nclick " +
        kMenu + "/btnPlay\nkey back\nwait 4\nclick " + kMenu + "/btnOptions\n");
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(
        fresh.out,
        "MenuUI/FrontUI/CommonMain AudioSource.mute = true\n"  // the preview's engine follows "sounds"
        "Preview/Car_2 GameObject.active = true\nPreview/Car_0 GameObject.active = false\n"
        "Preview/Car_2/Model/Body MeshRenderer.materials = [skin_2_3]\n" +
            kMenu + "/btnPlayLevelUp GameObject.active = false\n" + kMenu +
            "/NewbieQuest/txtNewbieQuest Text.text = 2/6\nDontDestroy/Music AudioSource.isPlaying = true\n"
            "MenuUI/FrontUI/NewbieQuest/panel/txtProgress Text.text = 2/6\n"
            // the open dialog covers the menu; the back key closes it and the menu answers again
            "click " +
            kMenu + "/btnPlay: covered by MenuUI/FrontUI/NewbieQuest\n");

    // The newbie quest reaching its target: its completed dialog hides the menu's entry.
    auto reached = Game(
        "prefs set counterGame int 6\nprefs set Progress_10 int 6\nscene StartScreen\n"
        "get QuestManager.OpenMover\nget " +
        kMenu + "/NewbieQuest GameObject.active\n");
    EXPECT_EQ(reached.out,
              "QuestManager.OpenMover = 10\n" + kMenu + "/NewbieQuest GameObject.active = false\n");

    const std::string level = kMenu + "/btnPlayLevelUp";
    auto done =
        Game("ads A skipped\nprefs set counterGame int 3\nprefs set Quest_10 int 1\nscene StartScreen\nget " +
             kMenu + "/NewbieQuest GameObject.active\nget " + level +
             " GameObject.active\n"
             // closed early: the menu stays and nothing is granted
             "wait 2\nclick " +
             level +
             "\nads A loaded\nwait 4\nscene\nget Var.PlusLVL\n"
             // watched: the match starts one level up (the mower takes the flag at its set-up)
             "wait 2\nclick " +
             level + "\nwait 8\nscene\nget PlayerControl.scoreLevel\nget Var.PlusLVL\n");
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(done.out, kMenu + "/NewbieQuest GameObject.active = false\n" + level +
                            " GameObject.active = true\nscene = StartScreen\nVar.PlusLVL = false\n"
                            "scene = GameScreen\nPlayerControl.scoreLevel = 1\nVar.PlusLVL = false\n");
}

// The seasonal check runs when the menu opens, on the device's calendar day.
TEST(MenuLoop, SeasonalCheckOnAndOffItsDates) {
    struct Case {
        const char* date;
        const char* setup;
        const char* key;       // "HalloweenTimer" afterwards
        const char* progress;  // "Progress_20" afterwards
        bool reminder;
    };
    const Case cases[] = {
        {"2026-10-15 12:00:00", "", "1", "none", true},
        {"2026-10-15 12:00:00", "prefs set HalloweenTimer int 1\n", "1", "none", false},
        {"2026-10-01 08:00:00", "prefs set counterSession int 4\n", "1", "none", true},
        {"2026-10-28 09:00:00", "prefs set counterSession int 4\n", "none", "1", false},
        {"2026-10-31 23:00:00", "prefs set counterSession int 4\nprefs set HalloweenTimer int 1\n", "1", "1",
         false},
        {"2026-10-28 09:00:00", "", "none", "none", false},  // the very first start
        {"2026-11-01 09:00:00", "prefs set counterSession int 4\n", "none", "none", false},
        {"2026-09-30 09:00:00", "prefs set counterSession int 4\n", "none", "none", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.setup);
        auto run = Game(std::string(c.setup) + "date " + c.date +
                        "\nscene StartScreen\nprefs get HalloweenTimer\n"
                        "prefs get Progress_20\nnotifications\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Value(run.out, "prefs HalloweenTimer"), c.key);
        EXPECT_EQ(Value(run.out, "prefs Progress_20"), c.progress);
        EXPECT_EQ(run.out.find("Halloween is here!") != std::string::npos, c.reminder) << run.out;
    }
    // The reminder is for day 302 of the year at the same time of day: 29 October (28 in a leap year).
    auto plain = Game("date 2026-10-15 12:00:00\nscene StartScreen\nnotifications\n");
    EXPECT_NE(plain.out.find("2026-10-29 12:00:00 | "), std::string::npos) << plain.out;
    auto leap = Game("date 2028-10-15 07:30:00\nscene StartScreen\nnotifications\n");
    EXPECT_NE(leap.out.find("2028-10-28 07:30:00 | "), std::string::npos) << leap.out;
    // Another opening of the menu adds nothing once quest 20 reached its target of 1.
    auto twice = Game(
        "prefs set counterSession int 4\ndate 2026-10-30 10:00:00\nscene StartScreen\n"
        "scene StartScreen\nprefs get Progress_20\n");
    EXPECT_EQ(Value(twice.out, "prefs Progress_20"), "1");
}

// The nickname field: its character limit, and an empty name kept empty for the run but stored
// as "PLAYER_1", which is what the next start reads.
TEST(MenuLoop, NicknameRules) {
    namespace fs = std::filesystem;
    fs::path data = fs::temp_directory_path() / ("mower-nick-" + std::to_string(::getpid()));
    fs::remove_all(data);
    const std::string field = kMenu + "/txtNickname";
    auto run = Game("scene StartScreen\nget " + field + " InputField.text\nclick " + field +
                        "\ntext clear\ntext type Grass Rider 2000 and more\ntext enter\nget Var.playerName\n"
                        "prefs get playerName\nclick " +
                        field +
                        "\ntext clear\ntext enter\nget Var.playerName\n"
                        "prefs get playerName\nget " +
                        field + " InputField.text\n",
                    "--data " + ShellQuote(data.string()));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, field +
                           " InputField.text = Player_1\n"
                           "Var.playerName = Grass Rider 20\nprefs playerName = Grass Rider 20\n"
                           "Var.playerName = \nprefs playerName = PLAYER_1\n" +
                           field + " InputField.text = \n");
    auto next = Game("scene StartScreen\nget Var.playerName\nget " + field + " InputField.text\n",
                     "--data " + ShellQuote(data.string()));
    EXPECT_EQ(next.out, "Var.playerName = PLAYER_1\n" + field + " InputField.text = PLAYER_1\n");
    fs::remove_all(data);
}

// The difficulty switch sets the bots' factor, the match's bots take it, and the menu shows the
// choice again on the way back; on then off ends easy.
TEST(MenuLoop, DifficultySwitchReachesTheMatch) {
    const std::string toggle = kMenu + "/HardMode";
    auto run = Game(
        "prefs set counterGame int 1\nprefs set tutorial int 1\nscene StartScreen\nget Var.coeffABtest\n"
        "click " +
        toggle + "\nget Var.coeffABtest\nclick " + kMenu +
        "/btnPlay\nwait 1\nget Enemy Enemy.coeff\nkey back\nwait 1\nscene\nget " + toggle +
        " Toggle.isOn\nclick " + toggle + "\nget Var.coeffABtest\nlog\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Var.coeffABtest = 1\nVar.coeffABtest = 4\nEnemy Enemy.coeff = 1.5\n"
                           "scene = StartScreen\n" +
                           toggle + " Toggle.isOn = true\nVar.coeffABtest = 1\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("hard\n"), std::string::npos);
    EXPECT_NE(run.out.find("easy\n"), std::string::npos);
}

// The menu's panels: the options button stretches the menu panel in steps of 50 up to the
// options panel's stored offset, swaps them and shrinks the options panel to 0; a second press
// during the switch only clicks. The shop is a scene change there and back.
TEST(MenuLoop, PanelSwitchAndTheShopTrip) {
    auto run = Game(
        "prefs set counterGame int 1\nprefs set PrivacyPolicyApplyWindow.Appear int 1\nscene "
        "StartScreen\nclick " +
        kMenu + "/btnOptions\nclick " + kMenu +
        "/btnOptions\nget MenuUI/FrontUI/StartScreen RectTransform.sizeDelta\n"
        "frames 1\nget MenuUI/FrontUI/StartScreen RectTransform.sizeDelta\nwait 1\n"
        "get MenuUI/FrontUI/StartScreen GameObject.active\n"
        "get MenuUI/FrontUI/OptionScreen RectTransform.sizeDelta\n"
        "get MenuUI/FrontUI/StartScreen RectTransform.sizeDelta\nget CommonMain.actCouroutine\n"
        "click MenuUI/FrontUI/OptionScreen/btnBack\nwait 1\n"
        "get MenuUI/FrontUI/StartScreen GameObject.active\n"
        "get MenuUI/FrontUI/StartScreen RectTransform.sizeDelta\n"
        "get MenuUI/FrontUI/OptionScreen RectTransform.sizeDelta\n"
        "click " +
        kMenu +
        "/btnSkins\nwait 1\nscene\nget ADS.nextScene\n"
        "click MenuUI/FrontUI/ShopScreen/btnBack\nwait 1\nscene\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "MenuUI/FrontUI/StartScreen RectTransform.sizeDelta = (50, 0)\n"
              "MenuUI/FrontUI/StartScreen RectTransform.sizeDelta = (100, 0)\n"
              "MenuUI/FrontUI/StartScreen GameObject.active = false\n"
              "MenuUI/FrontUI/OptionScreen RectTransform.sizeDelta = (0, 0)\n"
              "MenuUI/FrontUI/StartScreen RectTransform.sizeDelta = (300, 0)\n"
              "CommonMain.actCouroutine = 0\n"
              "MenuUI/FrontUI/StartScreen GameObject.active = true\n"
              "MenuUI/FrontUI/StartScreen RectTransform.sizeDelta = (0, 0)\n"
              "MenuUI/FrontUI/OptionScreen RectTransform.sizeDelta = (300, 0)\n"
              "scene = ShopScreen\nADS.nextScene = ShopScreen\nscene = StartScreen\n");
}

}  // namespace
}  // namespace mower::test
