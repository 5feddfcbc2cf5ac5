// Screen flow and audio: the real start through the entry scene and the splash on the virtual
// clock, scene changes behind the loading screen (and what happens when a scene lacks the parts
// they need), the stored music and sound switches, and tracks played by index.
#include <gtest/gtest.h>

#include <regex>

#include <filesystem>

#include "app/run_mower.h"
#include "core/engine_fixture.h"
#include "frontend/DontDestroy.h"
#include "frontend/LoadSceneAsinc.h"
#include "platform/audio.h"

namespace mower {
namespace {

// The real start, as the runner makes it: entry scene, splash, then the main menu 2.5 s after
// the splash scene came up (the entry scene forwards at its first frame), the loading bar half
// full halfway and the menu's arrival, with its music, just after it is full.
TEST(ScreenFlowRun, TheSplashFillsItsBarAndLeadsToTheMenuWhoseMusicStarts) {
    auto run = test::RunMower("--headless --script -",
                              "prefs set PrivacyPolicyApplyWindow.Appear int 1\nscene Entry\nscene\nwait "
                              "1.25\nget SplashUI/Progress SplashProgress.progress\n"
                              "get SplashUI/Progress/Label Text.text\nwait 1.2\nscene\n"
                              "get SplashUI/Progress/Fill Image.fillAmount\nwait 0.1\nscene\n"
                              "get DontDestroy._nextScene\nget DontDestroy/Music AudioSource.isPlaying\n");
    ASSERT_EQ(run.status, 0) << run.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.out, m, std::regex(R"(SplashProgress\.progress = ([0-9.]+))")))
        << run.out;
    EXPECT_NEAR(std::stof(m[1]), 0.5f, 0.03f);
    EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(Label Text\.text = (4[789]|5[012])%)"))) << run.out;
    ASSERT_TRUE(std::regex_search(run.out, m, std::regex(R"(Image\.fillAmount = ([0-9.]+))"))) << run.out;
    EXPECT_GT(std::stof(m[1]), 0.95f);
    EXPECT_EQ(run.out.rfind("scene = Splash\nSplashUI/Progress SplashProgress.progress", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("%\nscene = Splash\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("scene = StartScreen\nDontDestroy._nextScene = StartScreen\n"
                           "DontDestroy/Music AudioSource.isPlaying = true\n"),
              std::string::npos)
        << run.out;
}

// A player's first session from a fresh profile: consent, splash, menu, the shop and back, a whole
// match to its results and on to the menu. Nothing in the shipped data is missing or broken, so
// the log has no error line and names no missing template, material or preview skin.
TEST(ScreenFlowRun, AFirstSessionLogsNoErrorAndNothingMissing) {
    const std::string results = "GameOverUI/GameOver/Buttons/";
    auto run = test::RunMower(
        "--headless --script -",
        "seed 2\nscene Entry\nframes 2\nclick PrivacyPolicyApplyWindow/panel/PolicyToggle\n"
        "click PrivacyPolicyApplyWindow/panel/Apply\nwait 4\nscene\n"
        "click MenuUI/FrontUI/StartScreen/btnSkins\nwait 1\nscene\nclick MenuUI/FrontUI/ShopScreen/btnBack\n"
        "wait 1\nclick MenuUI/FrontUI/StartScreen/btnPlay\nwait 6\nclick StartUI/Tutorial\nwait 170\n"
        "get GameMain.gameOverDO\nclick " +
            results + "btnTakeX2\nwait 8\nclick " + results + "btnContinue\nwait 2\nscene\nlog\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("scene = StartScreen\nscene = ShopScreen\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("GameMain.gameOverDO = true\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("scene = StartScreen\n", run.out.find("gameOverDO")), std::string::npos)
        << run.out;
    // A tap that did not land ("click ...: covered by ...") would leave the session short.
    for (const char* bad : {"error: ", "not found", "no material", "no SkinModel", "missing", "click "})
        EXPECT_EQ(run.out.find(bad), std::string::npos) << bad << " in:\n" << run.out;
}

TEST(ScreenFlowRun, TheStoredSwitchesMuteMusicAndSounds) {
    auto run = test::RunMower("--headless --script -",
                              "prefs set music int 0\nscene Splash\nget DontDestroy/Music AudioSource.mute\n"
                              "get DontDestroy/Sounds AudioSource.mute\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "DontDestroy/Music AudioSource.mute = true\nDontDestroy/Sounds AudioSource.mute = false\n");
    auto defaults = test::RunMower("--headless --script -",
                                   "prefs set sounds int 0\nscene StartScreen\n"
                                   "get DontDestroy/Music AudioSource.mute\n"
                                   "get DontDestroy/Sounds AudioSource.mute\n");
    EXPECT_EQ(defaults.out,
              "DontDestroy/Music AudioSource.mute = false\nDontDestroy/Sounds AudioSource.mute = true\n");
}

class ScreenFlowTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Audio::Install(MakeNullAudio());
        Prefs::Install(MakeMemoryPrefs());
        for (const char* file :
             {"MowerArena/Prefabs/DontDestroy.json", "MowerArena/Prefabs/LoadingScreen.json",
              "sounds/effect_0.ogg", "sounds/effect_1.ogg", "sounds/music_3.ogg"})
            CopyShipped(file);
        WriteScene("Menu", R"({"roots": [{"name": "Menu"},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [{"name": "LoadingUI"}]}]})");
        WriteScene("Shop", R"({"roots": [{"name": "Shop"}]})");
        WriteScene("StartScreen", R"({"roots": []})");
    }
    void TearDown() override {
        EngineTest::TearDown();
        Prefs::Install(nullptr);
        Audio::Install(nullptr);
    }
    void CopyShipped(const std::string& file) {
        std::filesystem::create_directories((dir_ / file).parent_path());
        std::filesystem::copy_file(std::string(MOWER_SOURCE_DIR) + "/resources/" + file, dir_ / file,
                                   std::filesystem::copy_options::overwrite_existing);
        Resources::ClearCache();
    }
    // The long-lived object as the boot step makes it: before any scene, from the shipped template.
    DontDestroy* MakeLongLived() {
        Instantiate(Resources::LoadTemplate(DontDestroy::kTemplate));
        return DontDestroy::Instance.Get();
    }
};

TEST_F(ScreenFlowTest, ASceneChangeRunsBehindTheLoadingScreen) {
    DontDestroy* dd = MakeLongLived();
    ASSERT_NE(dd, nullptr);
    LoadNow("Menu");
    dd->LoadScene("Shop");
    ASSERT_TRUE(dd->g);
    EXPECT_EQ(dd->g->parent()->name(), "LoadingUI");
    EXPECT_NE(dd->g->GetComponent<LoadSceneAsinc>(), nullptr);
    EXPECT_EQ(dd->_nextScene, "Shop");
    Frame();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu") << "the load runs in the background";
    EXPECT_TRUE(dd->g);
    Frame(2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Shop");
    EXPECT_FALSE(dd->g) << "the loading screen went with the scene it covered";
    EXPECT_EQ(DontDestroy::Instance.Get(), dd) << "the long-lived object survives";
    EXPECT_NE(dd->_fon.Get(), nullptr);
}

TEST_F(ScreenFlowTest, AFailedLoadTakesTheLoadingScreenDown) {
    DontDestroy* dd = MakeLongLived();
    LoadNow("Menu");
    Log::TakeCaptured();
    dd->LoadScene("Nowhere");
    Frame(3);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
    EXPECT_FALSE(dd->g) << "never left covering the screen";
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "Nowhere"));
}

TEST_F(ScreenFlowTest, WithoutLoadingUITheSceneStillChanges) {
    DontDestroy* dd = MakeLongLived();
    LoadNow("Shop");
    Log::TakeCaptured();
    dd->LoadScene("Menu");
    Frame();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "no \"LoadingUI\""));
}

