// One engine frame with 5,000 active components and 1,000 waiting routines, against a plain
// loop of virtual calls over the same components. The counter `ratio` is the engine's cost per
// component update divided by the plain loop's (target: at most 3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/core/world.h"
#include "platform/engine.h"

namespace mower {

class BenchSpinner : public Component {
    MOWER_COMPONENT(BenchSpinner, Component)
public:
    float angle = 0;
    void Update() override { angle += 0.5f; }
    Coroutine Sleep() {
        for (;;) co_await WaitForSeconds{1000.0f};
    }
};
MOWER_REGISTER(BenchSpinner)

namespace {

constexpr int kComponents = 5000;
constexpr int kRoutines = 1000;

struct Field {
    std::vector<Component*> components;
    Field() {
        World::Get().Reset();
        GameObject* root = CreateGameObject("root");
        for (int i = 0; i < kComponents; ++i) {
            auto* c = CreateGameObject("o", root)->AddComponent<BenchSpinner>();
            components.push_back(c);
            if (i < kRoutines) c->StartCoroutine(c->Sleep());
        }
        World::Get().Frame(1.0f / 60.0f);  // run the Starts
    }
    ~Field() { World::Get().Reset(); }
};

void BM_EngineFrame(benchmark::State& state) {
    Field field;
    for (auto _ : state) World::Get().Frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainVirtualLoop(benchmark::State& state) {
    Field field;
    for (auto _ : state) {
        for (Component* c : field.components) c->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

// Both in one run, interleaved, so the ratio does not depend on machine noise between runs.
void BM_DispatchRatio(benchmark::State& state) {
    Field field;
    using clock = std::chrono::steady_clock;
    double engine = 0, plain = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        World::Get().Frame(1.0f / 60.0f);
        auto t1 = clock::now();
        for (Component* c : field.components) c->Update();
        benchmark::ClobberMemory();
        auto t2 = clock::now();
        engine += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
    }
    // The frame also carries the fixed step share and the routine checks; all count against it.
    state.counters["engine_ns_per_component"] = engine * 1e9 / (double(state.iterations()) * kComponents);
    state.counters["plain_ns_per_component"] = plain * 1e9 / (double(state.iterations()) * kComponents);
    state.counters["ratio"] = plain > 0 ? engine / plain : 0;
}
BENCHMARK(BM_DispatchRatio)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mower
