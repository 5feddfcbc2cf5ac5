// The two routine hosts.
#include "services/ZentrixRoutineHost.h"

namespace mower {

MOWER_REGISTER(ZentrixRoutineHost)
MOWER_REGISTER(ZentrixRoutineHostIcon)

}  // namespace mower
