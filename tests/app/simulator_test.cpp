// `mower --simulate`: whole matches played by the autopilot, run as CI runs the short soak, and
// the ranking rule behind the printed place.
#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_mower.h"
#include "app/simulator.h"

namespace mower::test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(Simulate, TwoMatchesPrintOneLineEachAndASummary) {
    auto first = RunMower("--simulate 2 --seed 7", "", "MOWER_SIM_RSS=1");
    ASSERT_EQ(first.status, 0) << first.err;
    auto lines = Lines(first.out);
    ASSERT_EQ(lines.size(), 3u) << first.out;

    const std::regex match(
        R"(match ([0-9]+): end=(time|eliminated|all-bots) place=([0-9]+) score=([0-9]+) level=([0-9]+) kills=([0-9]+) seconds=([0-9]+\.[0-9]))");
    int wins = 0;
    for (int i = 0; i < 2; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, match)) << lines[i];
        EXPECT_EQ(std::stoi(m[1]), i + 1);
        const int place = std::stoi(m[3]);
        EXPECT_GE(place, 1) << "the player is ranked on the board";
        EXPECT_LE(place, 10);
        wins += place == 1;
        EXPECT_GT(std::stoi(m[4]), 0) << "the autopilot mows: " << lines[i];
        EXPECT_GE(std::stoi(m[5]), 1) << "levels are shown from 1";
        // The end reason agrees with the clock: only the clock's end lasts the whole match.
        const double seconds = std::stod(m[7]);
        if (m[2] == "time") {
            EXPECT_NEAR(seconds, 150.0, 0.15) << lines[i];
        } else {
            EXPECT_LT(seconds, 150.0) << lines[i];
            EXPECT_GT(seconds, 0.0) << lines[i];
        }
    }
    const std::regex summary(
        R"(summary: matches=2 wins=([0-9]+) avg_place=[0-9]+\.[0-9]{2} avg_score=[0-9]+\.[0-9] avg_level=[0-9]+\.[0-9]{2} avg_kills=[0-9]+\.[0-9]{2} avg_seconds=[0-9]+\.[0-9] end_time=[0-2] end_eliminated=[0-2] end_all-bots=[0-2] end_cap=0)");
    std::smatch s;
    ASSERT_TRUE(std::regex_match(lines[2], s, summary)) << lines[2];
    EXPECT_EQ(std::stoi(s[1]), wins);

    // The soak's memory check reads one line per match.
    EXPECT_NE(first.err.find("rss match=1 kb="), std::string::npos) << first.err;
    EXPECT_NE(first.err.find("rss match=2 kb="), std::string::npos) << first.err;
}

// Each of these runs two programs side by side, and CTest runs the tests side by side.
TEST(Simulate, TheSameSeedReplaysTheSameMatches) {
    auto first = std::async(std::launch::async, [] { return RunMower("--simulate 2 --seed 7", ""); });
    auto again = RunMower("--simulate 2 --seed 7", "");
    const RunResult one = first.get();
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(again.status, 0) << again.err;
    ASSERT_EQ(Lines(one.out).size(), 3u) << one.out;
    EXPECT_EQ(again.out, one.out) << "the same seed plays the same matches";
}

TEST(Simulate, AnotherSeedPlaysAnotherMatch) {
    auto seven = std::async(std::launch::async, [] { return RunMower("--simulate 1 --seed 7", ""); });
    auto eight = RunMower("--simulate 1 --seed 8", "");
    const RunResult one = seven.get();
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(eight.status, 0) << eight.err;
    EXPECT_NE(Lines(eight.out).at(0), Lines(one.out).at(0)) << "the seed reaches the match";
}

// The soak splits a run over processes: a run from match 1 numbers its lines from 2 and plays
// match 2's seed (the engine state an earlier match leaves behind, such as reused object slots,
// can steer it apart from the long run's match 2).
TEST(Simulate, ARunFromALaterMatchNumbersItsLinesFromThere) {
    auto second = RunMower("--simulate 1 --first 1 --seed 7", "", "MOWER_SIM_RSS=1");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(Lines(second.out).at(0).rfind("match 2: end=", 0), 0u) << second.out;
    EXPECT_NE(second.err.find("rss match=2 kb="), std::string::npos) << second.err;
}

struct PlaceCase {
    const char* name;
    std::vector<std::pair<std::string, float>> board;  // in the order the mowers joined
    int place;                                         // of "me"
};

class SimulatePlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(SimulatePlace, RanksAsTheResultsScreenDoes) {
    EXPECT_EQ(Simulator::PlaceOf(GetParam().board, "me"), GetParam().place);
}

INSTANTIATE_TEST_SUITE_P(Boards, SimulatePlace,
                         ::testing::Values(PlaceCase{"alone", {{"me", 0}}, 1},
                                           PlaceCase{"highest_first", {{"a", 10}, {"me", 30}, {"b", 20}}, 1},
                                           PlaceCase{"behind_two", {{"me", 5}, {"a", 10}, {"b", 20}}, 3},
                                           // Among equal scores the mower that joined later is ranked first.
                                           PlaceCase{"tie_with_a_later_one", {{"me", 10}, {"a", 10}}, 2},
                                           PlaceCase{"tie_with_an_earlier_one", {{"a", 10}, {"me", 10}}, 1},
                                           PlaceCase{"all_at_zero", {{"me", 0}, {"a", 0}, {"b", 0}}, 3},
                                           PlaceCase{"not_on_the_board", {{"a", 1}, {"b", 2}}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mower::test
