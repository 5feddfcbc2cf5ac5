// A whole match headless: "GameScreen" with its nine bots from the scene load through the loading
// panel, the countdown and the play, the autopilot at the joystick, exactly as `mower --simulate`
// plays it. One iteration is one match (a new match index each time).
// Counters:
//   match_s_per_cpu_s   seconds of match played (after the countdown, as the result line counts
//                       them) per second of this thread's CPU time over the whole call, load and
//                       countdown included (target: at least 300)
//   running_s_per_cpu_s the same over the CPU time of the match's own frames only
//   peak_rss_mb         the process's resident high-water mark (VmHWM) over this benchmark; the
//                       mark is reset at its start where the kernel allows (target: under 60)
//   frame_p99_ms, frame_max_ms
//                       the CPU cost of one 1/60 s frame of the running match (game logic and
//                       the engine's frame): its 99th percentile and its worst frame
//   allocs_per_frame_steady
//                       heap allocations per frame of the match after its first 10 s, its last
//                       frame apart (target: 0)
//   allocs_per_frame_first_10s
//                       the same over the match's first 10 s (caches and lists warming up)
//   allocs_match_end    heap allocations of the frame in which the match ends (it builds the
//                       results screen), per match
// The run fails (aborts) when peak RSS reaches MOWER_BENCH_MAX_RSS_MB (set by the test gate,
// which runs the match alone) or the steady allocations pass kMaxSteadyAllocsPerFrame, so the
// short benchmark pass catches a regression.
//   bots, score         bots created per match, and the player's score (a sanity check)
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"

#include "app/setup.h"
#include "app/simulator.h"
#include "match/GameMain.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "progression/QuestManager.h"

