// The program's command line and the scenario runner, run as a player or CI would run them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/run_mower.h"

namespace mower::test {
namespace {

// Runs the real program through RunMower, with a script on standard input or a script path on the
// command line, and judges it by exit status, printed lines and error text. Each run is a new
// process, so values pass from one to the next only through a data folder. Folders made here carry
// the process ID in their names, which keeps test processes running at once apart. Two tables, one
// of bad script lines and one of bad command lines, feed parameterised tests that expect exit
// status 2.
TEST(Runner, PrefsCrossProcessesSharingTheDataFolder) {
    auto dir = std::filesystem::temp_directory_path() / ("mower-data-" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same ID could hold old values and spoil the
    // expected "none".
    std::filesystem::remove_all(dir);
    std::string data = "--headless --data " + ShellQuote(dir.string()) + " --script -";
    // The name is given without quotes yet holds a space, so this also checks that the rest of the
    // line is taken as one value.
    auto first = RunMower(
        data, "prefs set coins int 5\nprefs set name string Sir Mows-a-lot\nprefs set speed float 2.5\n");
    ASSERT_EQ(first.status, 0) << first.err;
    // A new process has nothing in memory from the first, so these values must have come from the
    // data folder. "missing" was never set and reads as none.
    auto second = RunMower(data, "prefs get coins\nprefs get name\nprefs get speed\nprefs get missing\n");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out,
              "prefs coins = 5\nprefs name = Sir Mows-a-lot\nprefs speed = 2.5\nprefs missing = none\n");
    auto third = RunMower(data, "prefs clear\n");
    // Read back in another process, which shows that the clearing reached the folder and not just
    // the memory of the run that did it.
    EXPECT_EQ(RunMower(data, "prefs get coins\n").out, "prefs coins = none\n");
    std::filesystem::remove_all(dir);
}

TEST(Runner, WithoutDataTheStoreIsInMemory) {
    auto run = RunMower("--headless --script -", "prefs set a int 1\nprefs get a\n");
    EXPECT_EQ(run.out, "prefs a = 1\n");
    // The same key in a second run without a data folder: the 1 set by the first run must be gone.
    EXPECT_EQ(RunMower("--headless --script -", "prefs get a\n").out, "prefs a = none\n");
}

TEST(Runner, QuotesAreReadBeforeComments) {
    // The # inside the quotes belongs to the value, while the one after the closing quote starts a
    // comment. The plain value must also lose the space before its comment, as the exact
    // comparison below shows.
    auto run = RunMower("--headless --script -",
                        "prefs set nick string \"a#b\"  # a comment after the value\n"
                        "prefs set tag string plain # not part of it\n"
                        "prefs get nick\nprefs get tag # asks for tag\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "prefs nick = a#b\nprefs tag = plain\n");
}

// One failing script. `name` becomes the test's suffix and must be unique in the table; `message`
// is a part of the expected error text, not the whole of it.
struct BadLine {
    const char* name;
    const char* script;
    const char* message;
};

class RunnerStops : public ::testing::TestWithParam<BadLine> {};

TEST_P(RunnerStops, NamesTheLineAndExitsWithTwo) {
    // The query added after the bad line would print its key, "never", if the run went on, so its
    // absence from the output proves the stop.
    auto run = RunMower("--headless --script -",
                        std::string("# a comment\n\n") + GetParam().script + "\nprefs get never\n");
    EXPECT_EQ(run.status, 2);
    // Two lines of preamble, so the bad line is the last line of the case's own script.
    std::string script = GetParam().script;
    int line = 3 + static_cast<int>(std::count(script.begin(), script.end(), '\n'));
    EXPECT_NE(run.err.find("line " + std::to_string(line) + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("never"), std::string::npos) << "the run stops at the bad line";
}

// Several rows sit just past a limit: 216001 frames against 216000, and 2147483648, one more than
// the largest 32-bit int. When a limit changes, its row here and the accepted edge in the next
// test have to move together.
INSTANTIATE_TEST_SUITE_P(
    Lines, RunnerStops,
    ::testing::Values(
        BadLine{"unknown_command", "mow faster", "unknown command"},
        BadLine{"bad_number", "wait soon", "usage: wait"},
        BadLine{"bad_type", "prefs set k bool 1", "usage: prefs"},
        BadLine{"unknown_scene", "scene Nowhere", "unknown scene"},
        BadLine{"unknown_path", "get No/Such Transform.position", "no object"},
        BadLine{"unknown_field", "get Var.wobble", "no field"},
        BadLine{"unknown_class", "get Nobody.field", "unknown class"},
        BadLine{"bad_steer", "steer left", "usage: steer"},
        BadLine{"steer_not_finite", "steer nan 1", "usage: steer"},
        BadLine{"bad_date", "date tomorrow", "usage: date"},
        BadLine{"unclosed_quote", "prefs set nick string \"a#b", "unclosed quote"},
        // Numbers: finite and within each command's range, or the run stops.
        BadLine{"wait_past_bound", "wait 1e10", "usage: wait SECONDS (0 to 3600)"},
        BadLine{"wait_nan", "wait nan", "usage: wait"}, BadLine{"wait_inf", "wait inf", "usage: wait"},
        BadLine{"wait_huge", "wait 1e300", "usage: wait"}, BadLine{"wait_negative", "wait -1", "usage: wait"},
        BadLine{"frames_past_bound", "frames 216001", "usage: frames N (0 to 216000)"},
        BadLine{"frames_overflow", "frames 99999999999999999999", "usage: frames"},
        BadLine{"frames_fraction", "frames 1.5", "usage: frames"},
        BadLine{"seed_overflow", "seed 99999999999999999999", "usage: seed"},
        BadLine{"prefs_int_overflow", "prefs set k int 2147483648", "not an int"},
        BadLine{"prefs_float_huge", "prefs set k float 1e300", "not a finite float"},
        BadLine{"prefs_float_nan", "prefs set k float nan", "not a finite float"},
        // Dates: a real day of the calendar and nothing after the seconds.
        BadLine{"date_feb_30", "date 2024-02-30 10:00:00", "usage: date"},
        BadLine{"date_feb_29_common_year", "date 2023-02-29 10:00:00", "usage: date"},
        BadLine{"date_trailing_junk", "date 2024-02-10 10:00:00junk", "usage: date"},
        BadLine{"date_hour_24", "date 2024-02-10 24:00:00", "usage: date"},
        BadLine{"date_month_13", "date 2024-13-01 10:00:00", "usage: date"},
        BadLine{"date_before_epoch", "date 1969-12-31 23:59:59", "usage: date"},
        // Past what the clock can hold (found by the fuzzer: the conversion overflowed).
        BadLine{"date_past_clock", "date 4048-02-10 10:00:00", "usage: date"},
        // Names past what the filesystem takes are unknown, not an abort.
        BadLine{"scene_name_too_long",
                "scene "
                "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                "unknown scene"}),
    [](const auto& info) { return std::string(info.param.name); });

// The edges of what is accepted still run: a leap day, the last second of a day, the bounds.
TEST(Runner, NumbersAndDatesAtTheirBoundsAreAccepted) {
    // The year 2000 is a leap year because it divides by 400. The waits and frame counts of 0 are
    // the lowest allowed, and the int is the smallest 32-bit one. Commands that only set something
    // print nothing, so just the two queries appear.
    auto run =
        RunMower("--headless --script -",
                 "date 2024-02-29 23:59:59\ndate 2000-02-29 00:00:00\nwait 0\nframes 0\nsteer 1e6 -1e6\n"
                 "prefs set k int -2147483648\nprefs get k\nprefs set f float -3.4028234e38\nprefs get f\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // The float is written as -3.4028234e38, which rounds to the lowest finite float; that value
    // prints with a final 5.
    EXPECT_EQ(run.out, "prefs k = -2147483648\nprefs f = -3.4028235e+38\n");
}

// A script that cannot be read is exit status 2 with the reason, never a silent empty run.
TEST(Runner, AScriptThatCannotBeReadStopsWithTheReason) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("mower-script-dir-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        std::string path;
        const char* reason;
    };
    // Two ways for a script to be unreadable: a path that exists but is a directory, and a path
    // inside it that does not exist.
    for (const Case& c :
         {Case{dir.string(), "it is a directory"}, Case{(dir / "missing").string(), "No such file"}}) {
        SCOPED_TRACE(c.path);
        // The path is quoted for the shell only. The program receives it bare, so the error text
        // is compared with the unquoted path.
        auto run = RunMower("--headless --script " + ShellQuote(c.path), "");
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("cannot read script " + c.path + ": " + c.reason), std::string::npos)
            << run.err;
    }
    std::filesystem::remove_all(dir);
}

// A profile that cannot be written (its folder cannot even be made): the game runs on, and the
// player is told once, on the message bar, however many changes fail after that.
TEST(Runner, AStoreThatCannotBeWrittenTellsThePlayerOnce) {
    const auto blocker =
        std::filesystem::temp_directory_path() / ("mower-blocker-" + std::to_string(::getpid()));
    // An ordinary file stands where a folder would be needed, so "data" below it cannot be
    // created, whatever rights the user running the tests has.
    std::ofstream(blocker) << "x";
    // The first change fails and raises the message within 30 frames. The wait of 4 seconds lets
    // it disappear, so if the second failed change raised it again, the later query would show
    // true.
    auto run = RunMower(
        "--headless --data " + ShellQuote((blocker / "data").string()) + " --script -",
        "scene StartScreen\nprefs set coins int 5\nframes 30\nget MessageUI/Snackbox Snackbox.isShowing\n"
        "get MessageUI/Snackbox/Text Text.text\nwait 4\nprefs set coins int 6\nframes 30\n"
        "get MessageUI/Snackbox Snackbox.isShowing\nprefs get coins\nlog\n");
    std::filesystem::remove(blocker);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("MessageUI/Snackbox Snackbox.isShowing = true\n"
                           "MessageUI/Snackbox/Text Text.text = Progress cannot be saved right now."),
              std::string::npos)
        << run.out;
    // The bar stays hidden after the second change, and the new value 6 can still be read during
    // the run although it could not be stored.
    EXPECT_NE(run.out.find("MessageUI/Snackbox Snackbox.isShowing = false\nprefs coins = 6\n"),
              std::string::npos)
        << run.out;
    std::size_t told = 0;
    // The search is case-sensitive, so it counts the log line with a small "progress" and not the
    // bar's text, which begins with a capital. Moving `at` on by one keeps the same match from
    // being found twice.
    for (std::size_t at = 0; (at = run.out.find("progress cannot be saved", at)) != std::string::npos; ++at)
        ++told;
    EXPECT_EQ(told, 1u) << run.out;
}

// A resources folder of the test's own, so the game's scenes can change freely.
std::string ProbeResources() {
    auto dir = std::filesystem::temp_directory_path() / ("mower-res-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes/build.json") << R"(["Probe"])";
    std::ofstream(dir / "scenes/Probe.json")
        << R"({"roots": [{"name": "Main Camera", "tag": "MainCamera", "position": [0, 10, -10]}]})";
    // This is a shell assignment. RunMower puts it in front of the program's name, so it holds for
    // that one run and does not change the test's own environment.
    return "MOWER_RESOURCES=" + ShellQuote(dir.string());
}

// Hostile resources: a symlink loop, a tree 20,000 objects deep, a template that copies itself.
// Each is a log line naming the problem; the run goes on and nothing aborts.
TEST(Runner, HostileResourcesAreLogLinesNotCrashes) {
    namespace fs = std::filesystem;
    auto dir = fs::temp_directory_path() / ("mower-hostile-" + std::to_string(::getpid()));
    // Leftovers have to go first, because create_symlink below throws if the link already exists.
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes/build.json") << R"(["Deep"])";
    std::string deep;
    // Each round opens one object and its list of children, and the second loop closes as many.
    // The text is therefore well-formed JSON, and depth is the only thing wrong with it.
    for (int i = 0; i < 20000; ++i) deep += R"({"name": "n", "children": [)";
    deep += "{}";
    for (int i = 0; i < 20000; ++i) deep += "]}";
    std::ofstream(dir / "scenes/Deep.json") << R"({"roots": [)" << deep << "]}";
    // The scene holds one object, "top", whose child copies the template of the same name. That
    // template, written next, has itself as a child, so copying would never end without a limit.
    std::ofstream(dir / "scenes/Mirror.json")
        << R"({"roots": [{"name": "top", "children": [{"template": "Mirror"}]}]})";
    std::ofstream(dir / "Mirror.json") << R"({"name": "m", "children": [{"template": "Mirror"}]})";
    // The link points to its own path, so following it never reaches a file.
    fs::create_symlink(dir / "scenes/Loop.json", dir / "scenes/Loop.json");
    // Values of the wrong type or past their field's range (the fuzzer's finds: a name that is a
    // list threw out of the loader, a float of 1e300 was converted unchecked).
    std::ofstream(dir / "scenes/Odd.json") << R"({"roots": [{"name": [45, 0, 0], "tag": 3, "components": [
        {"type": 5}, {"type": "Camera", "fieldOfView": 1e300, "enabled": "yes"}], "scale": [1e300, -1e300, 1]},
        {"name": "plain", "position": [1e39, 0, 0]}]})";
    const std::string env = "MOWER_RESOURCES=" + ShellQuote(dir.string());

    auto deepRun = RunMower("--headless --script -", "scene Deep\nlog\nscene\n", env);
    // Here the nesting is in the file itself, so parsing fails, the scene command fails with it
    // and the run ends with status 2.
    EXPECT_EQ(deepRun.status, 2) << "a scene nested past the limit does not parse: " << deepRun.err;
    EXPECT_NE(deepRun.err.find("nested deeper than 256"), std::string::npos) << deepRun.err;

    auto mirror = RunMower("--headless --script -", "scene Mirror\nlog\nget top GameObject.name\n", env);
    // Unlike the deep file, this scene parses. The copying is cut off at 256 levels with a log
    // line, the run goes on, and "top" can still be queried.
    EXPECT_EQ(mirror.status, 0) << mirror.err;
    EXPECT_NE(mirror.out.find("objects nested deeper than 256 levels"), std::string::npos) << mirror.out;
    EXPECT_NE(mirror.out.find("top GameObject.name = top"), std::string::npos) << mirror.out;

    auto odd = RunMower("--headless --script -",
                        "scene Odd\nget GameObject Camera.fieldOfView\nget plain Transform.position\n", env);
    EXPECT_EQ(odd.status, 0) << odd.err;
    // The list given as a name is ignored and the object answers to "GameObject". Both 1e300 and
    // 1e39 lie beyond the float range and come out as the largest finite float, about 3.4e38.
    EXPECT_EQ(
        odd.out,
        "GameObject Camera.fieldOfView = 3.4028235e+38\nplain Transform.position = (3.4028235e+38, 0, 0)\n");

    auto loop = RunMower("--headless --script -", "scene Loop\n", env);
    EXPECT_EQ(loop.status, 2);
    // A scene file that cannot be opened is reported like one that does not exist.
    EXPECT_NE(loop.err.find("unknown scene"), std::string::npos) << loop.err;
    fs::remove_all(dir);
}

