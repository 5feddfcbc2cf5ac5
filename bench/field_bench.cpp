// Grass field benchmarks on a 40 x 40 region: the bounding-box cut against the full-grid scan over
// a recorded mower path, and the reusing mesh builder against the plain one over maps from that
// path. Setup checks once that each pair gives identical bits and aborts if not.
// Speed-ups are counters: the yardstick's median time per pass, taken at setup in the same run,
// over this benchmark's own time per pass.
// Heap allocations are counted by a replaced global operator new for this program; it counts
// only while `g_countAllocations` is set, i.e. inside the measured rebuilds. Another global
// operator new in this program would clash with it at link time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "field/cut_mask.h"
#include "field/mesh_builder.h"
#include "bench/baseline/mesh_builder_baseline.h"

namespace {

std::atomic<bool> g_countAllocations{false};
std::atomic<long> g_allocations{0};

void* CountedAlloc(std::size_t size) {
    if (g_countAllocations.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

void* CountedAlignedAlloc(std::size_t size, std::align_val_t align) {
    if (g_countAllocations.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = std::max(std::size_t(align), sizeof(void*));
    return std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAlloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAlloc(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = CountedAlignedAlloc(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    if (void* p = CountedAlignedAlloc(size, align)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace mower {
namespace {

constexpr int kSide = 40;
constexpr float kScale = 1.0f;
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

struct PathCut {
    glm::vec3 position;
    float radius;
};

// A player mowing the region in lanes along X with a wiggle, from a little outside one edge to a
// little outside the other: 6 units/s, a cut every 0.025 s, the radius growing from 0.75 to 1.75
// as the mower levels up ((scaleNum + 2) * 0.25 for scaleNum 1 to 5).
std::vector<PathCut> RecordedPath() {
    constexpr float kSpeed = 6.0f, kTick = 0.025f, kStep = kSpeed * kTick;
    constexpr float kLane = 1.6f, kMargin = 3.0f;
    const float halfX = kSide * kScale * 0.5f + kMargin;
    const float halfZ = kSide * kScale * 0.5f;
    std::vector<glm::vec3> points;
    int lane = 0;
    for (float z = -halfZ; z <= halfZ; z += kLane, ++lane) {
        const float direction = lane % 2 ? -1.0f : 1.0f;
        for (float s = -halfX; s <= halfX; s += kStep) {
            const float x = s * direction;
            points.push_back(kRegion + glm::vec3(x, 0.0f, z + 0.8f * std::sin(x * 0.6f + float(lane))));
        }
        // The turn to the next lane, at the same speed.
        for (float t = 0.0f; t < kLane; t += kStep) {
            points.push_back(kRegion + glm::vec3(halfX * direction, 0.0f, z + t));
        }
    }
    std::vector<PathCut> path;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int level = int(5 * i / points.size());  // 0..4
        path.push_back({points[i], (float(level + 1) + 2.0f) * 0.25f});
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
    std::vector<std::vector<float>> maps;  // the region's map at points along the path
    double baselineSeconds = 0.0;          // one rebuild of every map with the plain builder
    long allocationsOverPath = 0;          // heap allocations of all rebuilds after the first
    long rebuildsOverPath = 0;
};

void RebuildAll(MeshBuilder& builder, const std::vector<std::vector<float>>& maps) {
    for (const std::vector<float>& map : maps) {
        builder.GenerateMesh(map, kSide, kSide, kScale);
        benchmark::DoNotOptimize(builder.triangles().data());
    }
}

void RebuildAll(MeshBuilderBaseline& builder, const std::vector<std::vector<float>>& maps) {
    for (const std::vector<float>& map : maps) {
        GrassMeshData mesh = builder.GenerateMesh(map, kSide, kSide, kScale);
        benchmark::DoNotOptimize(mesh.triangles.data());
    }
}

const MeshSetup& GetMeshSetup() {
    static const MeshSetup setup = [] {
        MeshSetup s;
        const std::vector<PathCut> path = RecordedPath();
        CutMask mask(kSide, kSide, kScale);
        mask.GenerateMap();
        MeshBuilder builder;
        builder.GenerateMesh(mask.map(), kSide, kSide, kScale);  // the region's first rebuild
        // Replay the match: rebuild on every refreshing cut that asks for it, counting allocations.
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (!mask.Cut(path[i].position, kRegion, path[i].radius, true).rebuildMesh) continue;
            g_countAllocations = true;
            builder.GenerateMesh(mask.map(), kSide, kSide, kScale);
            g_countAllocations = false;
            ++s.rebuildsOverPath;
            // Eight snapshots over the first half: the region partly mown, as it is in most rebuilds.
            if (s.maps.size() < 8 && i >= (s.maps.size() + 1) * path.size() / 16) {
                s.maps.emplace_back(mask.map().begin(), mask.map().end());
            }
        }
        s.allocationsOverPath = g_allocations.exchange(0);
        Check(s.maps.size() == 8, "too few snapshots of the map");

        MeshBuilderBaseline plain;
        for (const std::vector<float>& map : s.maps) {
            builder.GenerateMesh(map, kSide, kSide, kScale);
            const GrassMeshData expected = plain.GenerateMesh(map, kSide, kSide, kScale);
            const GrassMeshData& got = builder.mesh();
            Check(got.triangles == expected.triangles, "triangle lists differ from the plain builder");
            Check(got.vertices.size() == expected.vertices.size() &&
                      std::memcmp(got.vertices.data(), expected.vertices.data(),
                                  got.vertices.size() * sizeof(glm::vec3)) == 0,
                  "vertex lists differ from the plain builder");
            Check(got.normals.size() == expected.normals.size() &&
                      std::memcmp(got.normals.data(), expected.normals.data(),
                                  got.normals.size() * sizeof(glm::vec3)) == 0,
                  "normals differ from the plain builder");
            Check(
                got.uvs.size() == expected.uvs.size() &&
                    std::memcmp(got.uvs.data(), expected.uvs.data(), got.uvs.size() * sizeof(glm::vec2)) == 0,
                "uvs differ from the plain builder");
            Check(!got.triangles.empty(), "a snapshot has no grass");
        }
        s.baselineSeconds = MedianSeconds(15, [&] { RebuildAll(plain, s.maps); });
        return s;
    }();
    return setup;
}

void BM_FieldMeshBaseline(benchmark::State& state) {
    const MeshSetup& setup = GetMeshSetup();
    MeshBuilderBaseline plain;
    g_allocations = 0;
    for (auto _ : state) {
        g_countAllocations = true;
        RebuildAll(plain, setup.maps);
        g_countAllocations = false;
    }
    const long allocations = g_allocations.exchange(0);
    state.counters["rebuilds_per_pass"] = double(setup.maps.size());
    state.counters["allocations_per_rebuild"] =
        double(allocations) / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) /
        double(setup.maps.size());
}

void BM_FieldMesh(benchmark::State& state) {
    const MeshSetup& setup = GetMeshSetup();
    MeshBuilder builder;
    builder.GenerateMesh(setup.maps[0], kSide, kSide, kScale);  // first rebuild: makes the grid
    g_allocations = 0;
    const double start = ThreadSeconds();
    for (auto _ : state) {
        g_countAllocations = true;
        RebuildAll(builder, setup.maps);
        g_countAllocations = false;
    }
    const double seconds = ThreadSeconds() - start;
    const long allocations = g_allocations.exchange(0);
    state.counters["rebuilds_per_pass"] = double(setup.maps.size());
    state.counters["allocations_per_rebuild"] =
        double(allocations) / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) /
        double(setup.maps.size());
    state.counters["allocations_over_path"] = double(setup.allocationsOverPath);
    state.counters["rebuilds_over_path"] = double(setup.rebuildsOverPath);
    state.counters["speedup_vs_baseline"] = Speedup(setup.baselineSeconds, seconds, state.iterations());
}

BENCHMARK(BM_FieldMeshBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldMesh)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mower
