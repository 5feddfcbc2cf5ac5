// The busiest frames of a real match on the CPU: "GameScreen" played headless by the autopilot
// exactly as `mower --simulate` plays it, and after every engine frame the GLES renderer's frame
// builder lays out what it would submit (culling, batching, the merged world geometry, the UI),
// without a GPU. One iteration is one match (a new match index each time).
// Counters:
//   frame_p99_ms    99th percentile of one running frame's CPU time: game logic, the engine's
//                   frame and the frame build together (target: under 1 ms)
//   frame_max_ms    the worst such frame
//   logic_p99_ms, build_p99_ms
//                   the two halves' own 99th percentiles (of different frames, so they need not
//                   add up to the whole)
//   draw_calls_median, draw_calls_p99, draw_calls_max
//                   draw calls of the built frames (targets: p99 under 60, max under 80)
// Fails (aborts) when the match does not load or end, its frames are miscounted, or a running
// frame's build holds nothing of the scene.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <vector>

#include "app/setup.h"
#include "app/simulator.h"
#include "engine/backends/gles/frame_builder.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/screen.h"

namespace mower {
namespace {

constexpr int kWidth = 1080, kHeight = 1920;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct BuildProbe final : FrameProbe {
    FrameBuilder builder;
    std::vector<double> whole, logic, build;
    std::vector<int> drawCalls;
    double start = 0.0;
    int runningFrames = 0;
    int emptyFrames = 0;  // running frames with no renderer in view: the builder saw no match

    void BeforeFrame() override { start = ThreadSeconds(); }
    bool AfterFrame(bool isRunning) override {
        const double logicEnd = ThreadSeconds();
        const DrawList& list = builder.Build(kWidth, kHeight);
        const double end = ThreadSeconds();
        if (!isRunning) return true;
        ++runningFrames;
        whole.push_back(end - start);
        logic.push_back(logicEnd - start);
        build.push_back(end - logicEnd);
        drawCalls.push_back(list.DrawCalls());
        if (list.visibleRenderers == 0 || list.opaque.empty()) ++emptyFrames;
        return true;
    }
};

template <class T>
T Percentile(std::vector<T> v, int percent) {
    if (v.empty()) return T{};
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * std::size_t(percent) / 100)];
}

MatchResult Play(Simulator& simulator, int index, FrameProbe* probe) {
    bool loaded = false;
    const MatchResult r = simulator.PlayMatch(index, 1, false, probe, loaded);
    if (!loaded || r.end == MatchResult::End::Cap) {
        std::fprintf(stderr, "frame_bench: the match scene did not load or the match did not end\n");
        std::abort();
    }
    return r;
}

void BM_MatchFrameCpu(benchmark::State& state) {
    SetUpHeadless(Options{});
    Resources::SetRoot(MOWER_SOURCE_DIR "/resources");
    Prefs::Install(MakeMemoryPrefs());
    Screen::SetSize(kWidth, kHeight);

    Simulator simulator(std::cout, std::cerr);
    BuildProbe probe;
    int index = 0;
    for (auto _ : state) {
        probe.runningFrames = 0;
        const MatchResult r = Play(simulator, index, &probe);
        if (probe.runningFrames != int(r.seconds * 60.0 + 0.5)) {
            std::fprintf(stderr, "frame_bench: the match's frames were miscounted\n");
            std::abort();
        }
        ++index;
    }
    if (probe.emptyFrames > 0) {
        std::fprintf(stderr, "frame_bench: %d running frames drew nothing of the scene\n", probe.emptyFrames);
        std::abort();
    }
    state.counters["frame_p99_ms"] = Percentile(probe.whole, 99) * 1000.0;
    state.counters["frame_max_ms"] = Percentile(probe.whole, 100) * 1000.0;
    state.counters["logic_p99_ms"] = Percentile(probe.logic, 99) * 1000.0;
    state.counters["build_p99_ms"] = Percentile(probe.build, 99) * 1000.0;
    state.counters["draw_calls_median"] = Percentile(probe.drawCalls, 50);
    state.counters["draw_calls_p99"] = Percentile(probe.drawCalls, 99);
    state.counters["draw_calls_max"] = Percentile(probe.drawCalls, 100);
}
BENCHMARK(BM_MatchFrameCpu)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace mower
