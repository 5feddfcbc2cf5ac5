// Test entry point: quiet logs, then GoogleTest.
#include <gtest/gtest.h>

#include "platform/log.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    mower::Log::SetEcho(false);
    return RUN_ALL_TESTS();
}
