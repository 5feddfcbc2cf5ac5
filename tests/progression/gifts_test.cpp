// The three gifts. The daily gift through the real menu and the runner (wall clock, reminders,
// restarts with a data folder); the two match dialogs on the headless engine with their real
// templates and the real long-lived object.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/run_mower.h"
#include "core/engine_fixture.h"
#include "core/shipped_resources.h"
#include "frontend/DontDestroy.h"
#include "localization/Localizator.h"
#include "match/GiftNationalUI.h"
#include "match/GiftUI.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/ui.h"
#include "progression/DailyGift.h"
#include "progression/QuestManager.h"

namespace mower {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Daily gift

constexpr const char* kTimer = "get MenuUI/FrontUI/StartScreen/DailyGift/txtTimer Text.text\n";
// Clicks the gift object itself, while the timer text is its child. Each snippet ends in a
// newline, so scripts can be built by plain concatenation.
constexpr const char* kClaim = "click MenuUI/FrontUI/StartScreen/DailyGift\n";

// The clock and the stored privacy flag come before the scene line, because the first visit to
// StartScreen fixes the start of the wait from the current date.
std::string Menu(const std::string& date) {
    return "date " + date + "\nprefs set PrivacyPolicyApplyWindow.Appear int 1\nscene StartScreen\n";
}

// One script covers the whole wait: an early claim that must leave the completion key unset, a
// return six hours later, then a claim one second after the target. Counting the objects before
// and after a scene reload shows that the gift is removed and stays away.
TEST(DailyGiftRun, TheWaitStartsAtTheFirstVisitAndTheGiftIsTakenOnce) {
    auto run = test::RunMower(
        "--headless --script -",
        Menu("2026-03-01 10:00:00") + "wait 0.5\n" + kTimer + "notifications\n" + kClaim +
            "prefs get DailyGiftComplete\n"
            // Coming back later keeps the same target and adds no reminder.
            "date 2026-03-01 16:00:00\nscene StartScreen\n" +
            kTimer + "notifications\n" + "date 2026-03-02 10:00:01\nwait 0.1\n" + kTimer + kClaim +
            "frames 2\nprefs get DailyGiftComplete\nprefs get Progress_19\nprefs get "
            "SaveDayGiftTime\nget MenuUI/FrontUI/QuestUp GameObject.active\n"
            "count DailyGift\nscene StartScreen\ncount DailyGift\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // The target is 24 hours after the first visit. Half a second in, 23:59:59.5 is left and the
    // fraction is dropped. At 16:00 eighteen hours remain, so 17:59:59 proves that the second
    // visit did not restart the wait.
    EXPECT_EQ(run.out,
              "MenuUI/FrontUI/StartScreen/DailyGift/txtTimer Text.text = 23:59:59\n"
              "2026-03-02 10:00:00 | Come back and claim your free reward! | Your daily gift is ready!\n"
              "prefs DailyGiftComplete = none\n"
              "MenuUI/FrontUI/StartScreen/DailyGift/txtTimer Text.text = 17:59:59\n"
              "2026-03-02 10:00:00 | Come back and claim your free reward! | Your daily gift is ready!\n"
              "MenuUI/FrontUI/StartScreen/DailyGift/txtTimer Text.text = Claim!\n"
              "prefs DailyGiftComplete = 1\nprefs Progress_19 = 1\n"
              // The object stores its start once more as it goes; the completion key keeps it gone.
              "prefs SaveDayGiftTime = -8584292476854775808\n"
              "MenuUI/FrontUI/QuestUp GameObject.active = true\n"
              "count DailyGift = 0\ncount DailyGift = 0\n")
        << run.out;
}

// Three runs share only the data folder, so whatever the second and third know about the wait was
// read back from disk.
TEST(DailyGiftRun, TheWaitSurvivesARestartAndAClockSetBackOnlyDelaysIt) {
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("mower-daily-" + std::to_string(::getpid()));
    // A folder left under the same process id would bring a stored start with it, and the first
    // run must begin with none.
    fs::remove_all(dir);
    const std::string data = "--headless --data " + test::ShellQuote(dir.string()) + " --script -";
    auto first = test::RunMower(data, Menu("2026-03-01 10:00:00") + "wait 0.5\n");
    ASSERT_EQ(first.status, 0) << first.err;
    // A second start three hours later: the same target, no new reminder.
    auto second =
        test::RunMower(data, Menu("2026-03-01 13:00:00") + "wait 0.5\n" + kTimer + "notifications\n");
    ASSERT_EQ(second.status, 0) << second.err;
    // From 13:00 to 10:00 the next day is 21 hours, less the half second waited. The exact match
    // also shows that the notifications command printed nothing.
    EXPECT_EQ(second.out, "MenuUI/FrontUI/StartScreen/DailyGift/txtTimer Text.text = 20:59:59\n");
    // The clock set a day back: the gift is further away and the claim does nothing.
    auto back = test::RunMower(
        data, Menu("2026-02-28 10:00:00") + "wait 0.5\n" + kTimer + kClaim + "prefs get DailyGiftComplete\n");
    ASSERT_EQ(back.status, 0) << back.err;
    // From 28 February 10:00 to 2 March 10:00 is 48 hours, less the half second. Hours run past 24
    // instead of turning into days.
    EXPECT_EQ(back.out,
              "MenuUI/FrontUI/StartScreen/DailyGift/txtTimer Text.text = 47:59:59\nprefs DailyGiftComplete = "
              "none\n");
    fs::remove_all(dir);
}

// The bad value is stored before the menu opens, so the gift meets it on its first read. A
// reminder exactly one day after the script's date shows that the wait began anew.
TEST(DailyGiftRun, AStoredStartThatIsNotATimeRestartsTheWaitWithALogLine) {
    auto run =
        test::RunMower("--headless --script -", "prefs set SaveDayGiftTime string banana\n" +
                                                    Menu("2026-03-01 10:00:00") + "notifications\nlog\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("2026-03-02 10:00:00 | "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"SaveDayGiftTime\" is not a stored time (banana)"), std::string::npos)
        << run.out;
}

TEST(DailyGiftPacking, StoredTimesReadBackAndForeignTextIsRefused) {
    const WallClock::TimePoint when =
        WallClock::TimePoint(std::chrono::seconds(1772359200));  // 2026-03-01 10:00
    const std::string packed = DailyGift::Pack(when);
    EXPECT_EQ(packed.front(), '-');
    // An assertion, because the next line dereferences the result.
    ASSERT_TRUE(DailyGift::Unpack(packed));
    EXPECT_EQ(*DailyGift::Unpack(packed), when);
    // Refused are empty text, words, positive numbers, a negative number out of range, trailing
    // characters after a number, and digits too many for 64 bits.
    for (const char* bad :
         {"", "banana", "12", "-1", "639079560000000000", "-8584437012154775808x", "99999999999999999999"})
        EXPECT_FALSE(DailyGift::Unpack(bad)) << bad;
    EXPECT_EQ(DailyGift::FormatSpan(86399), "23:59:59");
    // Three days are 72 hours, and the 61 seconds left over give 01:01.
    EXPECT_EQ(DailyGift::FormatSpan(3 * 86400 + 61), "72:01:01");
}

// ---------------------------------------------------------------------------------------------
// The match gifts

class MatchGifts : public test::EngineTest {
protected:
    // Services and the resource root must be in place before the long-lived object is made, and
    // that object gets its first frame before the host scene loads.
    void SetUp() override {
        EngineTest::SetUp();
        Audio::Install(MakeNullAudio());
        Prefs::Install(MakeMemoryPrefs());
        fs::path copy = dir_ / "res";
        test::LinkShippedResources(copy, [](const std::string&) { return false; });
        // The stream is a temporary, so the file is closed at the end of this statement, before
        // anything loads the scene.
        std::ofstream(copy / "scenes" / "Host.json")
            << R"({"roots": [{"name": "FrontUI", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920]}]}]})";
        Resources::SetRoot(copy.string());
        Resources::ClearCache();
        Localizator::InitilizeDictionary();
        Localizator::activeLanguage = "en";
        // Application takes ownership on the next line. The raw pointer is kept so that a test can
        // change the language later.
        device_ = new HeadlessDevice;
        Application::Install(std::unique_ptr<IDevice>(device_));
        ASSERT_TRUE(Instantiate(Resources::LoadTemplate(DontDestroy::kTemplate)));
        Frame();
        LoadNow("Host");
    }
    // The base is torn down while the test's services are still installed, and only then are they
    // replaced. device_ must not be used after that.
    void TearDown() override {
        EngineTest::TearDown();
        Application::Install(std::make_unique<HeadlessDevice>());
        Prefs::Install(nullptr);
        Audio::Install(nullptr);
    }
    // Puts the dialog under FrontUI, starts it by hand and runs two frames. The null check is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value.
    template <class T>
    T* Show(const char* name) {
        GameObject* dialog =
            Instantiate(Resources::LoadTemplate(std::string("MowerArena/Prefabs/Dialogs/") + name),
                        FindByPath("FrontUI"));
        EXPECT_NE(dialog, nullptr);
        T* gift = dialog->GetComponent<T>();
        gift->ShowGift(true);
        Frame(2);
        return gift;
    }
    // Runs 60 frames for a second, rounded to the nearest frame.
    static void Seconds(float s) { Frame(static_cast<int>(s * 60.0f + 0.5f)); }
    HeadlessDevice* device_ = nullptr;
};

TEST_F(MatchGifts, TheNationalGiftUsesUpItsOfferAndCompletesTheQuestOfTheLanguage) {
    struct Case {
        const char* language;
        int quest;
        const char* picture;
    };
    for (const Case& c :
         {Case{"German", 17, "MowerArena/Icons/car_2_5"}, Case{"Polish", 15, "MowerArena/Icons/car_2_3"},
          Case{"Russian", 18, "MowerArena/Icons/car_3_0"}}) {
        SCOPED_TRACE(c.language);
        // Without this, the shown mark and the progress of the previous language would already
        // satisfy the checks below.
        Prefs::DeleteAll();
        // Set before the dialog is made, since the dialog picks its quest from the device
        // language.
        device_->language = c.language;
        auto* gift = Show<GiftNationalUI>("GiftNationalUI");
        EXPECT_EQ(gift->quest_region, c.quest);
        EXPECT_EQ(gift->MoverImg->sprite, c.picture);
        // The offer is used up by being shown, before the player has answered.
        EXPECT_EQ(Prefs::GetInt(GiftNationalUI::kShownKey), 1);
        EXPECT_FALSE(gift->txtNo->gameObject()->activeSelf());
        Seconds(6);  // the entrance, then 3 s before the decline link
        EXPECT_TRUE(gift->txtNo->gameObject()->activeSelf());
        gift->OnClickTakeGift(false);
        EXPECT_EQ(Prefs::GetInt("Progress_" + std::to_string(c.quest)), 1);
        const Ref<GiftNationalUI> held = gift;  // the dialog may be gone after the wait
        Seconds(3);
        // Any of three signs counts as closed: the reference has gone null, the object is marked
        // for removal, or the path finds nothing.
        EXPECT_TRUE(!held || held->gameObject()->PendingDestroy() || !FindByPath("FrontUI/GiftNationalUI"));
        Frame();
    }
}

TEST_F(MatchGifts, TheBoxOpensOnlyForAWatchedVideoAndShowsTheSkinWhileItsQuestIsOpen) {
    for (bool questDone : {false, true}) {
        SCOPED_TRACE(questDone);
        Prefs::DeleteAll();
        // Stored before the dialog opens. A completed quest 16 means that the reward panel leaves
        // the skin out.
        if (questDone) Prefs::SetInt("Quest_16", 1);
        auto* gift = Show<GiftUI>("GiftUI");
        ASSERT_TRUE(gift->trReward);
        gift->OnClickOpenGift(true);  // no ads controller here: the request changes nothing
        Seconds(1);
        // The roof is still in place a second later, so the box did not open.
        EXPECT_TRUE(gift->Roof->activeInHierarchy());
        gift->OnClickOpenGift(false);
        Seconds(7);
        EXPECT_FALSE(gift->trReward->activeSelf());  // the box is gone, the reward panel is up
        // The reward window grows to full size, hence a tolerance instead of an exact comparison.
        EXPECT_NEAR(gift->rewardWindow->transform().localScale().x, 1.0f, 1e-3f);
        EXPECT_EQ(gift->RewardSkin->activeSelf(), !questDone);
        gift->Close();
        Seconds(4);
        Frame();
    }
}

}  // namespace
}  // namespace mower
