// The options panel's switches and back key, the rating dialog's two paths and its feedback
// field, through the real program and its main-menu scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/run_mower.h"

namespace mower::test {
namespace {

const std::string kMenu = "MenuUI/FrontUI/StartScreen";
const std::string kOptions = "MenuUI/FrontUI/OptionScreen";
const std::string kRate = "MenuUI/FrontUI/Rate/panel";
// A returning player who has accepted the policy: the menu shows every button.
const std::string kReturning =
    "prefs set PrivacyPolicyApplyWindow.Appear int 1\nprefs set counterGame int 1\nprefs set newPlayer int "
    "1\n";

RunResult Game(const std::string& script, const std::string& args = "") {
    return RunMower("--headless " + args + " --script -", script);
}

// With nothing stored both switches show on; each press flips what the audio sources do at once
// (the preview mower's engine follows the sounds), stores 0, and a restart keeps it.
TEST(OptionsRun, SwitchesMuteAtOnceAndSurviveARestart) {
    auto dir = std::filesystem::temp_directory_path() / ("mower-options-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string data = "--data " + dir.string();
    const std::string icons = "get " + kOptions + "/panel/rows/Music/icon Image.sprite\nget " + kOptions +
                              "/panel/rows/Sound/icon Image.sprite\n";
    const std::string mutes =
        "get DontDestroy/Music AudioSource.mute\nget DontDestroy/Sounds AudioSource.mute\n"
        "get MenuUI/FrontUI/CommonMain AudioSource.mute\n";
    auto run = Game(kReturning + "scene StartScreen\nclick " + kMenu + "/btnOptions\nwait 1\n" + icons +
                        mutes + "click " + kOptions + "/panel/rows/Music\nclick " + kOptions +
                        "/panel/rows/Sound\n" + icons + mutes + "prefs get music\nprefs get sounds\n",
                    data);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string on = kOptions + "/panel/rows/Music/icon Image.sprite = ui/switch_on\n" + kOptions +
                           "/panel/rows/Sound/icon Image.sprite = ui/switch_on\n";
    const std::string off = kOptions + "/panel/rows/Music/icon Image.sprite = ui/switch_off\n" + kOptions +
                            "/panel/rows/Sound/icon Image.sprite = ui/switch_off\n";
    auto muted = [](const char* v) {
        return std::string("DontDestroy/Music AudioSource.mute = ") + v +
               "\nDontDestroy/Sounds AudioSource.mute = " + v +
               "\nMenuUI/FrontUI/CommonMain AudioSource.mute = " + v + "\n";
    };
    EXPECT_EQ(run.out, on + muted("false") + off + muted("true") + "prefs music = 0\nprefs sounds = 0\n");
    auto again =
        Game("scene StartScreen\nclick " + kMenu + "/btnOptions\nwait 1\n" + icons + mutes + "click " +
                 kOptions + "/panel/rows/Music\nget DontDestroy/Music AudioSource.mute\nprefs get music\n",
             data);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out,
              off + muted("true") + "DontDestroy/Music AudioSource.mute = false\nprefs music = 1\n");
}

// The back key closes the policy view first and only then goes back to the menu.
TEST(OptionsRun, TheBackKeyClosesWhatIsOnTopFirst) {
    const std::string active = " GameObject.active\n";
    auto run = Game(kReturning + "scene StartScreen\nclick " + kMenu + "/btnOptions\nwait 1\nclick " +
                    kOptions + "/panel/rows/Privacy\nget " + kOptions + "/PrivacyPolicy" + active +
                    "key back\nframes 1\nget " + kOptions + "/PrivacyPolicy" + active + "get " + kOptions +
                    active + "key back\nwait 2\nget " + kOptions + active + "get " + kMenu + active);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kOptions + "/PrivacyPolicy GameObject.active = true\n" + kOptions +
                           "/PrivacyPolicy GameObject.active = false\n" + kOptions +
                           " GameObject.active = true\n" + kOptions + " GameObject.active = false\n" + kMenu +
                           " GameObject.active = true\n");
}

// A consent window opened over the options (here: the player withdrew and came back through a
// declined gate) goes first on the back key.
TEST(OptionsRun, AnUnansweredConsentWindowOverTheOptionsClosesOnBack) {
    auto run =
        Game("prefs set counterGame int 1\nscene StartScreen\nclick " + kMenu + "/btnOptions\nwait 1\nget " +
             kOptions + "/PrivacyPolicyApplyWindow GameObject.active\nkey back\nframes 1\nget " + kOptions +
             "/PrivacyPolicyApplyWindow GameObject.active\nget " + kOptions + " GameObject.active\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kOptions + "/PrivacyPolicyApplyWindow GameObject.active = true\n" + kOptions +
                           "/PrivacyPolicyApplyWindow GameObject.active = false\n" + kOptions +
                           " GameObject.active = true\n");
}

// Three stars colour stars 1-3, open the 600 x 200 feedback field with the send button, and take
// typed text; sending closes the dialog and remembers it was shown. The analytics hear the rating.
TEST(RatingRun, ThreeStarsOpenTheFeedbackField) {
    auto run =
        Game(kReturning + "scene StartScreen\nevents\nclick " + kMenu + "/btnRate\nwait 1.5\nget " + kRate +
             "/send Button.interactable\nclick " + kRate + "/stars/star_3\nget " + kRate +
             "/stars/star_3 Image.color\nget " + kRate + "/stars/star_4 Image.color\nget " + kRate +
             "/InputField RectTransform.sizeDelta\nget " + kRate + "/send Button.interactable\nget " + kRate +
             "/stars GameObject.active\ntype " + kRate + "/InputField too slow on hills\nget " + kRate +
             "/InputField InputField.text\nframes 1\nget " + kRate + "/InputField/Text Text.text\nclick " +
             kRate + "/send\nwait 2.5\nprefs get showRating\nevents\nlinks\nclick " + kMenu + "/btnRate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        run.out,
        kRate + "/send Button.interactable = false\n" + kRate +
            "/stars/star_3 Image.color = (1, 0.75686276, 0.02745098, 1)\n" + kRate +
            "/stars/star_4 Image.color = (0.6901961, 0.74509805, 0.77254903, 1)\n" + kRate +
            "/InputField RectTransform.sizeDelta = (600, 200)\n" + kRate +
            "/send Button.interactable = true\n" + kRate + "/stars GameObject.active = false\n" + kRate +
            "/InputField InputField.text = too slow on hills\n" + kRate +
            "/InputField/Text Text.text = too slow on hills\nprefs showRating = 1\n"
            "B rate_us {\"show_reason\":\"player_open\"}\nB rate_us {\"rate_result\":3}\nA EV_RATE_1_3\n");
}

// Five stars go to the store page of this app and take the dialog away at once, without
// "showRating"; a touch released with no star chosen does nothing.
TEST(RatingRun, FiveStarsOpenTheStorePage) {
    auto run =
        Game(kReturning + "scene StartScreen\nclick " + kMenu + "/btnRate\nwait 1.5\nevents\nclick " + kRate +
             "/stars/star_5\nframes 2\nprefs get showRating\nevents\nlinks\nclick " + kMenu + "/btnRate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "B rate_us {\"show_reason\":\"player_open\"}\nprefs showRating = none\nB rate_us "
              "{\"rate_result\":5}\nA EV_RATE_1_5\n"
              "https://store.example.org/apps/details?id=com.mowerarena.game\n");
}

// A store address that is not http or https is refused: nothing is opened, the log says why.
TEST(RatingRun, AStoreAddressThatIsNotWebIsRefused) {
    auto dir =
        std::filesystem::temp_directory_path() / ("mower-rating-settings-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "build_settings.json") << R"({"store": {"appPageUrl": "intent://details?id="}})";
    auto run = Game(kReturning + "scene StartScreen\nclick " + kMenu + "/btnRate\nwait 1.5\nclick " + kRate +
                        "/stars/star_4\nframes 2\nlinks\nlog\n",
                    "--data " + dir.string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("\nintent://"), std::string::npos) << run.out;
    EXPECT_NE(
        run.out.find(
            "OpenURL refused (only http and https are opened): intent://details?id=com.mowerarena.game"),
        std::string::npos)
        << run.out;
}

// The back key closes the dialog through its own closing: "showRating" is stored.
TEST(RatingRun, TheBackKeyClosesAndRemembers) {
    auto run = Game(kReturning + "scene StartScreen\nclick " + kMenu +
                    "/btnRate\nwait 1.5\nkey back\nwait 2.5\n"
                    "prefs get showRating\nlinks\nclick " +
                    kMenu + "/btnRate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "prefs showRating = 1\n");
}

// The whole way from the gate through the options, the policy view and the rating dialog loads
// its scene data and templates without a single error line.
TEST(OptionsRun, TheWayThroughLogsNoError) {
    auto run = Game(
        "prefs set counterGame int 1\nscene Entry\nclick PrivacyPolicyApplyWindow/panel/PolicyToggle\n"
        "click PrivacyPolicyApplyWindow/panel/Apply\nwait 6\nscene\nclick " +
        kMenu + "/btnOptions\nwait 1\nclick " + kOptions + "/panel/rows/Privacy\nclick " + kOptions +
        "/PrivacyPolicy/panel/Back\nclick " + kOptions + "/btnBack\nwait 2\nclick " + kMenu +
        "/btnRate\nwait 1.5\nlog\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("scene = StartScreen\n", 0), 0u) << run.out;
    EXPECT_EQ(run.out.find("error"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace mower::test
