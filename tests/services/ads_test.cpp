// Rewarded videos end to end on the headless engine: the shipped controller and video view over
// the stand-in networks, a small screen that asks for videos and takes the rewards, and the
// funnel reports as the analytics stand-ins receive them. Plus whole runs of the program for the
// app-start count, the runner's `ads` command and leaving a match.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/run_mower.h"
#include "core/engine_fixture.h"
#include "frontend/DontDestroy.h"
#include "frontend/Snackbox.h"
#include "localization/Localizator.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "progression/Var.h"
#include "sdk/AnalyticsB.h"
#include "sdk/EventJournal.h"
#include "sdk/RewardedVideoOverlay.h"
#include "sdk/StandInAds.h"
#include "services/ADS.h"
#include "services/BuildSettings.h"

namespace mower {

// A screen that asks for a video and takes its reward, as the results screen or the shop do.
class RewardProbe : public Component {
    MOWER_COMPONENT(RewardProbe, Component)
public:
    int reason = 1;
    static inline int rewarded = 0;
    static inline int notRewarded = 0;

    static void Reflect(TypeBuilder<RewardProbe>& t) {
        t.Field("reason", &RewardProbe::reason).Method("Ask", &RewardProbe::Ask);
    }
    void Awake() override {
        ADS::SetRewardHandler(
            ADS::ModeAds(reason), this, [] { ++rewarded; }, [] { ++notRewarded; });
    }
    void OnDestroy() override { ADS::RemoveRewardHandlers(this); }
    void Ask() {
        if (!ADS::Instance) return;
        ADS::Instance->RewardNumb = ADS::ModeAds(reason);
        ADS::Instance->ShowVideoAds();
    }
};
MOWER_REGISTER(RewardProbe)

namespace {

namespace fs = std::filesystem;
using Outcome = StandInAds::Outcome;

class AdsTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The shipped templates, texts and settings; the scenes are the test's own.
        for (const char* shipped : {"MowerArena", "sdk", "config", "ui", "sounds", "locales.json"})
            fs::create_directory_symlink(fs::path(MOWER_SOURCE_DIR) / "resources" / shipped, dir_ / shipped);
        Resources::ClearCache();
        Audio::Install(MakeNullAudio());
        Prefs::Install(MakeMemoryPrefs());
        Application::Install(std::make_unique<HeadlessDevice>());
        BuildSettings::Load();
        Localizator::InitilizeDictionary();
        Localizator::activeLanguage = "en";
        AnalyticsB::Shutdown();
        AnalyticsB::Init("test-key");
        EventJournal::SetFolder("");
        AdNetworks::Reset();
        StandInAds::ResetOutcomes();
        StandInAds::InstallIfMissing();
        RewardProbe::rewarded = RewardProbe::notRewarded = 0;
        Var::newPlayer = 1;
        WriteScene("Screen", R"({"roots": [
            {"name": "Probe", "components": [{"type": "RewardProbe", "reason": 1}]},
            {"name": "UI", "components": [{"type": "Canvas"}], "children": [
              {"name": "btnVideo", "components": [
                {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [300, 150]},
                {"type": "Image"},
                {"type": "Button", "onClick": [{"target": "@Probe", "call": "RewardProbe.Ask"}]}]}]},
            {"name": "LoadingUI", "components": [{"type": "Canvas", "sortingOrder": 10}]}]})");
        WriteScene(
            "Other",
            R"({"roots": [{"name": "Other"}, {"name": "LoadingUI", "components": [{"type": "Canvas"}]}]})");
    }
    void TearDown() override {
        EngineTest::TearDown();
        AdNetworks::Reset();
        StandInAds::ResetOutcomes();
        AnalyticsB::Shutdown();
        EventJournal::ClearFeed();
        Prefs::Install(nullptr);
        Audio::Install(nullptr);
    }

    // The start as the boot steps make it, then the screen; the networks start loading at the
    // controller's first frame.
    void Start(Outcome a = Outcome::Loaded, Outcome b = Outcome::Loaded) {
        StandInAds::SetOutcome('A', a);
        StandInAds::SetOutcome('B', b);
        Var::counterSession.Load();
        Instantiate(Resources::LoadTemplate(DontDestroy::kTemplate));
        Instantiate(Resources::LoadTemplate(ADS::kTemplate));
        LoadNow("Screen");
        Wait(2);  // both networks have loaded (or not)
        EventJournal::TakeFeed();
    }
    static void Wait(double seconds) { Frame(static_cast<int>(seconds * 60 + 0.5)); }
    static RewardedVideoOverlay* View() {
        GameObject* go = FindByPath("RewardedVideo");
        return go ? go->GetComponent<RewardedVideoOverlay>() : nullptr;
    }
    static std::string ViewText(const char* child) {
        GameObject* go = FindByPath(std::string("RewardedVideo/") + child);
        Text* t = go ? go->GetComponent<Text>() : nullptr;
        return t ? t->text : "(none)";
    }
    static RewardProbe* Probe() {
        GameObject* go = FindByPath("Probe");
        return go ? go->GetComponent<RewardProbe>() : nullptr;
    }
    static void Tap(const char* path) {
        glm::vec2 centre;
        ASSERT_TRUE(UI::ScreenCenterOf(FindByPath(path), centre));
        UI::Tap(centre);
    }
    static std::vector<std::string> Feed() { return EventJournal::TakeFeed(); }
    static StandInRewardedVideoA* NetworkA() { return static_cast<StandInRewardedVideoA*>(AdNetworks::A()); }
};

