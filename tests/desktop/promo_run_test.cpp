// The promotion icon on the real start screen, with the real program against the local promotion
// server: it appears for a good offer and stays hidden for every bad answer; its panel's download
// button reports the click with the loaded key and opens the offer's store page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/run_mower.h"
#include "desktop/promo_server_process.h"

namespace mower::test {
namespace {

namespace fs = std::filesystem;

// Starts the whole program headless with a script on its standard input and compares everything it
// prints. DataFor writes a settings file that names the local server, Menu gives the commands that
// bring up the start screen and print the icon's state, and each test appends its own clicks and
// queries. Since the full output is compared, any additional printed line fails the test. The
// server object has to outlive the run.
constexpr const char* kIcon = "MenuUI/FrontUI/StartScreen/ZentrixAdsIcon";

// A data folder whose build settings point the game at `server`.
std::string DataFor(const PromoServer& server, const std::string& name) {
    // The process id and the name keep folders of parallel test programs and of different cases
    // apart; a leftover folder is removed first, so no old state leaks in.
    fs::path dir = fs::temp_directory_path() / ("mower-promo-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program starts.
    std::ofstream(dir / "build_settings.json")
        << R"({"crossPromotion": {"baseUrl": ")" << server.address() << "\"}}";
    return dir.string();
}

// The preference is set before the scene loads, so it holds from the first frame. The wait for
// requests comes twice with a second between, so a picture requested after the offer arrived is
// waited for as well. The last command prints the first line of every expected output.
std::string Menu() {
    return "prefs set PrivacyPolicyApplyWindow.Appear int 1\nscene StartScreen\nhttp wait\nwait 1\nhttp "
           "wait\nwait 1\n"
           "get " +
           std::string(kIcon) + " Button.interactable\n";
}

TEST(PromoRun, AGoodOfferShowsTheIconAndADownloadIsReported) {
    PromoServer server;
    ASSERT_FALSE(server.address().empty());
    const std::string data = DataFor(server, "ok");
    auto run = RunMower(
        "--headless --online --data " + ShellQuote(data) + " --script -",
        Menu() + "get " + kIcon + " RectTransform.anchoredPosition\nclick " + kIcon +
            "\nwait 0.2\nclick MenuUI/FrontUI/StartScreen/ZentrixAdsIconIntersitial/Panel/BodyPanel/GoBtn\n"
            "http wait\nlinks\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              std::string(kIcon) + " Button.interactable = true\n" + kIcon +
                  " RectTransform.anchoredPosition = (50, -375)\nhttps://example.com/apps/tractor-rush\n");
    fs::remove_all(data);
}

// The links command prints nothing here, so the output ends with the scene line: the back key
// opened no store page and did not leave the menu.
TEST(PromoRun, TheBackKeyClosesTheOpenOfferAndTheMenuStays) {
    PromoServer server;
    ASSERT_FALSE(server.address().empty());
    const std::string data = DataFor(server, "back");
    const std::string panel = "MenuUI/FrontUI/StartScreen/ZentrixAdsIconIntersitial";
    auto run = RunMower("--headless --online --data " + ShellQuote(data) + " --script -",
                        Menu() + "click " + kIcon + "\nwait 0.2\nget " + panel +
                            " GameObject.activeInHierarchy\nkey back\nwait 0.1\nget " + panel +
                            " GameObject.activeInHierarchy\nscene\nlinks\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(kIcon) + " Button.interactable = true\n" + panel +
                           " GameObject.activeInHierarchy = true\n" + panel +
                           " GameObject.activeInHierarchy = false\nscene = StartScreen\n");
    fs::remove_all(data);
}

TEST(PromoRun, EveryBadAnswerLeavesTheIconHiddenAndTheMenuRunning) {
    // These are the server's bad modes without the slow one, which the client test covers with a
    // short timeout.
    for (const char* mode :
         {"error", "notjson", "badmembers", "missingimage", "brokenpicture", "hugepicture", "badredirect"}) {
        SCOPED_TRACE(mode);
        PromoServer server(mode);
        const std::string data = DataFor(server, mode);
        auto run =
            RunMower("--headless --online --data " + ShellQuote(data) + " --script -", Menu() + "scene\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, std::string(kIcon) + " Button.interactable = false\nscene = StartScreen\n");
        fs::remove_all(data);
    }
}

// Neither a server address nor the online switch is given; the same menu script must still run
// through and find the icon switched off.
TEST(PromoRun, WithNoServerTheMenuShowsNoIcon) {
    auto run = RunMower("--headless --script -", Menu());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(kIcon) + " Button.interactable = false\n");
}

}  // namespace
}  // namespace mower::test
