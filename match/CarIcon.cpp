// Registration of the loading panel's icon record.
#include "match/CarIcon.h"

namespace mower {

MOWER_REGISTER(CarIcon)

}  // namespace mower