using Lines = std::vector<std::string>;

// Network A loaded: its video plays, the reward lands at the end of the countdown, the view
// closes itself after the end card, and A loads its next video. The B funnel has only the
// "available" pair, since A's own events carry no reports.
TEST_F(AdsTest, NetworkAVideoWatchedToTheEndRewardsOnce) {
    Start();
    ASSERT_TRUE(NetworkA()->IsLoaded());
    Probe()->Ask();
    Frame();
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(ViewText("Network"), "Ad network A");
    EXPECT_EQ(ViewText("Countdown"), "5");
    Wait(4.5);
    EXPECT_EQ(ViewText("Countdown"), "1");
    EXPECT_EQ(RewardProbe::rewarded, 0);
    Wait(0.6);
    EXPECT_EQ(ViewText("Countdown"), "Reward earned");
    EXPECT_EQ(RewardProbe::rewarded, 1);
    Wait(1.6);
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(RewardProbe::rewarded, 1);
    EXPECT_EQ(RewardProbe::notRewarded, 0) << "closing after the reward gives nothing more";
    EXPECT_FALSE(ADS::Instance->videoPlaying());
    EXPECT_EQ(NetworkA()->requests(), 2) << "the close starts the next load";
    EXPECT_EQ(Feed(), (Lines{"B video_ads_available {\"connection\":0}",
                             "B video_ads_available {\"placement\":\"X2\"}", "A AD_REW", "A AD_REW_X2"}));
}

// A without a video (no fill or a failed load): A starts loading again and B plays; each B
// result as it should end. Skipped gives the not-rewarded outcome, Failed gives nothing at all.
struct BCase {
    Outcome a;
    Outcome b;
    bool closeEarly;  // the player presses the close control after 2 s
    int rewarded;
    int notRewarded;
    const char* result;  // the last report, "" for none
};

class AdsNetworkB : public AdsTest, public ::testing::WithParamInterface<BCase> {};

