// The consent gate, the policy view and the personalised-ads box, through the real program: the
// entry scene's window, its answers stored across starts, withdrawal from the options, the "npa"
// extra of network A, the policy link, and the texts by device language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/run_mower.h"
#include "platform/json.h"

namespace mower::test {
namespace {

const std::string kWin = "PrivacyPolicyApplyWindow";
const std::string kOptions = "MenuUI/FrontUI/OptionScreen";

RunResult Game(const std::string& script, const std::string& args = "", const std::string& env = "") {
    return RunMower("--headless " + args + " --script -", script, env);
}

std::string TempDir(const std::string& tag) {
    auto dir =
        std::filesystem::temp_directory_path() / ("mower-consent-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// First start: the window waits; Accept is off until the policy box is ticked (a second tick turns
// it off again); accepting goes on to the splash. The next start goes straight through.
TEST(ConsentRun, FirstStartWaitsForAcceptAndTheNextStartGoesThrough) {
    const std::string data = TempDir("accept");
    auto first =
        Game("scene Entry\nframes 2\nscene\nget " + kWin + "/panel/Apply Button.interactable\nclick " + kWin +
                 "/panel/Apply\nclick " + kWin + "/panel/PolicyToggle\nclick " + kWin +
                 "/panel/PolicyToggle\nget " + kWin + "/panel/Apply Button.interactable\nclick " + kWin +
                 "/panel/PolicyToggle\nget " + kWin + "/panel/Apply Button.interactable\nclick " + kWin +
                 "/panel/Apply\nframes 2\nscene\nprefs get PrivacyPolicyApplyWindow.Appear\n",
             "--data " + data);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "scene = Entry\n" + kWin + "/panel/Apply Button.interactable = false\nclick " +
                             kWin + "/panel/Apply: not interactable\n" + kWin +
                             "/panel/Apply Button.interactable = false\n" + kWin +
                             "/panel/Apply Button.interactable = true\nscene = Splash\n"
                             "prefs PrivacyPolicyApplyWindow.Appear = 1\n");
    auto second = Game("scene Entry\nframes 2\nscene\n", "--data " + data);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "scene = Splash\n");
}

// Decline asks first; confirming records the answer and the game goes on; backing out keeps
// the window.
TEST(ConsentRun, DeclineIsRecordedAfterTheWarning) {
    auto run =
        Game("scene Entry\nclick " + kWin + "/panel/Decline\nget " + kWin +
             "/DeniedWindow GameObject.active\nclick " + kWin + "/DeniedWindow/panel/Back\nget " + kWin +
             "/DeniedWindow GameObject.active\nscene\nclick " + kWin + "/panel/Decline\nclick " + kWin +
             "/DeniedWindow/panel/Decline\nframes 2\nscene\nprefs get PrivacyPolicyApplyWindow.Cancel\n"
             "prefs get PrivacyPolicyApplyWindow.Appear\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        run.out,
        kWin + "/DeniedWindow GameObject.active = true\n" + kWin +
            "/DeniedWindow GameObject.active = false\nscene = Entry\nscene = Splash\n"
            "prefs PrivacyPolicyApplyWindow.Cancel = 1\nprefs PrivacyPolicyApplyWindow.Appear = none\n");
}

// Only an int 1 answers; another type or value counts as unanswered.
TEST(ConsentRun, OnlyAStoredNumberOneAnswers) {
    struct Case {
        const char* stored;
        const char* scene;
    } cases[] = {
        {"PrivacyPolicyApplyWindow.Appear int 1", "Splash"},
        {"PrivacyPolicyApplyWindow.Cancel int 1", "Splash"},
        {"PrivacyPolicyApplyWindow.Appear string 1", "Entry"},
        {"PrivacyPolicyApplyWindow.Appear float 1", "Entry"},
        {"PrivacyPolicyApplyWindow.Cancel int 2", "Entry"},
    };
    for (const Case& c : cases) {
        auto run = Game(std::string("prefs set ") + c.stored + "\nscene Entry\nframes 2\nscene\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, std::string("scene = ") + c.scene + "\n") << c.stored;
    }
}

// Withdrawing from the options' policy view deletes the acceptance and starts over at the entry
// scene, where the window waits again; a player who had declined once stays answered.
TEST(ConsentRun, WithdrawingStartsOver) {
    const std::string open =
        "scene StartScreen\nclick MenuUI/FrontUI/StartScreen/btnOptions\nwait 1\nclick " + kOptions +
        "/panel/rows/Privacy\nclick " + kOptions + "/PrivacyPolicy/panel/Withdraw\nclick " + kOptions +
        "/PrivacyPolicy/DeniedWindow/panel/Decline\nframes 3\nscene\n";
    auto run =
        Game("prefs set PrivacyPolicyApplyWindow.Appear int 1\n" + open +
             "prefs get PrivacyPolicyApplyWindow.Appear\nget PrivacyUI/" + kWin + " GameObject.active\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "scene = Entry\nprefs PrivacyPolicyApplyWindow.Appear = none\nPrivacyUI/" + kWin +
                           " GameObject.active = true\n");
    auto declinedBefore = Game(
        "prefs set PrivacyPolicyApplyWindow.Appear int 1\n"
        "prefs set PrivacyPolicyApplyWindow.Cancel int 1\n" +
        open + "prefs get PrivacyPolicyApplyWindow.Appear\n");
    ASSERT_EQ(declinedBefore.status, 0) << declinedBefore.err;
    EXPECT_EQ(declinedBefore.out, "scene = Splash\nprefs PrivacyPolicyApplyWindow.Appear = none\n");
}

// The box opens on with nothing stored and requests carry "npa" = "0"; unticking stores "1",
// locks the box until network A's fresh request has loaded, and that request carries "npa" = "1".
// The stored choice shows in the policy view later.
TEST(ConsentRun, NpaFollowsTheCheckBox) {
    const std::string box = kWin + "/panel/AdsToggle";
    auto run = Game(
        "scene Entry\nget " + box + " Toggle.isOn\nads A\nclick " + box + "\nget " + box +
        " Toggle.interactable\nprefs get PersonolizedAdsCheck.NonPersonKey\nads A\nwait 3\nget " + box +
        " Toggle.interactable\nclick " + box +
        "\nprefs get PersonolizedAdsCheck.NonPersonKey\nwait 3\nclick " + box + "\nwait 3\nclick " + kWin +
        "/panel/PolicyToggle\nclick " + kWin +
        "/panel/Apply\nscene StartScreen\nclick MenuUI/FrontUI/StartScreen/btnOptions\nwait 1\nclick " +
        kOptions + "/panel/rows/Privacy\nget " + kOptions + "/PrivacyPolicy/panel/AdsToggle Toggle.isOn\n");
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string l[7];
    for (auto& s : l) std::getline(lines, s);
    EXPECT_EQ(l[0], box + " Toggle.isOn = true");
    EXPECT_NE(l[1].find("npa=0"), std::string::npos) << l[1];
    EXPECT_EQ(l[2], box + " Toggle.interactable = false");
    EXPECT_EQ(l[3], "prefs PersonolizedAdsCheck.NonPersonKey = 1");
    EXPECT_NE(l[4].find("npa=1"), std::string::npos) << l[4];
    EXPECT_EQ(l[5], box + " Toggle.interactable = true");
    EXPECT_EQ(l[6], "prefs PersonolizedAdsCheck.NonPersonKey = 0");
    EXPECT_NE(run.out.find(kOptions + "/PrivacyPolicy/panel/AdsToggle Toggle.isOn = false"),
              std::string::npos)
        << run.out;
}

// The policy button opens the address of the build settings; one that is not http(s) is refused.
TEST(ConsentRun, ThePolicyButtonOpensOnlyWebAddresses) {
    auto run = Game("scene Entry\nclick " + kWin + "/panel/PolicyButton\nlinks\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("https://", 0), 0u) << run.out;
    const std::string dir = TempDir("settings");
    std::ofstream(dir + "/build_settings.json") << R"({"privacy": {"policyUrl": "file:///etc/passwd"}})";
    auto bad = Game("scene Entry\nclick " + kWin + "/panel/PolicyButton\nlinks\nlog\n", "--data " + dir);
    ASSERT_EQ(bad.status, 0) << bad.err;
    // `links` prints nothing; the log names the refused address.
    EXPECT_EQ(bad.out.rfind("ads A:", 0), 0u) << bad.out;
    EXPECT_NE(bad.out.find("OpenURL refused (only http and https are opened): file:///etc/passwd"),
              std::string::npos)
        << bad.out;
}

// The consent texts follow the device language by their own table, apart from the game's texts;
// in a right-to-left language the check boxes move to the reading side of their labels.
TEST(ConsentRun, TextsFollowTheDeviceLanguage) {
    struct Case {
        const char* device;
        const char* title;
        const char* box;
    } cases[] = {
        {"Ukrainian", "Политика конфиденциальности", "(-372, 0)"},
        {"ChineseSimplified", "隐私政策", "(-372, 0)"},
        {"Hebrew", "מדיניות פרטיות", "(372, 0)"},
        {"Arabic", "سياسة الخصوصية", "(372, 0)"},
        {"Icelandic", "Privacy Policy", "(-372, 0)"},
        {"German", "Datenschutzerklärung", "(-372, 0)"},
    };
    for (const Case& c : cases) {
        auto run = Game(std::string("language ") + c.device + "\nscene Entry\nget " + kWin +
                        "/panel/Title Text.text\nget " + kWin +
                        "/panel/PolicyToggle/box RectTransform.anchoredPosition\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, kWin + "/panel/Title Text.text = " + c.title + "\n" + kWin +
                               "/panel/PolicyToggle/box RectTransform.anchoredPosition = " + c.box + "\n")
            << c.device;
    }
}

// The shipped table: 38 languages with all nine keys, Azerbaidjan with six; no empty text; the
// policy line of every language keeps the bold italic link words.
TEST(ConsentTexts, EveryLanguageHasItsKeys) {
    std::ifstream in(std::string(MOWER_SOURCE_DIR) + "/resources/privacy_texts.json");
    std::stringstream buf;
    buf << in.rdbuf();
    JsonValue langs = JsonValue::Parse(buf.str())["languages"];
    ASSERT_TRUE(langs.IsObject());
    EXPECT_EQ(langs.Size(), 38u);
    const std::set<std::string> missingInAz = {"PrivacyPolicy.PersonalAds", "PrivacyPolicy.Denied.Window",
                                               "PrivacyPolicy.Decline"};
    const auto english = langs["English"].MemberNames();
    ASSERT_EQ(english.size(), 9u);
    EXPECT_EQ(langs["English"]["PrivacyPolicy.PolicyText"].AsString(),
              "I have read and accept the <i><b>privacy policy</b></i>");
    for (const std::string& lang : langs.MemberNames()) {
        JsonValue texts = langs[lang];
        for (const std::string& key : english) {
            const bool expected = !(lang == "Azerbaidjan" && missingInAz.count(key));
            EXPECT_EQ(texts.Has(key), expected) << lang << " " << key;
            if (expected) EXPECT_FALSE(texts[key].AsString().empty()) << lang << " " << key;
        }
        EXPECT_NE(texts["PrivacyPolicy.PolicyText"].AsString().find("<i><b>"), std::string::npos) << lang;
    }
}

}  // namespace
}  // namespace mower::test
