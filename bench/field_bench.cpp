// Grass field benchmarks at the game's geometry: a region of 43 x 43 cells 0.25 apart (the
// GrassRegion template), mowed along a recorded path with the cut radii of the growth table
// ((scaleNum + 2) * 0.25 at each level, read from the match scene).
//   BM_FieldCut / BM_FieldCutReference: the game's cut against the literal scan of every cell.
//   BM_FieldMesh / BM_FieldMeshBaseline: the reusing builder against the plain one.
//   BM_FieldRebuild: the region's whole rebuild call, MeshGenerator::GenerateMesh into the engine
//                    mesh, over every rebuild the path asks for; allocations counted per rebuild.
// Setup checks that each pair gives identical bits and aborts (failing the run) if not.
// Speed-ups are counters: the yardstick's median time per pass, taken at setup in the same run,
// over this benchmark's own time per pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "alloc_counter.h"
#include "bench/baseline/mesh_builder_baseline.h"
#include "engine/core/world.h"
#include "field/MeshGenerator.h"
#include "field/cut_mask.h"
#include "field/mesh_builder.h"
#include "platform/gameobject.h"
#include "platform/render.h"

namespace mower {
namespace {

// The GrassRegion template's grid.
constexpr int kSide = 43;
constexpr float kScale = 0.25f;
const glm::vec3 kRegion{30.0f, 0.0f, -50.0f};

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "field_bench: %s\n", what);
        std::abort();
    }
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Median time of one call of `run`, in thread CPU seconds (what the rate counters divide by).
template <typename Run>
double MedianSeconds(int repeats, Run run) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const double start = ThreadSeconds();
        run();
        times.push_back(ThreadSeconds() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// How many times faster than the yardstick: its seconds per pass against ours over the run.
double Speedup(double yardstickSeconds, double seconds, benchmark::IterationCount iterations) {
    return seconds > 0.0 ? yardstickSeconds * double(iterations) / seconds : 0.0;
}

// The cut radius of every level, as the mowers compute it from the match scene's growth table.
std::vector<float> GrowthRadii() {
    std::ifstream in(MOWER_SOURCE_DIR "/resources/scenes/GameScreen.json");
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    std::vector<float> radii;
    // The table sits on the match controller; find the first "scaleNum" anywhere in the scene.
    std::vector<const nlohmann::json*> open{&scene};
    while (!open.empty() && radii.empty()) {
        const nlohmann::json* j = open.back();
        open.pop_back();
        if (j->is_object()) {
            if (auto it = j->find("scaleNum"); it != j->end() && it->is_array()) {
                for (const auto& v : *it)
                    if (v.is_number()) radii.push_back((v.get<float>() + 2.0f) * 0.25f);
                break;
            }
            for (const auto& [key, value] : j->items()) open.push_back(&value);
        } else if (j->is_array()) {
            for (const auto& value : *j) open.push_back(&value);
        }
    }
    Check(radii.size() >= 5, "no growth table (scaleNum) in the match scene");
    return radii;
}

// The triangles of a sheet by what they draw (each corner's position, normal and uv bits, turned
// to start at its smallest corner), sorted: the tiled builder's order and shared-vertex counts
// drop out. Also checks that the lists fit together.
using SheetCorner = std::array<std::uint32_t, 8>;
std::vector<std::array<SheetCorner, 3>> SheetTriangles(const std::vector<glm::vec3>& vertices,
                                                       const std::vector<glm::vec3>& normals,
                                                       const std::vector<glm::vec2>& uvs,
                                                       const std::vector<std::uint32_t>& triangles) {
    Check(normals.size() == vertices.size() && uvs.size() == vertices.size() && triangles.size() % 3 == 0,
          "mesh lists of different lengths");
    std::vector<std::array<SheetCorner, 3>> out;
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        std::array<SheetCorner, 3> tri;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t v = triangles[t + k];
            Check(v < vertices.size(), "triangle index past the vertices");
            const float f[8] = {vertices[v].x, vertices[v].y, vertices[v].z, normals[v].x,
                                normals[v].y,  normals[v].z,  uvs[v].x,      uvs[v].y};
            std::memcpy(tri[k].data(), f, sizeof f);
        }
        std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
        out.push_back(tri);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool SameSheet(const std::vector<glm::vec3>& vertices, const std::vector<glm::vec3>& normals,
               const std::vector<glm::vec2>& uvs, const std::vector<std::uint32_t>& triangles,
               const GrassMeshData& expected) {
    return SheetTriangles(vertices, normals, uvs, triangles) ==
           SheetTriangles(expected.vertices, expected.normals, expected.uvs, expected.triangles);
}

struct PathCut {
    glm::vec3 position;
    float radius;
};

// A player mowing the region in lanes along X with a wiggle, from a little outside one edge to a
// little outside the other: 6 units/s, a cut every 0.025 s, levelling up through the growth table
// as it goes (each level's radius for an equal share of the path).
std::vector<PathCut> RecordedPath() {
    const std::vector<float> radii = GrowthRadii();
    constexpr float kSpeed = 6.0f, kTick = 0.025f, kStep = kSpeed * kTick;
    constexpr float kLane = 0.8f, kMargin = 1.5f;
    const float halfX = kSide * kScale * 0.5f + kMargin;
    const float halfZ = kSide * kScale * 0.5f;
    std::vector<glm::vec3> points;
    int lane = 0;
    for (float z = -halfZ; z <= halfZ; z += kLane, ++lane) {
        const float direction = lane % 2 ? -1.0f : 1.0f;
        for (float s = -halfX; s <= halfX; s += kStep) {
            const float x = s * direction;
            points.push_back(kRegion + glm::vec3(x, 0.0f, z + 0.4f * std::sin(x * 1.2f + float(lane))));
        }
        // The turn to the next lane, at the same speed.
        for (float t = 0.0f; t < kLane; t += kStep) {
            points.push_back(kRegion + glm::vec3(halfX * direction, 0.0f, z + t));
        }
    }
    std::vector<PathCut> path;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::size_t level = radii.size() * i / points.size();
        path.push_back({points[i], radii[level]});
    }
    return path;
}

