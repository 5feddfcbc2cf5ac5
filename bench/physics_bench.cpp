// Physics steps against the same step with every pair tested, in the same run; the counter
// speedup_vs_all_pairs is the ratio of their times per step.
//   BM_PhysicsMatchStep: the shapes of a real match (the match scene played by the autopilot for
//                        30 s of match time) and the motion of its bodies over the last 2 s of
//                        it, replayed: what the game's step costs in play.
//   BM_PhysicsStep:      a synthetic crowded field, 3,000 static shapes over 80 x 70 (grass
//                        regions, houses, trees and bushes) and 10 moving bodies (nine mowers and
//                        the camera's activation capsule): how the grid scales.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <vector>

#include "app/setup.h"
#include "app/simulator.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/screen.h"

#include "engine/core/physics/physics_world.h"
#include "engine/core/world.h"
#include "platform/physics.h"

namespace mower {
namespace {

using physics::PhysicsWorld;

struct Field {
    std::vector<GameObject*> movers;
};

Field BuildField() {
    World::Get().Reset();
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> x(0, 80), z(0, 70), yaw(0, 360), unit(0, 1);
    int made = 0;
    // Grass regions: a 10 x 9 cover of 8 x 8 trigger boxes.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 9; ++j, ++made) {
            GameObject* go = CreateGameObject("region");
            go->transform().SetLocalPosition({i * 8.0f + 4, 0, j * 8.0f + 4});
            auto* box = go->AddComponent<BoxCollider>();
            box->SetSize({8, 1, 8});
            box->SetIsTrigger(true);
        }
    // Houses: solid boxes turned at random.
    for (int i = 0; i < 60; ++i, ++made) {
        GameObject* go = CreateGameObject("house");
        go->transform().SetLocalPosition({x(rng), 0, z(rng)});
        go->transform().SetLocalEulerAngles({0, yaw(rng), 0});
        go->AddComponent<BoxCollider>()->SetSize({3, 3, 4});
    }
    // Trees, bushes, fences: small circles, most of them triggers (scoring objects).
    for (; made < 3000; ++made) {
        GameObject* go = CreateGameObject("tree");
        go->transform().SetLocalPosition({x(rng), 0, z(rng)});
        auto* c = go->AddComponent<CircleCollider>();
        c->SetRadius(0.3f + unit(rng) * 0.7f);
        c->SetIsTrigger(unit(rng) < 0.8f);
    }
    Field f;
    for (int i = 0; i < 9; ++i) {
        GameObject* go = CreateGameObject("mower");
        go->transform().SetLocalPosition({x(rng), 0, z(rng)});
        auto* rb = go->AddComponent<Rigidbody>();
        rb->useGravity = false;
        auto* c = go->AddComponent<CircleCollider>();
        c->SetRadius(0.5f + i * 0.2f);
        c->SetIsTrigger(true);
        f.movers.push_back(go);
    }
    // The activation capsule at a middle level, under a pitched camera.
    GameObject* cam = CreateGameObject("Main Camera");
    cam->transform().SetLocalPosition({40, 20, 20});
    cam->transform().SetLocalEulerAngles({60, 0, 0});
    GameObject* mesh = CreateGameObject("OnOffMesh", cam);
    mesh->AddComponent<Rigidbody>()->SetKinematic(true);
    auto* capsule = mesh->AddComponent<CapsuleCollider>();
    capsule->SetIsTrigger(true);
    capsule->SetRadius(6.5f);
    capsule->SetHeight(25);
    capsule->SetCenter({0, 6, 0});
    f.movers.push_back(cam);
    return f;
}

// Mowers drive in circles of their own; the camera follows the field's middle.
void MoveMovers(Field& f, int step) {
    for (std::size_t i = 0; i < f.movers.size(); ++i) {
        float a = step * 0.02f * (0.5f + 0.1f * i) + i;
        f.movers[i]->transform().SetLocalPosition(f.movers[i]->transform().localPosition() +
                                                  glm::vec3(std::cos(a), 0, std::sin(a)) * 0.08f);
    }
}

double SecondsPerStep(Field& f, int& step, int reps) {
    auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < reps; ++r) {
        MoveMovers(f, step++);
        PhysicsWorld::Get().FixedStep(World::kFixedStep);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reps;
}

void BM_PhysicsStep(benchmark::State& state) {
    Field f = BuildField();
    PhysicsWorld& pw = PhysicsWorld::Get();
    int step = 0;
    // The baseline first, on the same shapes: every pair tested.
    pw.SetBruteForce(true);
    SecondsPerStep(f, step, 2);
    const double allPairs = SecondsPerStep(f, step, 10);
    const double allPairsTested = static_cast<double>(pw.stats().pairsTested);
    pw.SetBruteForce(false);
    SecondsPerStep(f, step, 20);

    double spent = 0;
    std::int64_t steps = 0;
    for (auto _ : state) {
        MoveMovers(f, step++);
        auto t0 = std::chrono::steady_clock::now();
        pw.FixedStep(World::kFixedStep);
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++steps;
    }
    const double grid = spent / static_cast<double>(steps);
    state.counters["speedup_vs_all_pairs"] = allPairs / grid;
    state.counters["all_pairs_us"] = allPairs * 1e6;
    state.counters["grid_us"] = grid * 1e6;
    state.counters["pairs_tested"] = static_cast<double>(pw.stats().pairsTested);
    state.counters["pairs_tested_all_pairs"] = allPairsTested;
    state.counters["contacts"] = static_cast<double>(pw.stats().contacts);
    World::Get().Reset();
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// Plays the match for `kAtFrame` frames of match time and records the world pose of every
// object carrying a body (mowers, bumpers, the camera's activation capsule, pickups) in each of
// its last `kFrames` frames: the motion the step sees in play.
struct Recorder final : FrameProbe {
    static constexpr int kAtFrame = 30 * 60;
    static constexpr int kFrames = 120;
    int running = 0;
    std::vector<GameObject*> movers;
    std::vector<std::vector<std::pair<glm::vec3, glm::quat>>> poses;  // per frame, per mover
    bool AfterFrame(bool isRunning) override {
        if (!isRunning) return true;
        ++running;
        if (running == kAtFrame - kFrames)
            for (GameObject* go : World::Get().AllObjects())
                if (go->activeInHierarchy() && go->GetComponent<Rigidbody>()) movers.push_back(go);
        if (running > kAtFrame - kFrames) {
            auto& frame = poses.emplace_back();
            for (GameObject* go : movers)
                frame.emplace_back(go->transform().position(), go->transform().rotation());
        }
        return running < kAtFrame;
    }
};

// Replays recorded frame `k` (the movers put where they were) and takes one step.
void ReplayStep(const Recorder& r, std::size_t k) {
    const auto& frame = r.poses[k % r.poses.size()];
    for (std::size_t i = 0; i < r.movers.size(); ++i) {
        r.movers[i]->transform().SetPosition(frame[i].first);
        r.movers[i]->transform().SetRotation(frame[i].second);
    }
    PhysicsWorld::Get().FixedStep(World::kFixedStep);
}

// Seconds per step over one pass of the recording, from its start.
double ReplaySeconds(const Recorder& r) {
    auto t0 = std::chrono::steady_clock::now();
    for (std::size_t k = 0; k < r.poses.size(); ++k) ReplayStep(r, k);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
           static_cast<double>(r.poses.size());
}

void BM_PhysicsMatchStep(benchmark::State& state) {
    SetUpHeadless(Options{});
    Resources::SetRoot(MOWER_SOURCE_DIR "/resources");
    Prefs::Install(MakeMemoryPrefs());
    Screen::SetSize(1080, 1920);
    Simulator simulator(std::cout, std::cerr);
    Recorder rec;
    bool loaded = false;
    simulator.PlayMatch(0, 1, false, &rec, loaded);
    if (!loaded || rec.running < Recorder::kAtFrame || rec.movers.empty()) {
        std::fprintf(stderr, "physics_bench: the match did not reach %d frames\n", Recorder::kAtFrame);
        std::abort();
    }
    PhysicsWorld& pw = PhysicsWorld::Get();
    // Settles what the last frame left (push-out, contact changes) before measuring.
    ReplaySeconds(rec);
    auto keys = [&] {
        std::vector<std::uint64_t> k;
        for (const physics::ContactPair& c : pw.contacts()) k.push_back(c.key);
        return k;
    };
    // The baseline and the grid over the same recorded motion, each the median of a few
    // interleaved rounds; after each round both must hold the same contacts.
    std::vector<double> allPairs, grid;
    double allPairsTested = 0;
    for (int round = 0; round < 5; ++round) {
        pw.SetBruteForce(true);
        allPairs.push_back(ReplaySeconds(rec));
        allPairsTested = static_cast<double>(pw.stats().pairsTested);
        const std::vector<std::uint64_t> expected = keys();
        pw.SetBruteForce(false);
        grid.push_back(ReplaySeconds(rec));
        if (keys() != expected) {
            std::fprintf(stderr,
                         "physics_bench: the grid and all pairs found different contacts (%zu, %zu)\n",
                         keys().size(), expected.size());
            std::abort();
        }
    }
    std::sort(allPairs.begin(), allPairs.end());
    std::sort(grid.begin(), grid.end());
    double spent = 0;
    std::int64_t steps = 0;
    std::size_t k = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        ReplayStep(rec, k++);
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++steps;
    }
    const double gridStep = spent / static_cast<double>(steps);
    // The ratio of the interleaved medians: a loaded machine slows both alike.
    state.counters["speedup_vs_all_pairs"] = allPairs[allPairs.size() / 2] / grid[grid.size() / 2];
    state.counters["all_pairs_us"] = allPairs[allPairs.size() / 2] * 1e6;
    state.counters["grid_us"] = gridStep * 1e6;
    state.counters["proxies"] = static_cast<double>(pw.stats().proxies);
    state.counters["moving"] = static_cast<double>(pw.stats().moving);
    state.counters["recorded_bodies"] = static_cast<double>(rec.movers.size());
    state.counters["pairs_tested"] = static_cast<double>(pw.stats().pairsTested);
    state.counters["pairs_tested_all_pairs"] = allPairsTested;
    state.counters["contacts"] = static_cast<double>(pw.stats().contacts);
    World::Get().Reset();
}
BENCHMARK(BM_PhysicsMatchStep)->Unit(benchmark::kMicrosecond);

// The baseline on its own, for its time in the table.
void BM_PhysicsStepAllPairs(benchmark::State& state) {
    Field f = BuildField();
    PhysicsWorld::Get().SetBruteForce(true);
    int step = 0;
    for (auto _ : state) {
        MoveMovers(f, step++);
        PhysicsWorld::Get().FixedStep(World::kFixedStep);
    }
    World::Get().Reset();
}
BENCHMARK(BM_PhysicsStepAllPairs)->Unit(benchmark::kMillisecond);

// A ray across the field, as the camera's see-through check casts each step.
void BM_PhysicsRaycast(benchmark::State& state) {
    Field f = BuildField();
    PhysicsWorld::Get().FixedStep(World::kFixedStep);
    int i = 0;
    for (auto _ : state) {
        float a = (i++ % 360) * 0.0174533f;
        RaycastHit hit;
        benchmark::DoNotOptimize(Physics::Raycast({40, 5, 35}, {std::cos(a), -0.5f, std::sin(a)}, hit,
                                                  Physics::kInfinity, {false, {}}));
    }
    World::Get().Reset();
}
BENCHMARK(BM_PhysicsRaycast);

}  // namespace
}  // namespace mower
