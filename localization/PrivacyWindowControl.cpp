// Opens the consent window with its scene.
#include "localization/PrivacyWindowControl.h"

namespace mower {

MOWER_REGISTER(PrivacyWindowControl)

}  // namespace mower