TEST(Runner, QueriesPrintOneLineEach) {
    // The object's name holds a space, so it is quoted in the script. The whole output is
    // compared, which also shows that loading a scene and waiting print nothing.
    auto run = RunMower(
        "--headless --script -",
        "scene Probe\nscene\nget \"Main Camera\" GameObject.tag\nget \"Main Camera\" Transform.position\n"
        "count MainCamera\nfind MainCamera\nwait 0.5\n",
        ProbeResources());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "scene = Probe\nMain Camera GameObject.tag = MainCamera\nMain Camera Transform.position = (0, "
              "10, -10)\n"
              "count MainCamera = 1\nMain Camera\n");
}

struct BadArgs {
    const char* args;
};
class CommandLine : public ::testing::TestWithParam<BadArgs> {};

TEST_P(CommandLine, BadCommandLineExitsWithTwo) {
    // The script is empty, so the exit status and the usage text can come only from the arguments.
    auto run = RunMower(GetParam().args, "");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage:"), std::string::npos) << run.err;
}

// "--headless" and "--script x" are each refused on their own, although the tests above use the
// two together. The other rows are an unknown option, a missing value, a word where a number
// belongs and a negative time.
INSTANTIATE_TEST_SUITE_P(Args, CommandLine,
                         ::testing::Values(BadArgs{"--bogus"}, BadArgs{"--headless"}, BadArgs{"--script x"},
                                           BadArgs{"--headless --script"}, BadArgs{"--simulate many"},
                                           BadArgs{"--after -3 --screenshot x.png"}));

}  // namespace
}  // namespace mower::test