TEST_P(AdsNetworkB, PlaysWhenAHasNoneAndReportsItsResult) {
    const BCase& c = GetParam();
    Start(c.a, c.b);
    ASSERT_FALSE(NetworkA()->IsLoaded());
    ASSERT_TRUE(ADS::Instance->isRewordedReady());
    Probe()->Ask();
    Frame();
    if (c.b != Outcome::Failed) {
        ASSERT_NE(View(), nullptr);
        EXPECT_EQ(ViewText("Network"), "Ad network B");
    }
    if (c.closeEarly) {
        Wait(2);
        Tap("RewardedVideo/Close");
    }
    Wait(7);
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(RewardProbe::rewarded, c.rewarded);
    EXPECT_EQ(RewardProbe::notRewarded, c.notRewarded);
    EXPECT_FALSE(ADS::Instance->videoPlaying());
    EXPECT_EQ(NetworkA()->requests(), 2) << "a show without A's video starts A's next load";
    Lines want = {
        "B video_ads_available {\"connection\":0}",       "B video_ads_available {\"placement\":\"X2\"}",
        "B video_ads_available {\"result\":\"success\"}", "B video_ads_started {\"placement\":\"X2\"}",
        "B video_ads_started {\"connection\":0}",         "B video_ads_watch {\"connection\":0}",
        "B video_ads_watch {\"placement\":\"X2\"}"};
    if (c.rewarded) want.insert(want.end(), {"A AD_REW", "A AD_REW_X2"});
    if (*c.result) want.push_back(std::string("B video_ads_watch {\"result\":\"") + c.result + "\"}");
    EXPECT_EQ(Feed(), want);
}

INSTANTIATE_TEST_SUITE_P(
    Results, AdsNetworkB,
    ::testing::Values(BCase{Outcome::NoFill, Outcome::Loaded, false, 1, 0, "obligatory: watched"},
                      BCase{Outcome::Failed, Outcome::Loaded, false, 1, 0, "obligatory: watched"},
                      BCase{Outcome::NoFill, Outcome::Skipped, false, 0, 1, "obligatory: canceled"},
                      BCase{Outcome::NoFill, Outcome::Loaded, true, 0, 1, "obligatory: canceled"},
                      BCase{Outcome::NoFill, Outcome::Failed, false, 0, 0, ""}));

// Skipping network A's video: closed without the reward is the not-rewarded outcome, once.
TEST_F(AdsTest, NetworkAVideoClosedEarlyGivesTheNotRewardedOutcome) {
    for (bool byViewer : {true, false}) {
        SCOPED_TRACE(byViewer ? "the stand-in's skipping viewer" : "the close control");
        RewardProbe::rewarded = RewardProbe::notRewarded = 0;
        World::Get().Reset();
        AdNetworks::Reset();
        StandInAds::InstallIfMissing();
        Start(byViewer ? Outcome::Skipped : Outcome::Loaded);
        Probe()->Ask();
        Frame();
        if (!byViewer) Tap("RewardedVideo/Close");
        Wait(2);
        EXPECT_EQ(View(), nullptr);
        EXPECT_EQ(RewardProbe::rewarded, 0);
        EXPECT_EQ(RewardProbe::notRewarded, 1);
        EXPECT_FALSE(ADS::Instance->isRewardedNetworkA);
        Wait(6);
        EXPECT_EQ(RewardProbe::notRewarded, 1);
    }
}

// Neither network has a video: the message bar says so, nothing is granted, the screen stays.
TEST_F(AdsTest, NoVideoAnywhereShowsTheMessageAndGrantsNothing) {
    Start(Outcome::NoFill, Outcome::NoFill);
    ASSERT_FALSE(ADS::Instance->isRewordedReady());
    Probe()->Ask();
    Frame();
    EXPECT_EQ(View(), nullptr);
    Snackbox* bar = Snackbox::Instance.Get();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isShowing);
    EXPECT_EQ(bar->_textMessage->text, Localizator::GetTextValue("connecting_no_load"));
    EXPECT_FALSE(bar->_textMessage->text.empty());
    EXPECT_FALSE(ADS::Instance->videoPlaying());
    EXPECT_EQ(Feed(), (Lines{"B video_ads_available {\"connection\":0}",
                             "B video_ads_available {\"placement\":\"X2\"}",
                             "B video_ads_available {\"result\":\"not_available\"}"}));
    // A second ask while the message shows keeps the first one; then the bar slides away and
    // ends exactly where it rested.
    glm::vec3 shown = bar->endPos;
    Wait(0.5);
    EXPECT_EQ(bar->transform().localPosition(), shown);
    Probe()->Ask();
    Wait(3);
    EXPECT_FALSE(bar->isShowing);
    EXPECT_EQ(bar->transform().localPosition(), bar->startPos);
    Probe()->Ask();
    EXPECT_TRUE(bar->isShowing) << "once the first has gone, the next message shows";
    EXPECT_EQ(RewardProbe::rewarded + RewardProbe::notRewarded, 0);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Screen");
}

