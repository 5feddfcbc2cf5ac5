// The program's command line and the scenario runner, run as a player or CI would run them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/run_mower.h"

namespace mower::test {
namespace {

TEST(Runner, PrefsCrossProcessesSharingTheDataFolder) {
    auto dir = std::filesystem::temp_directory_path() / ("mower-data-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::string data = "--headless --data " + ShellQuote(dir.string()) + " --script -";
    auto first = RunMower(data, "prefs set coins int 5\nprefs set name string Sir Mows-a-lot\nprefs set speed float 2.5\n");
    ASSERT_EQ(first.status, 0) << first.err;
    auto second = RunMower(data, "prefs get coins\nprefs get name\nprefs get speed\nprefs get missing\n");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "prefs coins = 5\nprefs name = Sir Mows-a-lot\nprefs speed = 2.5\nprefs missing = none\n");
    auto third = RunMower(data, "prefs clear\n");
    EXPECT_EQ(RunMower(data, "prefs get coins\n").out, "prefs coins = none\n");
    std::filesystem::remove_all(dir);
}

TEST(Runner, WithoutDataTheStoreIsInMemory) {
    auto run = RunMower("--headless --script -", "prefs set a int 1\nprefs get a\n");
    EXPECT_EQ(run.out, "prefs a = 1\n");
    EXPECT_EQ(RunMower("--headless --script -", "prefs get a\n").out, "prefs a = none\n");
}

TEST(Runner, QuotesAreReadBeforeComments) {
    auto run = RunMower("--headless --script -",
                        "prefs set nick string \"a#b\"  # a comment after the value\n"
                        "prefs set tag string plain # not part of it\n"
                        "prefs get nick\nprefs get tag # asks for tag\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "prefs nick = a#b\nprefs tag = plain\n");
}

struct BadLine {
    const char* name;
    const char* script;
    const char* message;
};

class RunnerStops : public ::testing::TestWithParam<BadLine> {};

TEST_P(RunnerStops, NamesTheLineAndExitsWithTwo) {
    auto run = RunMower("--headless --script -", std::string("# a comment\n\n") + GetParam().script + "\nprefs get never\n");
    EXPECT_EQ(run.status, 2);
    // Two lines of preamble, so the bad line is the last line of the case's own script.
    std::string script = GetParam().script;
    int line = 3 + static_cast<int>(std::count(script.begin(), script.end(), '\n'));
    EXPECT_NE(run.err.find("line " + std::to_string(line) + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("never"), std::string::npos) << "the run stops at the bad line";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RunnerStops,
    ::testing::Values(BadLine{"unknown_command", "mow faster", "unknown command"},
                      BadLine{"bad_number", "wait soon", "usage: wait"},
                      BadLine{"bad_type", "prefs set k bool 1", "usage: prefs"},
                      BadLine{"unknown_scene", "scene Nowhere", "unknown scene"},
                      BadLine{"unknown_path", "get No/Such Transform.position", "no object"},
                      BadLine{"unknown_field", "get Var.wobble", "no field"},
                      BadLine{"unknown_class", "get Nobody.field", "unknown class"},
                      BadLine{"bad_steer", "steer left", "usage: steer"},
                      BadLine{"bad_date", "date tomorrow", "usage: date"},
                      BadLine{"unclosed_quote", "prefs set nick string \"a#b", "unclosed quote"}),
    [](const auto& info) { return std::string(info.param.name); });

// A resources folder of the test's own, so the game's scenes can change freely.
std::string ProbeResources() {
    auto dir = std::filesystem::temp_directory_path() / ("mower-res-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes/build.json") << R"(["Probe"])";
    std::ofstream(dir / "scenes/Probe.json")
        << R"({"roots": [{"name": "Main Camera", "tag": "MainCamera", "position": [0, 10, -10]}]})";
    return "MOWER_RESOURCES=" + ShellQuote(dir.string());
}

TEST(Runner, QueriesPrintOneLineEach) {
    auto run = RunMower("--headless --script -",
                        "scene Probe\nscene\nget \"Main Camera\" GameObject.tag\nget \"Main Camera\" Transform.position\n"
                        "count MainCamera\nfind MainCamera\nwait 0.5\n",
                        ProbeResources());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "scene = Probe\nMain Camera GameObject.tag = MainCamera\nMain Camera Transform.position = (0, 10, -10)\n"
              "count MainCamera = 1\nMain Camera\n");
}

struct BadArgs {
    const char* args;
};
class CommandLine : public ::testing::TestWithParam<BadArgs> {};

TEST_P(CommandLine, BadCommandLineExitsWithTwo) {
    auto run = RunMower(GetParam().args, "");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage:"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Args, CommandLine,
                         ::testing::Values(BadArgs{"--bogus"}, BadArgs{"--headless"}, BadArgs{"--script x"},
                                           BadArgs{"--headless --script"}, BadArgs{"--simulate many"},
                                           BadArgs{"--after -3 --screenshot x.png"}));

}  // namespace
}  // namespace mower::test