TEST_F(ScreenFlowTest, ASecondCopyRemovesItself) {
    DontDestroy* dd = MakeLongLived();
    LoadNow("Menu");
    Instantiate(Resources::LoadTemplate(DontDestroy::kTemplate));
    Frame();
    EXPECT_EQ(DontDestroy::Instance.Get(), dd);
    int copies = 0;
    for (GameObject* root : SceneManager::RootObjects()) copies += root->name() == "DontDestroy";
    EXPECT_EQ(copies, 1);
}

TEST_F(ScreenFlowTest, TracksPlayByIndexAndANewEffectCutsTheOldOneOff) {
    Prefs::SetInt("music", 0);
    DontDestroy* dd = MakeLongLived();
    LoadNow("Menu");
    AudioSource* click = dd->_click.Get();
    AudioSource* fon = dd->_fon.Get();
    EXPECT_TRUE(fon->mute);
    EXPECT_FALSE(click->mute);

    dd->PlayTrack(0);
    EXPECT_TRUE(click->isPlaying);
    EXPECT_EQ(click->clip, "sounds/effect_0.ogg");
    dd->PlayTrack(1);
    EXPECT_EQ(click->clip, "sounds/effect_1.ogg");
    EXPECT_TRUE(click->isPlaying);
    Frame(600);
    EXPECT_FALSE(click->isPlaying) << "an effect ends by itself";

    dd->PlayFonMusic(3, 0.8f);
    EXPECT_TRUE(fon->isPlaying) << "muted music still plays, silently";
    EXPECT_FLOAT_EQ(fon->pitch, 0.8f);
    EXPECT_EQ(fon->clip, "sounds/music_3.ogg");

    Log::TakeCaptured();
    dd->PlayTrack(7);
    dd->PlayFonMusic(-1, 1);
    auto lines = Log::TakeCaptured();
    EXPECT_TRUE(LogHas(lines, "no effect sound 7"));
    EXPECT_TRUE(LogHas(lines, "no music track -1"));
    EXPECT_EQ(fon->clip, "sounds/music_3.ogg");
}

struct SplashCase {
    int timer;
    int framesBeforeMenu;  // frames after the splash scene's first one
};

class SplashTimer : public ScreenFlowTest, public ::testing::WithParamInterface<SplashCase> {};

TEST_P(SplashTimer, CountsHalfSecondsOfGameTime) {
    WriteScene("Splash", R"({"roots": [{"name": "Splash", "components": [{"type": "Splash", "timer": )" +
                             std::to_string(GetParam().timer) + "}]}]}");
    LoadNow("Splash");
    int frames = 0;
    while (SceneManager::ActiveSceneName() != "StartScreen" && frames < 1000) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, GetParam().framesBeforeMenu);
}

// At 60 frames a second: one wait of 0.5 s is 30 frames, and the load lands at the end of the
// frame the last wait ends in.
INSTANTIATE_TEST_SUITE_P(Timers, SplashTimer,
                         ::testing::Values(SplashCase{-1, 0}, SplashCase{0, 30}, SplashCase{3, 120},
                                           SplashCase{10, 330}));

}  // namespace
}  // namespace mower
