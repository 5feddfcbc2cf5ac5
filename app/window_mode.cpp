// The windowed game. Until the desktop backend is built, say how to run headless.
#include <iostream>

#include "app/options.h"

namespace mower {

int RunWindow(const Options& options) {
    (void)options;
    std::cerr << "mower: this build has no window backend yet; run the scenario runner with\n"
                 "  mower --headless --script FILE|-\n";
    return 1;
}

}  // namespace mower
