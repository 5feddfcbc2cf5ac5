// The program's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mower {

struct Options {
    bool headless = false;
    std::string script;      // --script FILE or "-" for standard input
    std::string dataDir;     // --data DIR; empty = the user's data folder
    int simulate = 0;        // --simulate N
    int first = 0;           // --first K: the simulator starts at match K (0-based), for split runs
    std::uint64_t seed = 1;  // --seed S
    bool hard = false;       // --hard
    std::string screenshot;  // --screenshot FILE
    double after = 1.0;      // --after SECONDS
    std::string scene;       // --scene NAME
    bool fullscreen = false;
    bool autopilot = false;   // --autopilot: the simulator's player drives the match (demos, screenshots)
    bool online = false;      // --online: headless runs make real HTTP requests (local test servers)
    bool frameStats = false;  // --frame-stats: at the end, draw calls and frame time per frame
    bool help = false;
    int width = 0, height = 0;  // --size WxH: the window's size (0 = the default portrait window)
    int map = -1;               // --map N: the map variant every match plays (-1 = drawn as usual)
};

// Parses argv; on a bad command line returns nullopt with `error` set.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* UsageText();

}  // namespace mower