namespace mower {
namespace {

void ResetPeakRss() {
    // Benchmarks that ran before in this process leave freed heap the allocator still holds;
    // hand it back first so the mark starts from what is really in use.
    malloc_trim(0);
    // Writing 5 to clear_refs resets VmHWM to the current RSS (Linux 4.0 and later).
    std::ofstream("/proc/self/clear_refs") << "5";
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

constexpr int kWarmFrames = 10 * 60;

// A profile that has played before: it holds every quest's progress key (at 0, which reads the
// same as an absent key). The runner clears the profile before each match, and the store keeps
// the cleared entries for the keys written next, so the quest keys a match writes make nothing,
// as on a device whose profile already has them; a store fresh from the process's start would
// count their first writes as the first match's allocations.
std::unique_ptr<IPrefsStore> MakePlayedProfile() {
    std::unique_ptr<IPrefsStore> store = MakeMemoryPrefs();
    for (int n = 1; n < QuestManager::kQuestCount; ++n) store->SetInt("Progress_" + std::to_string(n), 0);
    return store;
}
// The peak RSS limit (MB) is taken from MOWER_BENCH_MAX_RSS_MB: it means something only when the
// match is the process's first benchmark, so the test gate runs it alone and sets it.
double MaxPeakRssMb() {
    const char* limit = std::getenv("MOWER_BENCH_MAX_RSS_MB");
    return limit ? std::atof(limit) : 0.0;
}
// A steady frame allocates nothing: what a match makes while it is played (pickups and their
// arrows, pooled popups, routine frames, effect and contact lists) is made with the scene or the
// world, and any allocation after the first 10 s fails the run.
constexpr double kMaxSteadyAllocsPerFrame = 0.0;

struct Probe final : FrameProbe {
    std::vector<double> frames;  // CPU seconds of each running frame
    double start = 0.0;
    double running = 0.0;
    int runningFrames = 0;  // of this match
    long warmAllocations = 0, steadyAllocations = 0, endAllocations = 0;
    long warmFrames = 0, steadyFrames = 0;

    void BeforeFrame() override {
        bench::TakeAllocations();
        bench::TraceAllocations(runningFrames >= kWarmFrames);
        bench::CountAllocations(true);
        start = ThreadSeconds();
    }
    bool AfterFrame(bool isRunning) override {
        const double spent = ThreadSeconds() - start;
        bench::CountAllocations(false);
        const long allocations = bench::TakeAllocations();
        if (!isRunning) return true;
        frames.push_back(spent);
        running += spent;
        if (!GameMain::MatchRunning()) {
            // The match ended in this frame: the results screen was built in it.
            ++runningFrames;
            endAllocations += allocations;
        } else if (runningFrames++ < kWarmFrames) {
            warmAllocations += allocations;
            ++warmFrames;
        } else {
            steadyAllocations += allocations;
            ++steadyFrames;
        }
        return true;
    }
};

void BM_Match(benchmark::State& state) {
    // Other benchmarks of this program point the resources elsewhere and resize the screen.
    SetUpHeadless(Options{});
    Resources::SetRoot(MOWER_SOURCE_DIR "/resources");
    Prefs::Install(MakePlayedProfile());
    Screen::SetSize(1080, 1920);
    ResetPeakRss();

    Simulator simulator(std::cout, std::cerr);
    Probe probe;
    double matchSeconds = 0.0, cpu = 0.0, score = 0.0, bots = 0.0;
    int index = 0;
    for (auto _ : state) {
        bool loaded = false;
        probe.runningFrames = 0;
        const double t0 = ThreadSeconds();
        const MatchResult r = simulator.PlayMatch(index++, 1, false, &probe, loaded);
        cpu += ThreadSeconds() - t0;
        if (!loaded) {
            std::fprintf(stderr, "match_bench: the match scene did not load\n");
            std::abort();
        }
        if (r.end == MatchResult::End::Cap || probe.runningFrames != int(r.seconds * 60.0 + 0.5)) {
            std::fprintf(stderr,
                         "match_bench: the match did not end by itself or its frames were miscounted\n");
            std::abort();
        }
        matchSeconds += r.seconds;
        score += r.score;
        bots += r.bots;
    }
    std::sort(probe.frames.begin(), probe.frames.end());
    const double n = static_cast<double>(std::max(index, 1));
    state.counters["match_s_per_cpu_s"] = cpu > 0.0 ? matchSeconds / cpu : 0.0;
    state.counters["running_s_per_cpu_s"] = probe.running > 0.0 ? matchSeconds / probe.running : 0.0;
    if (!probe.frames.empty()) {
        state.counters["frame_p99_ms"] = probe.frames[probe.frames.size() * 99 / 100] * 1000.0;
        state.counters["frame_max_ms"] = probe.frames.back() * 1000.0;
    }
    state.counters["allocs_per_frame_first_10s"] =
        probe.warmFrames ? double(probe.warmAllocations) / double(probe.warmFrames) : 0.0;
    const double steady =
        probe.steadyFrames ? double(probe.steadyAllocations) / double(probe.steadyFrames) : 0.0;
    state.counters["allocs_per_frame_steady"] = steady;
    state.counters["allocs_match_end"] = double(probe.endAllocations) / n;
    const double peakMb = static_cast<double>(Simulator::PeakRssKb()) / 1024.0;
    state.counters["peak_rss_mb"] = peakMb;
    if (const double limit = MaxPeakRssMb(); limit > 0.0 && peakMb >= limit) {
        std::fprintf(stderr, "match_bench: peak RSS %.1f MB, the limit is %.0f MB\n", peakMb, limit);
        std::abort();
    }
    if (steady > kMaxSteadyAllocsPerFrame) {
        std::fprintf(stderr, "match_bench: %.3f heap allocations per steady frame, the limit is %.2f\n",
                     steady, kMaxSteadyAllocsPerFrame);
        std::abort();
    }
    state.counters["match_s"] = matchSeconds / n;
    state.counters["bots"] = bots / n;
    state.counters["score"] = score / n;
}
BENCHMARK(BM_Match)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
}  // namespace mower
