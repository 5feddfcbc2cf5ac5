// The one way the menus and the results screen change scenes: through the ads controller's
// Show when it is live (it records the target and hands it to the loading screen), otherwise
// straight to DontDestroy's loading screen, so a missing controller never strands the player.
#pragma once

#include <string>

namespace mower {

void ShowScene(const std::string& scene);

}  // namespace mower
