// Opening the skin shop headless, as the scenario runner's `scene ShopScreen` does it: the scene
// loaded from its data and its first frame run (tiles locked and opened from the quests, the
// preview dressed). The app is started once beforehand through the main menu, so its start-up is
// not counted.
// Counters:
//   first_open_cpu_ms  this thread's CPU time of the first opening in the run, which also draws
//                      the 24 tile pictures (target: under 300)
//   open_cpu_ms        the mean of the openings after it, which reuse the pictures (target:
//                      under 300)
//   icons_drawn        tile pictures drawn over the whole benchmark (must be 24: made once)
// The run aborts (failing the test run) when the shop did not open or a target is missed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "app/options.h"
#include "app/scenario_runner.h"
#include "app/setup.h"
#include "menus/SkinIcons.h"
#include "menus/SkinsMain.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/screen.h"

namespace mower {
namespace {

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

constexpr double kTargetMs = 300.0;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "shop_bench: %s\n", what);
    std::abort();
}

void BM_OpenShop(benchmark::State& state) {
    // Other benchmarks of this program point the resources elsewhere and resize the screen.
    SetUpHeadless(Options{});
    Resources::SetRoot(MOWER_SOURCE_DIR "/resources");
    Prefs::Install(MakeMemoryPrefs());
    Screen::SetSize(1080, 1920);
    std::ostringstream out, err;
    ScenarioRunner runner(out, err);
    int line = 0;
    // Some tiles open, one quest half done: the shop's work as a player who has played a while.
    for (const char* setup :
         {"prefs set PrivacyPolicyApplyWindow.Appear int 1", "prefs set counterGame int 12",
          "prefs set Quest_1 int 1", "prefs set Quest_4 int 1", "prefs set Quest_7 int 1",
          "prefs set Progress_8 int 12", "scene StartScreen"})
        Check(runner.RunLine(setup, ++line), "the set-up failed");

    const int drawnBefore = SkinIcons::drawn();
    double first = -1.0, rest = 0.0;
    int restCount = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        const bool ok = runner.RunLine("scene ShopScreen", ++line);
        const double ms = (ThreadSeconds() - t0) * 1000.0;
        Check(ok && SkinsMain::Instance, "the shop scene did not open");
        if (first < 0.0) {
            first = ms;
        } else {
            rest += ms;
            ++restCount;
        }
    }
    const int drawn = SkinIcons::drawn() - drawnBefore;
    const double mean = restCount ? rest / restCount : first;
    state.counters["first_open_cpu_ms"] = first;
    state.counters["open_cpu_ms"] = mean;
    state.counters["icons_drawn"] = drawn;
    Check(drawnBefore > 0 || drawn == SkinsMain::kTiles,
          "the tile pictures were not drawn exactly once each");
    Check(first < kTargetMs, "the first opening of the shop took 300 ms of CPU or more");
    Check(mean < kTargetMs, "opening the shop took 300 ms of CPU or more");
}
BENCHMARK(BM_OpenShop)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
}  // namespace mower