// Two taps on the video button before the video covers it start one video, and the funnel is
// reported once; once it has closed, the next tap plays the next video.
TEST_F(AdsTest, TwoTapsStartOneVideo) {
    Start();
    Tap("UI/btnVideo");
    Tap("UI/btnVideo");  // the view already covers the button
    Probe()->Ask();      // a second request that reaches the controller anyway
    Frame();
    Tap("UI/btnVideo");
    EXPECT_EQ(Feed().size(), 2u) << "one \"available\" pair";
    int views = 0;
    for (GameObject* root : World::Get().Roots())
        views += root->name() == "RewardedVideo" && !root->PendingDestroy();
    EXPECT_EQ(views, 1);
    Wait(7);
    EXPECT_EQ(RewardProbe::rewarded, 1);
    Wait(1.1);  // A's next video
    Tap("UI/btnVideo");
    Frame();
    EXPECT_NE(View(), nullptr);
}

// The screen that asked is gone when the video ends (the player's scene changed under it, or
// the view outlived it): the late reward changes nothing and nothing breaks.
TEST_F(AdsTest, ARewardArrivingAfterItsScreenIsGoneChangesNothing) {
    Start();
    Probe()->Ask();
    Frame();
    SceneManager::LoadScene("Other");
    Frame(2);
    ASSERT_EQ(Probe(), nullptr);
    ASSERT_NE(View(), nullptr) << "the video view survives the scene change";
    Wait(8);
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(RewardProbe::rewarded, 0);
    EXPECT_EQ(RewardProbe::notRewarded, 0);
    EXPECT_FALSE(ADS::HasRewardHandler(ADS::ModeAds::X2));
    EXPECT_FALSE(ADS::Instance->videoPlaying());
}

// A reason nobody takes (ADDL) still sends both grant reports; with an old player (newPlayer 0)
// the B funnel stays silent while the grant reports go out.
TEST_F(AdsTest, GrantReportsGoOutForEveryReasonAndPlayer) {
    Start();
    Var::newPlayer = 0;
    ADS::Instance->RewardNumb = ADS::ModeAds::ADDL;
    ADS::Instance->ShowVideoAds();
    Wait(7);
    EXPECT_EQ(RewardProbe::rewarded, 0);
    EXPECT_EQ(Feed(), (Lines{"A AD_REW", "A AD_REW_ADDL"}));
}

// The "npa" extra of network A's requests follows the stored consent choice; a value that is
// neither "0" nor "1" asks for personalised ads with a log line. The check box's own request
// turns it back on when it ends.
TEST_F(AdsTest, NetworkARequestsCarryTheStoredConsentChoice) {
    Start();
    EXPECT_EQ(NetworkA()->lastRequest().extras.at("npa"), "0") << "no key stored";
    for (auto [stored, sent] : {std::pair{"1", "1"}, {"0", "0"}, {"yes", "0"}}) {
        Prefs::SetString("PersonolizedAdsCheck.NonPersonKey", stored);
        int turnedOn = 0;
        ADS::Instance->RegisterCheck(Probe(), [&turnedOn] { ++turnedOn; });
        Log::TakeCaptured();
        ADS::Instance->RequestForCheck();
        EXPECT_EQ(NetworkA()->lastRequest().extras.at("npa"), sent) << stored;
        EXPECT_EQ(LogHas(Log::TakeCaptured(), "neither 0 nor 1"), std::string(stored) == "yes");
        Wait(0.5);
        EXPECT_EQ(turnedOn, 0);
        Wait(0.6);
        EXPECT_EQ(turnedOn, 1);
        EXPECT_TRUE(NetworkA()->IsLoaded());
    }
}

