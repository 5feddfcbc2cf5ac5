// The desktop test program links the whole game too: every declared component type is registered.
#include <gtest/gtest.h>

#include "core/declared_types.h"
#include "platform/reflect.h"

namespace mower::test {
namespace {

TEST(DesktopRegistration, EveryDeclaredComponentTypeIsRegistered) {
    const auto declared = DeclaredComponentTypes(MOWER_SOURCE_DIR);
    ASSERT_GT(declared.size(), 50u);
    for (const DeclaredType& t : declared)
        EXPECT_NE(FindType(t.name), nullptr) << t.name << " (" << t.file << ")";
}

}  // namespace
}  // namespace mower::test
