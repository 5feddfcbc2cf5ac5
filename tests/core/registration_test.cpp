// Every component type the sources declare is registered in this program, so data can name it.
#include "core/declared_types.h"

namespace mower::test {
namespace {

TEST(Registration, EveryDeclaredComponentTypeIsRegistered) {
    ExpectEveryDeclaredTypeRegistered(MOWER_SOURCE_DIR);
}

}  // namespace
}  // namespace mower::test
