// Engine-only switch between the virtual wall clock (headless runs and screenshots replay from a
// fixed date) and the system clock (a player's session). Game code reads WallClock only.
#pragma once

namespace mower {

void UseRealWallClock(bool real);

}  // namespace mower
