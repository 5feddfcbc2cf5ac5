// Analytics and attribution: event names built from a kind and parts, the new-player gate of
// analytics B, the local journal (cap, rotation, masked secrets), and the start-up reports of a
// real run as the runner's `events` prints them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/run_mower.h"
#include "platform/log.h"
#include "progression/Var.h"
#include "sdk/AnalyticsA.h"
#include "sdk/AnalyticsB.h"
#include "sdk/Attribution.h"
#include "sdk/EventJournal.h"
#include "services/AnalHelper.h"
#include "services/BuildSettings.h"

namespace mower {
namespace {

using TE = AnalHelper::TypeEvent;

// Checks how analytics calls turn into lines of the event feed and the journal on disk. The name
// table exercises a pure function, while the fixture tests drive services whose state is static
// and so outlives a single test. The fixture therefore resets the journal folder, the feed,
// service B and the new-player flag around each test. Most tests send events and then take the
// feed, which also empties it, so the order of those calls matters. The last test runs the whole
// program instead and compares its printed output with the journal it leaves behind.
struct NameCase {
    TE type;
    const char* second;
    const char* third;
    const char* forth;
    const char* name;
};

class EventNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(EventNames, JoinThePartsUpToTheLastOneGiven) {
    const NameCase& c = GetParam();
    EXPECT_EQ(AnalHelper::EventName(c.type, c.second, c.third, c.forth), c.name);
}

// Empty parts after the last given one are dropped, but an empty part before it keeps its
// separator. With only the last part "x" given, EV_WIN gets three underscores, EV_WIN___x; with
// only the middle part given, EV_OPN gets two.
INSTANTIATE_TEST_SUITE_P(Table, EventNames,
                         ::testing::Values(NameCase{TE::EV_START, "5", "", "", "EV_START_5"},
                                           NameCase{TE::EV_WIN, "4", "2", "", "EV_WIN_4_2"},
                                           NameCase{TE::EV_LOSE, "3", "POINT_120", "", "EV_LOSE_3_POINT_120"},
                                           NameCase{TE::EV_LOSE, "3", "", "", "EV_LOSE_3"},
                                           NameCase{TE::AD_REW, "", "", "", "AD_REW"},
                                           NameCase{TE::AD_REW, "X2", "", "", "AD_REW_X2"},
                                           NameCase{TE::EV_RATE, "1", "4", "", "EV_RATE_1_4"},
                                           NameCase{TE::BTN_CNT, "ID", "14", "", "BTN_CNT_ID_14"},
                                           NameCase{TE::EV_WIN, "", "", "x", "EV_WIN___x"},
                                           NameCase{TE::EV_OPN, "", "SES_2", "", "EV_OPN__SES_2"},
                                           NameCase{TE::EV_TUTCMPLT, "", "", "", "EV_TUTCMPLT"},
                                           NameCase{TE::EV_PUGFT, "a", "b", "c", "EV_PUGFT_a_b_c"}));

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventJournal::SetFolder("");
        EventJournal::ClearFeed();
        AnalyticsB::Shutdown();
        // Cleared again after Shutdown, so that a line recorded by shutting down can't show up in
        // a test's expected feed.
        EventJournal::ClearFeed();
    }
    // The journal is pointed away from the temporary folder before that folder is deleted. Passing
    // an error code keeps a failed delete from throwing out of the teardown.
    void TearDown() override {
        AnalyticsB::Shutdown();
        EventJournal::SetFolder("");
        EventJournal::ClearFeed();
        Var::newPlayer = 0;
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    // Removes leftovers but doesn't create the folder; a test that needs it beforehand must create
    // it. The process id keeps parallel test processes apart, and storing the path in dir_ is what
    // makes TearDown delete it.
    std::filesystem::path TempDir() {
        dir_ = std::filesystem::temp_directory_path() / ("mower-journal-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        return dir_;
    }
    std::filesystem::path dir_;
};

TEST_F(AnalyticsTest, EventsOfAGoToTheFeedAsBareNames) {
    AnalHelper::SendEvent(TE::EV_START, "1");
    AnalHelper::SendSpecialEvent("PLAYER_KILLS", 3);
    EXPECT_EQ(EventJournal::TakeFeed(), (std::vector<std::string>{"A EV_START_1", "A PLAYER_KILLS_3"}));
    EXPECT_TRUE(EventJournal::TakeFeed().empty()) << "each line is printed once";
}

TEST_F(AnalyticsTest, ReportsToBAreForNewPlayersAndOnlyWhenTheServiceIsThere) {
    Var::newPlayer = 1;
    AnalHelper::SendReportB("level_start", "level", 1);
    EXPECT_TRUE(EventJournal::TakeFeed().empty()) << "no instance: skipped";

    AnalyticsB::Init("key-for-tests-0001");
    // Drops whatever Init recorded, so the next check sees only what the veteran's calls produce.
    EventJournal::ClearFeed();
    Var::newPlayer = 0;
    AnalHelper::SendReportB("level_start", "level", 1);
    // The gate covers flushing too: for a veteran, not even a "B flush" line may appear.
    AnalHelper::FlushReportsB();
    EXPECT_TRUE(EventJournal::TakeFeed().empty()) << "a veteran sends analytics A only";

    Var::newPlayer = 1;
    AnalHelper::SendReportB("level_start", "level", 1);
    AnalHelper::SendReportB("level_finish", "result", std::string("win"));
    EXPECT_EQ(AnalyticsB::Instance()->Buffered(), 2u);
    AnalHelper::FlushReportsB();
    EXPECT_EQ(AnalyticsB::Instance()->Buffered(), 0u);
    // Numbers stay bare in the JSON and texts are quoted. The flush line comes after the events it
    // delivers.
    EXPECT_EQ(EventJournal::TakeFeed(),
              (std::vector<std::string>{R"(B level_start {"level":1})", R"(B level_finish {"result":"win"})",
                                        "B flush"}));
}

TEST_F(AnalyticsTest, BKeepsBufferedEventsOnlyUntilFlushOrAFullBuffer) {
    auto dir = TempDir();
    EventJournal::SetFolder(dir.string());
    AnalyticsB::Init("key-for-tests-0001");
    AnalyticsB* b = AnalyticsB::Instance();
    // One event more than the buffer holds: the first kMaxBuffered reach the journal and the last
    // one stays buffered, hence the count of 1 below.
    for (std::size_t i = 0; i < AnalyticsB::kMaxBuffered + 1; ++i) b->LogEvent("tick", {{"n", int(i)}});
    EXPECT_EQ(b->Buffered(), 1u) << "a full buffer is delivered, never dropped";
    std::ifstream in(EventJournal::FilePath());
    int lines = 0;
    // Adds 1 for each line holding the quoted event name, so other records in the journal don't
    // disturb the count.
    for (std::string line; std::getline(in, line);) lines += line.find("\"tick\"") != std::string::npos;
    EXPECT_EQ(lines, int(AnalyticsB::kMaxBuffered));
}

TEST_F(AnalyticsTest, TheJournalRotatesAtItsCapAndNeverHoldsASecret) {
    auto dir = TempDir();
    EventJournal::SetFolder(dir.string());
    // Start succeeds once per run and that state is static, so it is reset here and again at the
    // end for the tests that follow.
    Attribution::ResetForTests();
    const std::string key = "AbCdEfGhIjKlMnOpQrSt42";
    Attribution::SetDevKey(key);
    Attribution::SetAppId("id-that-is-secret-9876");
    ASSERT_TRUE(Attribution::Start(key, "AttributionObject"));
    EXPECT_FALSE(Attribution::Start(key, "AttributionObject")) << "one start per run";
    auto feed = EventJournal::TakeFeed();
    // A single line shows that the refused second start left no record.
    ASSERT_EQ(feed.size(), 1u);
    EXPECT_EQ(feed[0],
              R"(attribution start {"app":"****9876","key":"****St42","receiver":"AttributionObject"})");

    const std::string filler(1000, 'x');
    // Writes at least 400,000 bytes of filler, enough to force a rotation.
    for (int i = 0; i < 400; ++i) EventJournal::Record("A", filler);
    namespace fs = std::filesystem;
    fs::path current = dir / "analytics" / "journal.jsonl", older = dir / "analytics" / "journal.1.jsonl";
    ASSERT_TRUE(fs::exists(older));
    EXPECT_LE(fs::file_size(current), EventJournal::kMaxFileBytes);
    EXPECT_LE(fs::file_size(older), EventJournal::kMaxFileBytes);
    // Rotation must leave just the current file and one older file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "analytics"), fs::directory_iterator()), 2);
    for (const fs::path& p : {current, older}) {
        std::ifstream in(p);
        std::string all((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(all.find(key), std::string::npos);
        EXPECT_EQ(all.find("secret"), std::string::npos);
    }
    Attribution::ResetForTests();
}

TEST_F(AnalyticsTest, AJournalThatCannotBeWrittenLogsOnceAndTheFeedGoesOn) {
    auto dir = TempDir();
    std::filesystem::create_directories(dir);
    // A plain file takes the name of the journal's folder, so the folder can't be created and each
    // write fails.
    std::ofstream(dir / "analytics") << "a file where the folder should be";
    EventJournal::SetFolder(dir.string());
    // Discards earlier log lines, so that only those caused by the two records are counted.
    Log::TakeCaptured();
    EventJournal::Record("A", "one");
    EventJournal::Record("A", "two");
    int lines = 0;
    for (const LogLine& l : Log::TakeCaptured()) lines += l.text.find("event journal") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(EventJournal::TakeFeed().size(), 2u);
    EXPECT_EQ(AnalyticsA::CheckDependencies(), AnalyticsA::DependencyStatus::UnavailableOther)
        << "what crash reporting's start-up check reports";
}

// Eight characters are hidden completely; from nine on, the last four show. The four stars are
// fixed and don't reveal the length.
TEST(MaskSecret, ShowsAtMostTheLastFourOfALongValue) {
    EXPECT_EQ(MaskSecret(""), "(none)");
    EXPECT_EQ(MaskSecret("abcd1234"), "****");
    EXPECT_EQ(MaskSecret("abcdefghi"), "****fghi");
}

// A real start: the entry scene starts attribution from the build settings; `events` prints the
// masked start once, and a data folder gets the same record in its journal.
TEST(AnalyticsRun, TheEntrySceneStartsAttributionWithMaskedSettings) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("mower-events-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "build_settings.json")
        << R"({"attribution": {"devKey": "ReleaseKeyFromTheFile1", "appId": "id0000004321"}})";
    // The second "events" must print nothing because the first drained the feed, and the third
    // must print nothing because entering the scene again doesn't start attribution twice. That
    // leaves one line of output in all.
    auto run = test::RunMower("--headless --data " + test::ShellQuote(dir.string()) + " --script -",
                              "scene Entry\nevents\nevents\nscene Entry\nevents\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "attribution start {\"app\":\"****4321\",\"key\":\"****ile1\",\"receiver\":\"AttributionObject\"}\n");
    std::ifstream in(dir / "analytics" / "journal.jsonl");
    std::string journal((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(journal.find("\"receiver\":\"AttributionObject\""), std::string::npos) << journal;
    EXPECT_EQ(journal.find("ReleaseKeyFromTheFile1"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace mower