struct CutSetup {
    std::vector<PathCut> path;
    double referenceSeconds = 0.0;  // one pass of the path with the full scan
};

template <bool kFast>
void MowPath(CutMask& mask, const std::vector<PathCut>& path) {
    mask.GenerateMap();
    for (const PathCut& c : path) {
        const CutMask::Outcome o = kFast ? mask.Cut(c.position, kRegion, c.radius, true)
                                         : mask.CutReference(c.position, kRegion, c.radius, true);
        benchmark::DoNotOptimize(o);
    }
    benchmark::ClobberMemory();
}

const CutSetup& GetCutSetup() {
    static const CutSetup setup = [] {
        CutSetup s;
        s.path = RecordedPath();
        CutMask fast(kSide, kSide, kScale), reference(kSide, kSide, kScale);
        fast.GenerateMap();
        reference.GenerateMap();
        long lowered = 0;
        for (const PathCut& c : s.path) {
            const CutMask::Outcome a = fast.Cut(c.position, kRegion, c.radius, true);
            const CutMask::Outcome b = reference.CutReference(c.position, kRegion, c.radius, true);
            Check(a == b, "cut outcomes differ from the full scan");
            Check(fast.scratch() == reference.scratch(), "cut scratch values differ from the full scan");
            Check(std::memcmp(fast.map().data(), reference.map().data(), fast.map().size() * sizeof(float)) ==
                      0,
                  "cut maps differ from the full scan");
            lowered += a.counter;
        }
        Check(lowered > 0, "the recorded path never cut");
        CutMask mask(kSide, kSide, kScale);
        s.referenceSeconds = MedianSeconds(15, [&] { MowPath<false>(mask, s.path); });
        return s;
    }();
    return setup;
}

void BM_FieldCutReference(benchmark::State& state) {
    const CutSetup& setup = GetCutSetup();
    CutMask mask(kSide, kSide, kScale);
    for (auto _ : state) MowPath<false>(mask, setup.path);
    state.counters["cuts_per_pass"] = double(setup.path.size());
}

void BM_FieldCut(benchmark::State& state) {
    const CutSetup& setup = GetCutSetup();
    CutMask mask(kSide, kSide, kScale);
    const double start = ThreadSeconds();
    for (auto _ : state) MowPath<true>(mask, setup.path);
    const double seconds = ThreadSeconds() - start;
    state.counters["cuts_per_pass"] = double(setup.path.size());
    state.counters["speedup_vs_reference"] = Speedup(setup.referenceSeconds, seconds, state.iterations());
}

BENCHMARK(BM_FieldCutReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldCut)->Unit(benchmark::kMicrosecond);

struct MeshSetup {
    std::vector<std::vector<float>> maps;       // the region's map at every rebuild the path asks for
    std::vector<std::vector<float>> snapshots;  // eight of them over the first half
    double baselineSeconds = 0.0;               // one rebuild of every snapshot with the plain builder
};

const MeshSetup& GetMeshSetup() {
    static const MeshSetup setup = [] {
        MeshSetup s;
        const std::vector<PathCut> path = RecordedPath();
        CutMask mask(kSide, kSide, kScale);
        mask.GenerateMap();
        s.maps.emplace_back(mask.map().begin(), mask.map().end());  // the first cut's rebuild
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (!mask.Cut(path[i].position, kRegion, path[i].radius, true).rebuildMesh) continue;
            s.maps.emplace_back(mask.map().begin(), mask.map().end());
            // Eight snapshots over the first half: the region partly mown, as it is in most rebuilds.
            if (s.snapshots.size() < 8 && i >= (s.snapshots.size() + 1) * path.size() / 16)
                s.snapshots.push_back(s.maps.back());
        }
        Check(s.snapshots.size() == 8, "too few snapshots of the map");

        MeshBuilder builder;
        MeshBuilderBaseline plain;
        for (const std::vector<float>& map : s.snapshots) {
            builder.GenerateMesh(map, kSide, kSide, kScale);
            const GrassMeshData expected = plain.GenerateMesh(map, kSide, kSide, kScale);
            const GrassMeshData& got = builder.mesh();
            Check(SameSheet(got.vertices, got.normals, got.uvs, got.triangles, expected),
                  "triangles differ from the plain builder's");
            Check(!got.triangles.empty(), "a snapshot has no grass");
        }
        s.baselineSeconds = MedianSeconds(15, [&] {
            for (const std::vector<float>& map : s.snapshots) {
                GrassMeshData mesh = plain.GenerateMesh(map, kSide, kSide, kScale);
                benchmark::DoNotOptimize(mesh.triangles.data());
            }
        });
        return s;
    }();
    return setup;
}