// The ids come from the build settings through the Android configuration; test mode swaps
// network A's ids for its test ids, which are settings too.
TEST_F(AdsTest, IdsComeFromTheBuildSettingsAndTestModeUsesTheTestIds) {
    WriteScene("Test", R"({"roots": [{"name": "Ads", "components": [{"type": "ADS", "testOn": true}]}]})");
    LoadNow("Test");
    ADS* ads = ADS::Instance.Get();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->NetworkAAppId, BuildSettings::Get("networkA.testAppId"));
    EXPECT_EQ(ads->NetworkARewardedId, BuildSettings::Get("networkA.testRewardedId"));
    EXPECT_EQ(ads->NetworkBGameId, BuildSettings::Get("networkB.gameId"));
    EXPECT_EQ(ads->ZentrixId, BuildSettings::Get("crossPromotion.id"));
    EXPECT_EQ(ads->NetworkBPlacementIdRewarded, "rewardedVideo");
    EXPECT_FALSE(ads->NetworkARewardedId.empty());
    World::Get().Reset();
    Instantiate(Resources::LoadTemplate(ADS::kTemplate));
    EXPECT_EQ(ADS::Instance->NetworkAAppId, "") << "outside test mode it is not taken from the configuration";
    EXPECT_EQ(ADS::Instance->NetworkARewardedId, BuildSettings::Get("networkA.rewardedId"));
}

// Show hands the scene to the loading screen; a second controller (a scene holding one loaded
// again) removes itself and the first keeps its state.
TEST_F(AdsTest, ShowLoadsBehindTheLoadingScreenAndOneControllerLives) {
    Start();
    ADS* ads = ADS::Instance.Get();
    ads->Show("Other");
    EXPECT_EQ(ads->nextScene, "Other");
    EXPECT_EQ(DontDestroy::Instance->_nextScene, "Other");
    ASSERT_TRUE(DontDestroy::Instance->g);
    EXPECT_EQ(DontDestroy::Instance->g->parent()->name(), "LoadingUI");
    Frame(3);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Other");
    Instantiate(Resources::LoadTemplate(ADS::kTemplate));
    Frame();
    EXPECT_EQ(ADS::Instance.Get(), ads);
    int controllers = 0;
    for (GameObject* root : World::Get().Roots())
        controllers += root->name() == "ADS" && !root->PendingDestroy();
    EXPECT_EQ(controllers, 1);
}

// Whole runs of the program: the app start is counted once per start, not per scene; the
// runner's `ads` sets and shows outcomes and refuses bad ones; the match's back key and back
// button leave for the main menu.
TEST(AdsRun, TheAppStartIsCountedOncePerStart) {
    fs::path dir = fs::temp_directory_path() / ("mower-ads-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string args = "--headless --data " + test::ShellQuote(dir.string()) + " --script -";
    const std::string script =
        "scene StartScreen\nscene GameScreen\nscene StartScreen\nget Var.counterSession\n";
    EXPECT_EQ(test::RunMower(args, script).out, "Var.counterSession = 1\n");
    EXPECT_EQ(test::RunMower(args, script).out, "Var.counterSession = 2\n");
    fs::remove_all(dir);
}

TEST(AdsRun, TheAdsCommandSetsAndShowsTheNextOutcome) {
    auto run = test::RunMower("--headless --script -",
                              "ads A nofill\nads B failed\nscene StartScreen\nads A\nwait 2\nads A\nads B\n"
                              "ads A loaded\nads A\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "ads A = loading requests=1 npa=0 next=nofill\n"
              "ads A = empty requests=1 npa=0 next=nofill\n"
              "ads B = ready loads=1 next=failed\n"
              "ads A = empty requests=1 npa=0 next=loaded\n");
    for (const char* bad : {"ads C loaded\n", "ads A maybe\n", "ads\n"}) {
        auto r = test::RunMower("--headless --script -", bad);
        EXPECT_EQ(r.status, 2) << bad;
    }
}

TEST(AdsRun, TheMatchsBackKeyAndBackButtonLeaveForTheMainMenu) {
    for (const char* leave : {"key back\n", "click GameUI/GameScreen/btnBack\n"}) {
        auto run = test::RunMower("--headless --script -",
                                  std::string("prefs set tutorial int 1\nscene GameScreen\nwait 5\n") +
                                      leave + "frames 1\nget ADS.nextScene\nframes 2\nscene\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "ADS.nextScene = StartScreen\nscene = StartScreen\n") << leave;
    }
}

}  // namespace
}  // namespace mower
