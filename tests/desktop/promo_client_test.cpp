// The cross-promotion client against the local promotion server (a child process on a free
// loopback port) through the real libcurl client: a good offer fills the record and brings the
// picture; each bad answer the server can give leaves no picture and one clear log line; a
// Russian device asks for the Russian offer; the start-screen icon shows itself only once the
// picture is there, and its panel's download button reports the click and opens the store page.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/engine_fixture.h"
#include "desktop/promo_server_process.h"
#include "engine/backends/curl/curl_http.h"
#include "platform/app.h"
#include "platform/http.h"
#include "platform/pictures.h"
#include "platform/ui.h"
#include "services/BuildSettings.h"
#include "services/ZentrixAdsIcon.h"
#include "services/ZentrixAdsSchedulerIcon.h"
#include "services/ZentrixRoutineHost.h"

namespace mower::test {
namespace {

// Runs the promotion client inside the test process against a child server, with frames pumped by
// hand. The fixture copies the promotion templates out of the source tree, writes a small host
// scene and installs a headless device; Load then installs the HTTP client, sets the server
// address, loads the scene and starts the offer request, and Settle runs frames until no request
// is pending. The record, the loaded flag, the HTTP client, the settings and the device are
// process-wide, so SetUp and TearDown put them back between tests.
std::string ReadSource(const std::string& rel) {
    std::ifstream in(std::string(MOWER_SOURCE_DIR) + "/" + rel);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PromoClient : public EngineTest {
protected:
    // The raw pointer is taken before the move, because the tests set the language and read the
    // opened addresses through it afterwards. The host object carries the component that LoadAd
    // needs, and StartScreen is where the icon is expected to end up.
    void SetUp() override {
        EngineTest::SetUp();
        for (const char* t : {"ZentrixAdsIcon", "ZentrixAdsIconIntersitial", "ZentrixAdsCanvas"})
            WriteResource(std::string("ZentrixAdsPrefabs/") + t + ".json",
                          ReadSource(std::string("resources/ZentrixAdsPrefabs/") + t + ".json"));
        WriteScene("Host", R"({"roots": [{"name": "Host", "components": [{"type": "ZentrixRoutineHost"}]},
            {"name": "FrontUI", "components": [{"type": "Canvas"}], "children": [{"name": "StartScreen",
              "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]}]}]}]})");
        auto device = std::make_unique<HeadlessDevice>();
        device_ = device.get();
        Application::Install(std::move(device));
        // Both are static and outlive a test: a flag left true by a good offer would break the
        // bad-answer tests, which expect false.
        ZentrixAdIcon::Clear();
        ZentrixAdsIcon::IsLoaded = false;
    }
    // Installing a fresh device replaces the one device_ points to, so nothing may use device_
    // from here on.
    void TearDown() override {
        Http::Install(nullptr);
        BuildSettings::Clear();
        ZentrixAdIcon::Clear();
        Application::Install(std::make_unique<HeadlessDevice>());
        EngineTest::TearDown();
    }
    // Loads the offer from `base` and runs frames until every request has finished.
    void Load(const std::string& base, HttpLimits limits = {}) {
        // A new client is installed on each call, so a test's own limits apply to its requests.
        // The scene has to be loaded before LoadAd, which is handed a component found in it.
        Http::Install(MakeCurlHttp(limits));
        BuildSettings::Set("crossPromotion.baseUrl", base);
        LoadNow("Host");
        ZentrixAdsIcon::LoadAd("dev-7", FindByPath("Host")->GetComponent<ZentrixRoutineHost>());
        Settle();
    }
    // The frame runs before the first look at Pending, so a request started just before the call
    // gets at least one turn. The 2 ms sleep gives the server real time to answer. After 10 s the
    // loop gives up without failing; the caller's own checks then show what is missing.
    static void Settle() {
        auto start = std::chrono::steady_clock::now();
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Frame();
        } while (Http::Get().Pending() > 0 &&
                 std::chrono::steady_clock::now() - start < std::chrono::seconds(10));
        // Two more frames let code that waits for a finished request act on its result before the
        // test looks.
        Frame(2);
    }
    HeadlessDevice* device_ = nullptr;
};

TEST_F(PromoClient, AGoodOfferBringsItsPicture) {
    PromoServer server;
    ASSERT_FALSE(server.address().empty());
    Load(server.address());
    EXPECT_TRUE(ZentrixAdsIcon::IsLoaded);
    EXPECT_EQ(ZentrixAdIcon::Key(), "dev-7");
    EXPECT_EQ(ZentrixAdIcon::Name(), "Tractor Rush");
    EXPECT_EQ(ZentrixAdIcon::GameURL(), "https://example.com/apps/tractor-rush");
    // The record holds a picture's name, not its pixels; the name has to lead to a decoded picture
    // in the runtime store.
    const Picture* picture = RuntimePictures::Find(ZentrixAdIcon::sprite());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 128);
}

TEST_F(PromoClient, ARussianDeviceAsksForTheRussianOffer) {
    PromoServer server;
    // The language has to be set before Load, since the offer is requested there.
    device_->language = "Russian";
    Load(server.address());
    EXPECT_EQ(ZentrixAdIcon::Name(), "Тракторные гонки");
}

// One server mode and the words its failure must log. The mode also becomes the test's name
// suffix, so it may hold nothing but letters, digits and underscores.
struct BadAnswer {
    const char* mode;
    const char* logged;  // part of the one error line
};

class PromoBadAnswers : public PromoClient, public ::testing::WithParamInterface<BadAnswer> {};

TEST_P(PromoBadAnswers, LeaveNoPictureAndOneClearLine) {
    // For the slow mode the numbers matter: the client gives up after 300 ms, well before an
    // answer held back for 1500 ms, and both lie far below the 10 s limit in Settle.
    PromoServer server(GetParam().mode, 1500);
    HttpLimits limits;
    limits.totalTimeoutMs = 300;
    Load(server.address(), limits);
    EXPECT_FALSE(ZentrixAdsIcon::IsLoaded);
    EXPECT_TRUE(ZentrixAdIcon::sprite().empty());
    int errors = 0;
    std::string all;
    for (const LogLine& l : Log::TakeCaptured()) {
        // Searching backwards from position 0 can match nowhere but at the start, so this adds 1
        // for a line that begins with the client's prefix and 0 otherwise.
        errors += l.text.rfind("cross-promotion: ", 0) == 0;
        all += l.text + "\n";
    }
    // The HTTP layer may add its own line about the address; the client says once what failed.
    EXPECT_EQ(errors, 1) << all;
    EXPECT_NE(all.find(GetParam().logged), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(Server, PromoBadAnswers,
                         ::testing::Values(BadAnswer{"error", "status 500"},
                                           BadAnswer{"notjson", "not usable"},
                                           BadAnswer{"badmembers", "names no picture"},
                                           BadAnswer{"missingimage", "names no picture"},
                                           BadAnswer{"brokenpicture", "not an image"},
                                           BadAnswer{"hugepicture", "too large"},
                                           BadAnswer{"badredirect", "offer request failed"},
                                           BadAnswer{"slow", "offer request failed"}),
                         [](const auto& info) { return std::string(info.param.mode); });

// Taking the captured log after the first load also empties it, so the second check cannot be met
// by a line from the first.
TEST_F(PromoClient, NoServerAndNoAddressAreOneLineEach) {
    Load("http://127.0.0.1:9/");
    EXPECT_FALSE(ZentrixAdsIcon::IsLoaded);
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "icon offer request failed"));
    Load("file:///tmp/");
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "no http(s) server address"));
}

TEST_F(PromoClient, TheIconShowsOnlyWithItsPictureAndItsPanelLeadsToTheStore) {
    PromoServer server;
    Load(server.address());
    ASSERT_TRUE(ZentrixAdsIcon::IsLoaded);
    // The icon is created without a parent; one frame later it must have moved itself under
    // StartScreen.
    GameObject* icon = Instantiate(Resources::LoadTemplate("ZentrixAdsPrefabs/ZentrixAdsIcon"));
    ASSERT_NE(icon, nullptr);
    Frame();
    EXPECT_EQ(icon->parent()->name(), "StartScreen");
    Frame(40);  // the icon polls for its picture every half second
    EXPECT_TRUE(icon->GetComponent<Button>()->interactable);
    // This is the shown position; an icon without a picture stays at (500, -500), as the last icon
    // test checks.
    EXPECT_EQ(icon->GetComponent<RectTransform>()->anchoredPosition(), glm::vec2(50, -375));
    EXPECT_TRUE(icon->Find("Text")->activeSelf());

    auto* scheduler = icon->GetComponent<ZentrixAdsSchedulerIcon>();
    GameObject* panel = scheduler->intersitialObj.Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf());
    scheduler->onCallIntersitial();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(panel->Find("Panel/BodyPanel/Header/headerText")->GetComponent<Text>()->text, "Tractor Rush");
    EXPECT_EQ(panel->Find("Panel/BodyPanel/Image")->GetComponent<Image>()->sprite, ZentrixAdIcon::sprite());
    // Invoke runs the button's listeners directly, with no pointer or hit test. Settle then lets
    // the click report reach the server before the test asks for the list of clicks.
    panel->Find("Panel/BodyPanel/GoBtn")->GetComponent<Button>()->onClick.Invoke();
    Settle();
    EXPECT_FALSE(panel->activeSelf());
    ASSERT_EQ(device_->openedURLs.size(), 1u);
    EXPECT_EQ(device_->openedURLs[0], "https://example.com/apps/tractor-rush");

