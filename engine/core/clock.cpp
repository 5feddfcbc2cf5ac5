// The clocks and the random service. Headless, the wall clock is virtual and starts at a fixed
// date so runs replay; the desktop program switches it to the system clock.
#include <algorithm>
#include <cmath>

#include "engine/core/wall_clock.h"
#include "engine/core/world.h"
#include "platform/random.h"
#include "platform/time.h"

namespace mower {

// Answers time queries from the World singleton's current fields, and serves wall time and random
// numbers from two function-local statics. Wall time is either the system clock or a stored value
// that moves only through Set. All random calls share one generator, so each draw shifts the
// results after it, and replaying a run takes the same seed and the same order of draws.
double Time::time() {
    return World::Get().gameTime;
}
float Time::deltaTime() {
    return World::Get().deltaTime;
}
double Time::unscaledTime() {
    return World::Get().realTime;
}
float Time::unscaledDeltaTime() {
    return World::Get().unscaledDeltaTime;
}
float Time::timeScale() {
    return World::Get().timeScale;
}
void Time::SetTimeScale(float scale) {
    // With zero as the first argument, std::max turns NaN as well as negative scales into 0.
    World::Get().timeScale = std::max(0.0f, scale);
}
float Time::fixedDeltaTime() {
    return World::kFixedStep;
}
std::uint64_t Time::frameCount() {
    return World::Get().frameCount;
}
bool Time::inFixedStep() {
    return World::Get().inFixedStep;
}

namespace {
struct WallState {
    bool real = false;
    WallClock::TimePoint virtualNow = WallClock::TimePoint(std::chrono::seconds(1767225600));  // 2026-01-01
};
WallState& Wall() {
    static WallState s;
    return s;
}
}  // namespace

void UseRealWallClock(bool real) {
    Wall().real = real;
}

WallClock::TimePoint WallClock::Now() {
    return Wall().real ? std::chrono::system_clock::now() : Wall().virtualNow;
}
std::int64_t WallClock::UnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(Now().time_since_epoch()).count();
}
// While the real clock is on, Now() ignores this value, but it is kept for when the virtual clock
// returns.
void WallClock::Set(TimePoint when) {
    Wall().virtualNow = when;
}

// PCG32 (O'Neill): small, fast and the same everywhere.
namespace {
struct Pcg32 {
    std::uint64_t state = 0x853c49e6748fea9bULL;
    std::uint64_t inc = 0xda3e39cb94b95bdbULL;
    std::uint32_t Next() {
        std::uint64_t old = state;
        state = old * 6364136223846793005ULL + inc;
        auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<std::uint32_t>(old >> 59u);
        // Masking with 31 keeps the left shift at 0 when rot is 0; a shift by 32 would be
        // undefined.
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
    }
    void Seed(std::uint64_t seed) {
        state = 0;
        // The increment must be odd for the generator to reach its full period, hence the low bit.
        inc = (seed << 1u) | 1u;
        Next();
        state += seed;
        Next();
    }
};
Pcg32& Rng() {
    static Pcg32 rng;
    return rng;
}
}  // namespace

void Random::Seed(std::uint64_t seed) {
    Rng().Seed(seed);
}

int Random::Range(int a, int b) {
    if (a > b) std::swap(a, b);
    // Both ends count, and the 64-bit maths holds the full int range. Range(1, 6) gives span 6 and
    // limit 4294967292, so the top four draws are repeated.
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a) + 1;
    // Rejection sampling: no modulo bias.
    std::uint64_t limit = (std::uint64_t(1) << 32) - ((std::uint64_t(1) << 32) % span);
    std::uint64_t r;
    do {
        r = Rng().Next();
    } while (span <= (std::uint64_t(1) << 32) && r >= limit);
    return static_cast<int>(a + static_cast<std::int64_t>(r % span));
}

float Random::Value() {
    // Keeps 24 bits, which a float holds exactly, so the largest result is 16777215/16777216 and
    // never 1.
    return (Rng().Next() >> 8) * (1.0f / 16777216.0f);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

}  // namespace mower
