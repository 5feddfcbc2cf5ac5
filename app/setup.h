// Start-up of the engine's services for each way the program runs.
#pragma once

#include <string>

#include "app/options.h"

namespace mower {

// The resources folder: $MOWER_RESOURCES, next to the program, or the installed share folder.
std::string FindResourcesDir();
// The data folder: --data DIR, else $XDG_DATA_HOME/mower-arena (or ~/.local/share/mower-arena).
std::string DataDir(const Options& options);
// Headless services: virtual clocks, null audio, offline network, the headless device. The
// store is SQLite in the data folder when --data is given, in memory otherwise (so a test run
// never touches the player's own profile).
void SetUpHeadless(const Options& options);
// Takes every object down (their routines with them) and closes the store and devices, before
// static destruction begins.
void ShutDownServices();

}  // namespace mower