    // The server saw the click with the loaded key.
    bool done = false;
    std::string clicks;
    // The callback writes to locals by reference, so they must live until the request ends; the
    // Settle below sees to that. The done flag tells a missing callback from an empty body.
    Http::Get().GetText(server.address() + "_clicks", [&](const HttpResult& r) {
        clicks = r.body;
        done = true;
    });
    Settle();
    EXPECT_TRUE(done);
    // The whole body is compared, so a click reported twice would fail too.
    EXPECT_EQ(clicks, "startscreen dev-7\n");

    // Opened again to try the other way out: closing hides the panel and leaves the count of
    // opened pages at 1.
    scheduler->onCallIntersitial();
    panel->Find("Panel/BodyPanel/Header/closeBtn")->GetComponent<Button>()->onClick.Invoke();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(device_->openedURLs.size(), 1u);
}

TEST_F(PromoClient, WithoutAPictureTheIconStaysHidden) {
    PromoServer server("brokenpicture");
    Load(server.address());
    GameObject* icon = Instantiate(Resources::LoadTemplate("ZentrixAdsPrefabs/ZentrixAdsIcon"));
    // Three times the 40 frames after which an icon with a picture has appeared.
    Frame(120);
    EXPECT_FALSE(icon->GetComponent<Button>()->interactable);
    EXPECT_EQ(icon->GetComponent<RectTransform>()->anchoredPosition(), glm::vec2(500, -500));
}

// The browser build reads the server from a page on another loopback port; a page of any other
// site gets no permission to read the offers.
TEST(PromoServerOrigins, OnlyPagesOnThisMachineMayReadTheAnswers) {
    PromoServer server;
    ASSERT_FALSE(server.address().empty());
    // The address ends in a slash, which the client's scheme-host-port form does not take. The
    // check above matters here: on an empty address, size() - 1 would wrap round.
    httplib::Client client(server.address().substr(0, server.address().size() - 1));
    const struct {
        const char* origin;
        bool allowed;
    } cases[] = {{"http://127.0.0.1:8000", true},
                 {"http://localhost:41234", true},
                 {"http://[::1]:9", true},
                 {"http://127.0.0.1", true},
                 {"http://127.0.0.1.evil.example", false},
                 {"http://localhost:80x", false},
                 {"https://example.com", false},
                 {"null", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        for (const char* path : {"/api/startscreen/any/eng/", "/pictures/missing.png"}) {
            auto res = client.Get(path, {{"Origin", c.origin}});
            ASSERT_TRUE(res);
            // An allowed origin is echoed back exactly, not answered with a wildcard. A missing
            // header reads as an empty string, which is what a refused origin must give.
            EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "")
                << path;
        }
    }
}

}  // namespace
}  // namespace mower::test
