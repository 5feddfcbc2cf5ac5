// The skin shop through the real program: tiles opening with their quests, the preview following
// the tapped tile, the select button carrying the choice into the next match, the quest bar of a
// locked tile, the video unlock with the network rewarding and skipping, and a damaged stored
// choice. Every run drives the real scenes through the scenario runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/run_mower.h"

namespace mower::test {
namespace {

const std::string kShop = "MenuUI/FrontUI/ShopScreen";

RunResult Game(const std::string& script, const std::string& args = "") {
    return RunMower("--headless --script - " + args,
                    "prefs set PrivacyPolicyApplyWindow.Appear int 1\nprefs set counterGame int 2\n" + script,
                    "TZ=UTC");
}

std::string Tile(int n) {
    return kShop + "/Tiles/Tile_" + std::to_string(n);
}

// A tile opened by its quest, tapped, previewed and selected: the menu shows it and the match
// dresses the player's mower in it.
TEST(SkinShop, SelectingAnOpenTileCarriesModelAndSkinIntoTheMatch) {
    auto run = Game(
        "prefs set Quest_9 int 1\nprefs set hasNewCar int 1\nscene ShopScreen\nget Var.hasNewCar\nevents\n"
        "get " +
        Tile(9) + "/icon Image.color\nget " + Tile(9) +
        "/lock GameObject.active\n"
        "get " +
        Tile(10) +
        "/lock GameObject.active\n"
        "click " +
        Tile(9) + "\nclick " + Tile(9) +
        "\n"
        "get SkinsMain.showModel\nget SkinsMain.showSkin\nget " +
        kShop +
        "/Select GameObject.active\n"
        "get " +
        kShop +
        "/Task GameObject.active\nget Preview/Car_1 GameObject.active\n"
        "get Preview/Car_0 GameObject.active\nget Preview/Car_1/Model/Body MeshRenderer.materials\n"
        "click " +
        kShop +
        "/Select\nevents\nwait 1\nscene\nget Var.actModel\nget Var.actSkin\n"
        "click MenuUI/FrontUI/StartScreen/btnPlay\nwait 6\nscene\nget Player/Model/Body MeshFilter.mesh\n"
        "get Player/Model/Body MeshRenderer.materials\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Var.hasNewCar = 0\n"), std::string::npos) << run.out;
    EXPECT_NE(
        run.out.find("/Tile_9/icon Image.color = (1, 1, 1, 1)\n" + Tile(9) +
                     "/lock GameObject.active = false\n" + Tile(10) + "/lock GameObject.active = true\n"),
        std::string::npos)
        << run.out;
    // Tapped twice, counted once.
    EXPECT_NE(run.out.find("SkinsMain.showModel = 1\nSkinsMain.showSkin = 3\n" + kShop +
                           "/Select GameObject.active = true\n" + kShop +
                           "/Task GameObject.active = false\nPreview/Car_1 GameObject.active = true\n"
                           "Preview/Car_0 GameObject.active = false\n"
                           "Preview/Car_1/Model/Body MeshRenderer.materials = [skin_1_3]\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("BTN_CNT_ID_9\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("BTN_CNT_ID_9\n"), run.out.rfind("BTN_CNT_ID_9\n")) << run.out;
    EXPECT_NE(run.out.find("EV_CHS_ID_9\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("scene = StartScreen\nVar.actModel = 1\nVar.actSkin = 3\n"), std::string::npos)
        << run.out;
    // The player's mower in the match is model 1 wearing skin 3.
    EXPECT_NE(run.out.find("scene = GameScreen\nPlayer/Model/Body MeshFilter.mesh = mower1_body\n"
                           "Player/Model/Body MeshRenderer.materials = [skin_1_3]\n"),
              std::string::npos)
        << run.out;
}

// The main menu's turning mower wears what the shop selected: on the way back from the shop and
// at the next start of the game with the same profile. Only the chosen model is out.
TEST(SkinShop, TheMenuPreviewWearsTheSelectedSkinAfterTheShopAndAcrossARestart) {
    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() / ("mower-preview-" + std::to_string(::getpid()));
    fs::remove_all(data);
    const std::string dataArg = "--data " + ShellQuote(data.string());
    const std::string look =
        "get Preview/Car_0 GameObject.active\nget Preview/Car_1 GameObject.active\n"
        "get Preview/Car_1/Model/Body MeshRenderer.materials\nget Preview/Car_1/Model/Parts "
        "MeshRenderer.materials\n";
    const std::string expected =
        "Preview/Car_0 GameObject.active = false\nPreview/Car_1 GameObject.active = true\n"
        "Preview/Car_1/Model/Body MeshRenderer.materials = [skin_1_3]\n"
        "Preview/Car_1/Model/Parts MeshRenderer.materials = [mower_parts]\n";
    auto run = Game(
        "prefs set Quest_9 int 1\nscene StartScreen\nclick MenuUI/FrontUI/StartScreen/btnSkins\n"
        "wait 1\nclick " +
            Tile(9) + "\nclick " + kShop + "/Select\nwait 1\nscene\n" + look +
            "get Preview/Car_1 Transform.eulerAngles\nwait 1\nget Preview/Car_1 Transform.eulerAngles\n",
        dataArg);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("scene = StartScreen\n" + expected), std::string::npos) << run.out;
    // And it keeps turning on its stand.
    const std::string turn = "Preview/Car_1 Transform.eulerAngles = ";
    const size_t first = run.out.find(turn), second = run.out.rfind(turn);
    ASSERT_NE(first, second) << run.out;
    EXPECT_NE(run.out.substr(first, run.out.find('\n', first) - first),
              run.out.substr(second, run.out.find('\n', second) - second));

    auto next = Game("scene StartScreen\n" + look + "log\n", dataArg);
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.out.rfind(expected, 0), 0u) << next.out;
    EXPECT_EQ(next.out.find("SkinModel"), std::string::npos) << "no complaint about the skin: " << next.out;
    fs::remove_all(data);
}

// A locked tile shows its quest with the numbers; the video button only for the video quests;
// the back key leaves without touching the stored choice.
TEST(SkinShop, ALockedTileShowsItsQuestBarAndOnlyVideoQuestsOfferAVideo) {
    const std::string badge = "MenuUI/FrontUI/StartScreen/btnSkins/imgNew GameObject.active";
    const std::string script =
        "prefs set actModel int 0\nprefs set actSkin int 0\nprefs set Progress_7 int 3\nprefs set hasNewCar "
        "int 1\n"
        "scene StartScreen\nget " +
        badge +
        "\nclick MenuUI/FrontUI/StartScreen/btnSkins\nwait 1\nscene\n"
        "click " +
        Tile(7) +
        "\n"
        "get " +
        kShop + "/Select GameObject.active\nget " + kShop +
        "/Task GameObject.active\n"
        "get " +
        kShop + "/ADV GameObject.active\nget " + kShop +
        "/Task/progress Text.text\n"
        "get " +
        kShop + "/Task/Slider Slider.value\nget " + kShop +
        "/Task/Slider Slider.maxValue\n"
        "get " +
        kShop + "/Task/questTask Text.text\nget " + Tile(7) +
        "/icon Image.color\n"
        "click " +
        Tile(14) + "\nget " + kShop + "/ADV GameObject.active\nget " + kShop +
        "/Task/progress Text.text\n"
        "click " +
        Tile(13) + "\nget " + kShop +
        "/ADV GameObject.active\n"
        "key back\nframes 1\nwait 1\nscene\nget Var.actModel\nget Var.actSkin\nget " +
        badge + "\n";
    auto run = Game(script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(kShop + "/Select GameObject.active = false\n" + kShop +
                           "/Task GameObject.active = true\n" + kShop + "/ADV GameObject.active = false\n" +
                           kShop + "/Task/progress Text.text = 3 / 10\n" + kShop +
                           "/Task/Slider Slider.value = 3\n" + kShop + "/Task/Slider Slider.maxValue = 10\n" +
                           kShop + "/Task/questTask Text.text = Eliminate 10 rivals\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("/Tile_7/icon Image.color = (1, 1, 1, 1)"), std::string::npos)
        << "locked keeps its tint";
    EXPECT_NE(run.out.find(kShop + "/ADV GameObject.active = true\n" + kShop +
                           "/Task/progress Text.text = 0 / 1\n" + kShop + "/ADV GameObject.active = false\n"),
              std::string::npos)
        << run.out;
    // The menu marked the skins button as new; once the shop was seen, it no longer does.
    EXPECT_EQ(run.out.rfind(badge + " = true\nscene = ShopScreen\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("scene = StartScreen\nVar.actModel = 0\nVar.actSkin = 0\n" + badge + " = false\n"),
              std::string::npos)
        << run.out;
}

// The watch-video unlock of tile 14: a video watched to its end completes the quest, opens its
// quest-completed dialog and puts the select button in place of the quest bar; a skipped video
// changes nothing. Neither marks the menu's skins button as new.
TEST(SkinShop, AVideoOpensItsTileWhenWatchedAndNothingWhenSkipped) {
    struct Case {
        const char* outcome;
        bool opens;
    };
    for (const Case& c : {Case{"loaded", true}, Case{"skipped", false}}) {
        SCOPED_TRACE(c.outcome);
        auto run =
            Game(std::string("prefs set counterGame int 0\nads A ") + c.outcome +
                 "\nscene ShopScreen\nwait 2\nclick " + Tile(14) + "\nclick " + kShop +
                 "/ADV\nwait 6\nget Var.hasNewCar\nprefs get Progress_14\nprefs get Quest_14\n"
                 "get QuestManager.OpenMover\nget " +
                 kShop + "/Select GameObject.active\nget " + kShop + "/Task GameObject.active\nget " + kShop +
                 "/ADV GameObject.active\nget " + Tile(14) + "/lock GameObject.active\nevents\n");
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string open = c.opens ? "true" : "false", shut = c.opens ? "false" : "true";
        EXPECT_NE(run.out.find("Var.hasNewCar = 0\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(kShop + "/Select GameObject.active = " + open + "\n" + kShop +
                               "/Task GameObject.active = " + shut + "\n" + kShop +
                               "/ADV GameObject.active = " + shut + "\n" + Tile(14) +
                               "/lock GameObject.active = " + shut + "\n"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(run.out.find("AD_REW_ID_14\n") != std::string::npos, c.opens) << run.out;
        EXPECT_EQ(run.out.find("QuestManager.OpenMover = 14") != std::string::npos, c.opens) << run.out;
        // A new player (no match finished yet, as set above): the unlock goes to analytics B too.
        EXPECT_EQ(
            run.out.find(
                "B skin_unlock {\"skin_name\":14}\nB skin_unlock {\"unlock_type\":\"specific_ads\"}\n") !=
                std::string::npos,
            c.opens)
            << run.out;
    }
}

// A stored choice past the shop's tables: the shop previews tile 0 with a log line, and the game
// still starts a match with the player's mower.
TEST(SkinShop, AStoredChoicePastTheTablesFallsBackToTileZero) {
    auto run = Game(
        "prefs set actModel int 0\nprefs set actSkin int 17\nscene ShopScreen\nlog\nget SkinsMain.showModel\n"
        "get SkinsMain.showSkin\nget SkinsMain.showQuestNumb\nget " +
        kShop + "/Select GameObject.active\nclick " + kShop +
        "/btnBack\nwait 1\n"
        "click MenuUI/FrontUI/StartScreen/btnPlay\nwait 6\nscene\ncount Player\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("is not in the shop; showing tile 0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("SkinsMain.showModel = 0\nSkinsMain.showSkin = 0\nSkinsMain.showQuestNumb = 0\n" +
                           kShop + "/Select GameObject.active = true\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("scene = GameScreen\ncount Player = 1\n"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace mower::test