void BM_FieldMeshBaseline(benchmark::State& state) {
    const MeshSetup& setup = GetMeshSetup();
    MeshBuilderBaseline plain;
    bench::TakeAllocations();
    for (auto _ : state) {
        bench::AllocationScope counting;
        for (const std::vector<float>& map : setup.snapshots) {
            GrassMeshData mesh = plain.GenerateMesh(map, kSide, kSide, kScale);
            benchmark::DoNotOptimize(mesh.triangles.data());
        }
    }
    const long allocations = bench::TakeAllocations();
    state.counters["rebuilds_per_pass"] = double(setup.snapshots.size());
    state.counters["allocations_per_rebuild"] =
        double(allocations) / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) /
        double(setup.snapshots.size());
}

void BM_FieldMesh(benchmark::State& state) {
    const MeshSetup& setup = GetMeshSetup();
    MeshBuilder builder;
    builder.GenerateMesh(setup.snapshots[0], kSide, kSide, kScale);  // first rebuild: makes the grid
    bench::TakeAllocations();
    const double start = ThreadSeconds();
    for (auto _ : state) {
        bench::AllocationScope counting;
        for (const std::vector<float>& map : setup.snapshots) {
            builder.GenerateMesh(map, kSide, kSide, kScale);
            benchmark::DoNotOptimize(builder.triangles().data());
        }
    }
    const double seconds = ThreadSeconds() - start;
    const long allocations = bench::TakeAllocations();
    state.counters["rebuilds_per_pass"] = double(setup.snapshots.size());
    state.counters["allocations_per_rebuild"] =
        double(allocations) / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) /
        double(setup.snapshots.size());
    state.counters["speedup_vs_baseline"] = Speedup(setup.baselineSeconds, seconds, state.iterations());
}

BENCHMARK(BM_FieldMeshBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldMesh)->Unit(benchmark::kMicrosecond);

// The call the region makes: every rebuild of the path through MeshGenerator into the region's
// engine mesh. One iteration is the whole path on a fresh region object; the region's first
// rebuild (which makes the grid and the mesh) is left out of allocations_after_first.
void BM_FieldRebuild(benchmark::State& state) {
    const MeshSetup& setup = GetMeshSetup();
    World::Get().Reset();
    long allocationsAfterFirst = 0, firstAllocations = 0;
    std::size_t lastTriangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GameObject* go = CreateGameObject("region");
        go->AddComponent<MeshFilter>();
        go->AddComponent<MeshRenderer>();
        auto* generator = go->AddComponent<MeshGenerator>();
        state.ResumeTiming();
        bench::TakeAllocations();
        {
            bench::AllocationScope counting;
            generator->GenerateMesh(setup.maps[0], kSide, kSide, kScale);
        }
        firstAllocations += bench::TakeAllocations();
        {
            bench::AllocationScope counting;
            for (std::size_t i = 1; i < setup.maps.size(); ++i)
                generator->GenerateMesh(setup.maps[i], kSide, kSide, kScale);
        }
        allocationsAfterFirst += bench::TakeAllocations();
        state.PauseTiming();
        Check(generator->mesh() && generator->mesh()->vertices().size() == generator->vertices().size(),
              "the engine mesh does not hold the rebuilt lists");
        {
            // After the whole path, what the region draws is what the plain builder makes of the map.
            MeshBuilderBaseline plain;
            const GrassMeshData expected = plain.GenerateMesh(setup.maps.back(), kSide, kSide, kScale);
            const Mesh& got = *generator->mesh();
            Check(SameSheet(got.vertices(), got.normals(), got.uv(), got.triangles(), expected),
                  "the region's mesh differs from the plain builder's");
        }
        lastTriangles = generator->mesh()->triangles().size() / 3;
        World::Get().Reset();
        state.ResumeTiming();
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double later = double(setup.maps.size() - 1);
    state.counters["rebuilds_per_pass"] = double(setup.maps.size());
    state.counters["allocations_first"] = double(firstAllocations) / iterations;
    state.counters["allocations_per_rebuild_after_first"] =
        double(allocationsAfterFirst) / iterations / later;
    state.counters["triangles_at_end"] = double(lastTriangles);
    World::Get().Reset();
}

BENCHMARK(BM_FieldRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mower
