// The one seeded random service. Draws are uniform; the same seed gives the same sequence on
// every platform (our own generator and distributions, not the standard library's).
#pragma once

#include <cstdint>

namespace mower {

class Random {
public:
    static void Seed(std::uint64_t seed);
    // An integer in [minInclusive, maxInclusive]; the bounds may come in either order.
    static int Range(int minInclusive, int maxInclusive);
    // A float in [min, max).
    static float Range(float min, float max);
    // A float in [0, 1).
    static float Value();
};

}  // namespace mower
