// The ring buffer against a deque over a long run of pushes and pops that wraps and grows it.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "platform/ring_buffer.h"

namespace mower {
namespace {

TEST(RingBuffer, MatchesADequeThroughWrapsAndGrowthAndKeepsItsStorage) {
    RingBuffer<int> ring;
    std::deque<int> model;
    // Phases of (pushes per step, pops per step): fill, steady, a burst past the capacity, drain.
    const struct {
        int push, pop, steps;
    } phases[] = {{3, 1, 10}, {2, 2, 200}, {5, 1, 40}, {1, 1, 300}, {0, 3, 100}, {2, 0, 5}};
    int next = 0;
    for (const auto& ph : phases) {
        for (int s = 0; s < ph.steps; ++s) {
            for (int i = 0; i < ph.push; ++i) {
                ring.push_back(next);
                model.push_back(next++);
            }
            for (int i = 0; i < ph.pop && !model.empty(); ++i) {
                ring.pop_front();
                model.pop_front();
            }
            ASSERT_EQ(ring.size(), model.size());
            if (!model.empty()) {
                ASSERT_EQ(ring.front(), model.front());
                ASSERT_EQ(ring.back(), model.back());
            }
        }
        ASSERT_EQ(std::vector<int>(ring.begin(), ring.end()), std::vector<int>(model.begin(), model.end()));
        for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(ring[i], model[i]);
    }
    // Steady use at a size seen before does not grow it.
    const std::size_t capacity = ring.capacity();
    ring.clear();
    for (int s = 0; s < 1000; ++s) {
        ring.push_back(s);
        if (ring.size() > 100) ring.pop_front();
    }
    EXPECT_EQ(ring.capacity(), capacity);
    EXPECT_EQ(ring.front(), 900);
    EXPECT_EQ(ring.back(), 999);
}

}  // namespace
}  // namespace mower
