// The mower program: the game in a window, the scenario runner, the simulator, screenshots.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/scenario_runner.h"
#include "app/setup.h"
#include "app/simulator.h"
#include "match/GameMain.h"
#include "platform/log.h"

namespace mower {
// Turns the command line into one kind of run and hands that run's result back as the exit status.
// Parsing comes first, and a bad command line ends with status 2 before anything is set up. Help,
// the simulation and a headless script are tried in that order; whatever is left opens the window.
int RunWindow(const Options& options);  // desktop backend; see app/window_mode.cpp
}

int main(int argc, char** argv) {
    using namespace mower;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ParseOptions(args, error);
    if (!options) {
        std::cerr << "mower: " << error << "\n" << UsageText();
        return 2;
    }
    if (options->help) {
        std::cout << UsageText();
        return 0;
    }
    GameMain::forcedMap = options->map;
    // A script wins over --simulate: with both given, this test fails and the headless branch
    // below runs the script.
    if (options->simulate > 0 && options->script.empty())
        return RunSimulation(*options, std::cout, std::cerr);
    if (options->headless && !options->script.empty()) {
        Log::SetEcho(false);
        SetUpHeadless(*options);
        ScenarioRunner runner(std::cout, std::cerr);
        int status;
        if (options->script == "-") {
            status = runner.Run(std::cin);
        } else {
            // A directory opens as a stream on Linux and then reads nothing: say so instead of
            // running an empty script.
            std::error_code ec;
            if (std::filesystem::is_directory(options->script, ec)) {
                std::cerr << "mower: cannot read script " << options->script << ": it is a directory\n";
                return 2;
            }
            // Cleared so that a stale value from an earlier call is not reported as the reason.
            errno = 0;
            std::ifstream in(options->script);
            if (!in) {
                std::cerr << "mower: cannot read script " << options->script << ": "
                          << (errno ? std::strerror(errno) : "cannot open it") << "\n";
                return 2;
            }
            status = runner.Run(in);
            // Run ends the same way at end of file and on a read error, so only the stream's bad
            // bit reveals a script that was cut short.
            if (status == 0 && in.bad()) {
                std::cerr << "mower: reading script " << options->script << " failed partway\n";
                status = 2;
            }
        }
        ShutDownServices();
        return status;
    }
    Log::SetEcho(true);
    return RunWindow(*options);
}
