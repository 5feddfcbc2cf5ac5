// The command line: the window size and map options parse or fail with a message, and the help
// text names every option the parser takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace mower {
namespace {

// Checks the option parser from two sides. A table of argument lists goes through ParseOptions,
// and each row states whether it parses and, if so, which size and map come out. A separate test
// walks a list of option names and checks each against both the help text and the parser, so the
// two cannot drift apart for those names.
struct OptionCase {
    std::vector<std::string> args;
    bool ok;
    // Read only when `ok` is true. Without options the parser leaves the size at 0 by 0 and the
    // map at -1.
    int width, height, map;
};

class OptionCases : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionCases, ParseOrSayWhy) {
    std::string error;
    auto o = ParseOptions(GetParam().args, error);
    // A mismatch must end the test here, since the code below reads through `o`.
    ASSERT_EQ(o.has_value(), GetParam().ok) << error;
    if (!o) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(o->width, GetParam().width);
    EXPECT_EQ(o->height, GetParam().height);
    EXPECT_EQ(o->map, GetParam().map);
}

// The row with "960X540" shows that a capital X separates the numbers too. "10x10" is well formed
// but still refused as a size.
INSTANTIATE_TEST_SUITE_P(Cases, OptionCases,
                         ::testing::Values(OptionCase{{"--size", "1080x1920"}, true, 1080, 1920, -1},
                                           OptionCase{{"--size", "960X540", "--map", "3"}, true, 960, 540, 3},
                                           OptionCase{{}, true, 0, 0, -1},
                                           OptionCase{{"--size", "1080"}, false, 0, 0, -1},
                                           OptionCase{{"--size", "1080x"}, false, 0, 0, -1},
                                           OptionCase{{"--size", "10x10"}, false, 0, 0, -1},
                                           OptionCase{{"--size", "1080x1920x3"}, false, 0, 0, -1},
                                           OptionCase{{"--map", "-1"}, false, 0, 0, -1},
                                           OptionCase{{"--map", "x"}, false, 0, 0, -1},
                                           OptionCase{{"--map"}, false, 0, 0, -1}));

TEST(Options, HelpNamesEveryOption) {
    const std::string help = UsageText();
    for (const char* o :
         {"--data", "--scene", "--size", "--fullscreen", "--autopilot", "--map", "--seed", "--after",
          "--hard", "--headless", "--script", "--screenshot", "--simulate", "--online", "--help"}) {
        EXPECT_NE(help.find(o), std::string::npos) << o;
        // And the parser knows each one (a value-taking option then only misses its value).
        std::string error;
        // The returned options do not matter, only the message: "--size" alone may fail for lack
        // of a value, but not as an unknown option.
        ParseOptions({o}, error);
        EXPECT_EQ(error.find("unknown option"), std::string::npos) << o << ": " << error;
    }
}

}  // namespace
}  // namespace mower
