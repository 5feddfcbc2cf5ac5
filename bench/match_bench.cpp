// A whole match headless: "GameScreen" with its nine bots from the scene load through the loading
// panel, the countdown and the 150 s of play, the autopilot at the joystick, exactly as
// `mower --simulate` plays it. One iteration is one match (a new match index each time).
// Counters:
//   match_s_per_wall_s  simulated seconds (every frame of the scene) per wall-clock second on
//                       this one thread (target: at least 100)
//   peak_rss_mb         the process's resident high-water mark (VmHWM) over this benchmark; the
//                       mark is reset at its start where the kernel allows (target: under 200)
//   frame_p99_ms, frame_max_ms
//                       the simulation's cost of one 1/60 s frame of the running match: its 99th
//                       percentile and its worst frame over every iteration (the busiest moment)
//   bots, score         bots created per match, and the player's score (a sanity check)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <vector>

#include "app/setup.h"
#include "app/simulator.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/screen.h"

namespace mower {
namespace {

void ResetPeakRss() {
    // Writing 5 to clear_refs resets VmHWM to the current RSS (Linux 4.0 and later).
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_Match(benchmark::State& state) {
    // Other benchmarks of this program point the resources elsewhere and resize the screen.
    SetUpHeadless(Options{});
    Resources::SetRoot(MOWER_SOURCE_DIR "/resources");
    Prefs::Install(MakeMemoryPrefs());
    Screen::SetSize(1080, 1920);
    ResetPeakRss();

    Simulator simulator(std::cout, std::cerr);
    std::vector<double> frames;
    double simulated = 0.0, wall = 0.0, score = 0.0, bots = 0.0;
    int index = 0;
    for (auto _ : state) {
        bool loaded = false;
        const auto t0 = std::chrono::steady_clock::now();
        const MatchResult r = simulator.PlayMatch(index++, 1, false, &frames, loaded);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!loaded) {
            state.SkipWithError("the match scene did not load");
            return;
        }
        simulated += r.simulatedSeconds;
        score += r.score;
        bots += r.bots;
    }
    std::sort(frames.begin(), frames.end());
    const double n = static_cast<double>(std::max(index, 1));
    state.counters["match_s_per_wall_s"] = wall > 0.0 ? simulated / wall : 0.0;
    state.counters["peak_rss_mb"] = static_cast<double>(Simulator::PeakRssKb()) / 1024.0;
    if (!frames.empty()) {
        state.counters["frame_p99_ms"] = frames[frames.size() * 99 / 100] * 1000.0;
        state.counters["frame_max_ms"] = frames.back() * 1000.0;
    }
    state.counters["bots"] = bots / n;
    state.counters["score"] = score / n;
}
BENCHMARK(BM_Match)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace mower
