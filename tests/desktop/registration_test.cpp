// The desktop test program links the whole game too: every declared component type is registered.
#include "core/declared_types.h"

namespace mower::test {
namespace {

TEST(DesktopRegistration, EveryDeclaredComponentTypeIsRegistered) {
    ExpectEveryDeclaredTypeRegistered(MOWER_SOURCE_DIR);
}

}  // namespace
}  // namespace mower::test
