// The mower program: the game in a window, the scenario runner, the simulator, screenshots.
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
    if (options->simulate > 0 && options->script.empty()) return RunSimulation(*options, std::cout, std::cerr);
    if (options->headless && !options->script.empty()) {
        Log::SetEcho(false);
        SetUpHeadless(*options);
        ScenarioRunner runner(std::cout, std::cerr);
        int status;
        if (options->script == "-") {
            status = runner.Run(std::cin);
        } else {
            std::ifstream in(options->script);
            if (!in) {
                std::cerr << "mower: cannot read script " << options->script << "\n";
                return 2;
            }
            status = runner.Run(in);
        }
        ShutDownServices();
        return status;
    }
    Log::SetEcho(true);
    return RunWindow(*options);
}
