// The three clocks. Game time is scaled by timeScale and drives game waits, delayed calls and
// the fixed step; real time is unscaled; the wall clock is the calendar time, read only here so
// that a headless run (where all three are virtual) replays exactly.
#pragma once

#include <chrono>
#include <cstdint>

namespace mower {

class Time {
public:
    static double time();              // game seconds since start
    static float deltaTime();          // game seconds of this frame (fixedDeltaTime inside FixedUpdate)
    static double unscaledTime();      // real seconds since start
    static float unscaledDeltaTime();  // real seconds of this frame
    static double realtimeSinceStartup() { return unscaledTime(); }
    static float timeScale();
    static void SetTimeScale(float scale);  // clamped to >= 0
    static float fixedDeltaTime();          // 0.02 s: the 50 Hz physics step
    static std::uint64_t frameCount();
    static bool inFixedStep();
};

// Calendar time (UTC and the device's local zone; headless both are the same virtual clock).
class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    static TimePoint Now();
    static std::int64_t UnixSeconds();
    // Sets the virtual clock (headless runs); the real clock ignores it.
    static void Set(TimePoint when);
};

}  // namespace mower
