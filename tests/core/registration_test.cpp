// Every component type the sources declare is registered in this program, so data can name it.
#include <gtest/gtest.h>

#include "core/declared_types.h"
#include "platform/reflect.h"

namespace mower::test {
namespace {

TEST(Registration, EveryDeclaredComponentTypeIsRegistered) {
    const auto declared = DeclaredComponentTypes(MOWER_SOURCE_DIR);
    // The scan itself must find the game: a moved folder would otherwise pass with nothing checked.
    ASSERT_GT(declared.size(), 50u);
    for (const DeclaredType& t : declared)
        EXPECT_NE(FindType(t.name), nullptr) << t.name << " (" << t.file << ") is not registered: "
                                             << "MOWER_REGISTER missing, or its object file not linked";
}

}  // namespace
}  // namespace mower::test
