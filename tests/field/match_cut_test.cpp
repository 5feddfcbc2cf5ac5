// The player's mower cutting the real match field, run as a player would through the scenario
// runner: no cut counts during the start countdown, driving over grass scores, standing still on
// mown ground does not.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/run_mower.h"

namespace mower::test {
namespace {

// The value of the line "CLASS.FIELD = VALUE" the n-th time it was printed (0-based).
std::string Value(const std::string& out, const std::string& key, int n) {
    std::istringstream lines(out);
    std::string line;
    const std::string head = key + " = ";
    while (std::getline(lines, line))
        if (line.rfind(head, 0) == 0 && n-- == 0) return line.substr(head.size());
    return "missing";
}

TEST(MatchCut, DrivingOverGrassScoresOnlyWhileTheMatchRuns) {
    const RunResult run = RunMower("--headless --script -", R"(seed 3
prefs set tutorial int 1
scene GameScreen
touch down
steer 1 0
wait 1
get GameMain.gameOverDO
get PlayerControl._score
steer 0 0
wait 8
get GameMain.gameOverDO
steer 0 1
wait 2
get PlayerControl._score
steer 0 0
wait 0.5
get PlayerControl._score
wait 1.5
get PlayerControl._score
)");
    ASSERT_EQ(run.status, 0) << run.err;
    // During the countdown the regions refuse the cuts.
    ASSERT_EQ(Value(run.out, "GameMain.gameOverDO", 0), "true");
    EXPECT_EQ(Value(run.out, "PlayerControl._score", 0), "0");
    ASSERT_EQ(Value(run.out, "GameMain.gameOverDO", 1), "false") << "the countdown took longer than 9 s";
    const int driven = std::stoi(Value(run.out, "PlayerControl._score", 1));
    EXPECT_GT(driven, 10);
    // Standing still re-cuts the same cells: nothing is lowered, nothing scores.
    const std::string still = Value(run.out, "PlayerControl._score", 2);
    EXPECT_EQ(Value(run.out, "PlayerControl._score", 3), still);
}

}  // namespace
}  // namespace mower::test
