// Renderer cost per frame on a match-sized scene: 60 grass regions (marching-squares meshes of
// 40 x 40 cells) and 200 props of four shapes and five colours, seen whole by a high camera.
// Regions are rebuilt 40 times a second at 60 frames a second, so each measured frame about two
// thirds of them carry a new mesh version.
//   BM_RenderFrameCpu: the CPU half alone (culling, batching, per-frame geometry), no GL.
//   BM_RenderFrameGl:  the whole renderer on a GL ES context (a hidden window; under Xvfb here,
//                      so the driver is Mesa's software one and GPU time is not the phone's).
//                      The time is the CPU time of Render(); waiting for the GPU is left out. With
//                      the software driver it is mostly the driver shading vertices inside the
//                      draw calls, which a phone's GPU does on its own; compare BM_RenderFrameCpu.
//                      `ratio` is that time over the same frame with no region rebuilt,
//                      measured interleaved in the same run: what the uploads cost.
//   BM_RenderDemo*:    the same two on the showcase scene (resources/scenes/Demo.json: props, a
//                      trail, sparks, 3D text, a full canvas with text in ten scripts).
// Counters: draw_calls and triangles per frame, visible renderers, mesh_uploads per frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/backends/gles/frame_builder.h"
#include "engine/backends/gles/hidden_gl_window.h"
#include "engine/backends/gles/renderer.h"
#include "engine/core/world.h"
#include "field/mesh_builder.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/screen.h"

namespace mower {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 540, kHeight = 960;
constexpr int kRegionsX = 6, kRegionsZ = 10, kCells = 40;
constexpr float kSquare = 0.1f;  // 40 cells of 0.1: regions of 4 x 4 units
constexpr int kProps = 200;
constexpr int kRebuiltPerFrame = 40;  // 40 rebuilds a second of each region, at 60 frames a second

struct Field {
    fs::path dir;
    std::vector<std::shared_ptr<Mesh>> regions;
    std::vector<std::vector<glm::vec2>> uvs;
    int next = 0;

    Field() {
        World::Get().Reset();
        dir = fs::temp_directory_path() / ("mower-render-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir / "scenes");
        std::ofstream(dir / "scenes" / "Bench.json") << R"({"roots": [
          {"name": "Camera", "tag": "MainCamera", "position": [0, 34, -24], "rotation": [52, 0, 0],
           "components": [{"type": "Camera", "fieldOfView": 60}]},
          {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light"}]}]})";
        Resources::SetRoot(dir.string());
        Screen::SetSize(kWidth, kHeight);
        SceneManager::LoadScene("Bench");
        World::Get().ApplyLoadNow();

        Material grass;
        grass.name = "bench/grass";
        grass.color = {0.36f, 0.68f, 0.25f, 1};
        MeshBuilder builder;
        std::vector<float> map((kCells + 1) * (kCells + 1));
        for (int r = 0; r < kRegionsX * kRegionsZ; ++r) {
            // Each region mown along a different path, so the meshes differ in size as in a match.
            for (int x = 0; x <= kCells; ++x)
                for (int y = 0; y <= kCells; ++y) {
                    const bool edge = x == 0 || y == 0 || x == kCells || y == kCells;
                    const float track = std::abs(std::sin(x * 0.21f + r) * 14.0f + 20.0f - float(y));
                    map[x * (kCells + 1) + y] = edge ? 0.0f : (track < 3.0f + r % 4 ? 0.2f : 1.0f);
                }
            builder.GenerateMesh(map, kCells + 1, kCells + 1, kSquare);
            auto mesh = std::make_shared<Mesh>();
            mesh->SetVertices(builder.vertices());
            mesh->SetNormals(builder.normals());
            mesh->SetUV(builder.uvs());
            mesh->SetTriangles(
                std::vector<std::uint32_t>(builder.triangles().begin(), builder.triangles().end()));
            uvs.push_back(builder.uvs());
            regions.push_back(mesh);

            GameObject* go = CreateGameObject("Region" + std::to_string(r));
            go->transform().SetLocalPosition({(r % kRegionsX - kRegionsX / 2.0f + 0.5f) * kCells * kSquare,
                                              0.0f,
                                              (r / kRegionsX - kRegionsZ / 2.0f + 0.5f) * kCells * kSquare});
            go->transform().SetLocalEulerAngles({90, 0, 0});  // the builder's sheet faces -Z; lay it down
            go->AddComponent<MeshFilter>()->SetMesh(mesh);
            go->AddComponent<MeshRenderer>()->SetMaterial(grass);
        }

        const char* shapes[] = {"cube", "cylinder", "cone", "sphere"};
        const Color colours[] = {{0.9f, 0.3f, 0.2f, 1},
                                 {0.2f, 0.5f, 0.9f, 1},
                                 {0.95f, 0.8f, 0.2f, 1},
                                 {0.5f, 0.3f, 0.2f, 1},
                                 {0.2f, 0.6f, 0.3f, 1}};
        for (int i = 0; i < kProps; ++i) {
            GameObject* go = CreateGameObject("Prop" + std::to_string(i));
            const float fx = std::fmod(i * 0.618034f, 1.0f) - 0.5f,
                        fz = std::fmod(i * 0.381966f + 0.1f, 1.0f) - 0.5f;
            go->transform().SetLocalPosition(
                {fx * kRegionsX * kCells * kSquare, 0.5f, fz * kRegionsZ * kCells * kSquare});
            go->transform().SetLocalEulerAngles({0, float(i * 37 % 360), 0});
            go->transform().SetLocalScale(glm::vec3(0.6f + float(i % 5) * 0.2f));
            go->AddComponent<MeshFilter>()->mesh = shapes[i % 4];
            Material m;
            m.name = "bench/prop";
            m.color = colours[i % 5];
            go->AddComponent<MeshRenderer>()->SetMaterial(m);
        }
        World::Get().Frame(1.0f / 60.0f);
    }
    ~Field() {
        World::Get().Reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The next kRebuiltPerFrame regions get a new version, round the field.
    void Rebuild() {
        for (int k = 0; k < kRebuiltPerFrame; ++k) {
            const std::size_t r = std::size_t(next++ % int(regions.size()));
            regions[r]->SetUV(uvs[r]);
        }
    }
};

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_RenderFrameCpu(benchmark::State& state) {
    Field field;
    FrameBuilder builder;
    int drawCalls = 0, visible = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field.Rebuild();
        state.ResumeTiming();
        const DrawList& list = builder.Build(kWidth, kHeight);
        drawCalls = list.DrawCalls();
        visible = list.visibleRenderers;
        benchmark::DoNotOptimize(list.instances.data());
    }
    state.counters["draw_calls"] = drawCalls;
    state.counters["visible"] = visible;
}
BENCHMARK(BM_RenderFrameCpu)->Unit(benchmark::kMillisecond);

void BM_RenderFrameGl(benchmark::State& state) {
    HiddenGlWindow window(kWidth, kHeight);
    if (!window.ok())
        return state.SkipWithError(("needs a display (run under xvfb-run): " + window.error()).c_str());
    Field field;
    auto renderer = MakeGlesRenderer();
    if (!renderer->Init()) return state.SkipWithError("the renderer's shaders did not build");
    renderer->Render(kWidth, kHeight);  // first uploads of everything
    window.Finish();
    double rebuilt = 0, still = 0;
    long uploads = 0;
    FrameStats stats;
    for (auto _ : state) {
        field.Rebuild();
        auto t0 = Clock::now();
        renderer->Render(kWidth, kHeight);
        auto t1 = Clock::now();
        stats = renderer->LastFrame();
        uploads += stats.meshUploads;
        window.Finish();
        // The same frame with nothing rebuilt, for the ratio.
        auto t2 = Clock::now();
        renderer->Render(kWidth, kHeight);
        auto t3 = Clock::now();
        window.Finish();
        rebuilt += Seconds(t0, t1);
        still += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t0, t1));
    }
    const double n = double(state.iterations());
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
    state.counters["visible"] = stats.visible;
    state.counters["mesh_uploads"] = double(uploads) / n;
    state.counters["static_ms"] = still * 1e3 / n;
    state.counters["ratio"] = still > 0 ? rebuilt / still : 0;
}
BENCHMARK(BM_RenderFrameGl)->UseManualTime()->Unit(benchmark::kMillisecond);

// The showcase scene from the real resources folder, run one simulated second in.
struct Demo {
    Demo() {
        World::Get().Reset();
        Resources::SetRoot(std::string(MOWER_SOURCE_DIR) + "/resources");
        Screen::SetSize(kWidth, kHeight);
        SceneManager::LoadScene("Demo");
        World::Get().ApplyLoadNow();
        for (int i = 0; i < 60; ++i) World::Get().Frame(1.0f / 60.0f);
    }
    ~Demo() { World::Get().Reset(); }
};

void BM_RenderDemoCpu(benchmark::State& state) {
    Demo demo;
    FrameBuilder builder;
    builder.Build(kWidth, kHeight);  // fonts, pictures and glyphs on first use
    int drawCalls = 0;
    for (auto _ : state) {
        const DrawList& list = builder.Build(kWidth, kHeight);
        drawCalls = list.DrawCalls();
        benchmark::DoNotOptimize(list.uiVertices.data());
    }
    state.counters["draw_calls"] = drawCalls;
}
BENCHMARK(BM_RenderDemoCpu)->Unit(benchmark::kMillisecond);

void BM_RenderDemoGl(benchmark::State& state) {
    HiddenGlWindow window(kWidth, kHeight);
    if (!window.ok())
        return state.SkipWithError(("needs a display (run under xvfb-run): " + window.error()).c_str());
    Demo demo;
    auto renderer = MakeGlesRenderer();
    if (!renderer->Init()) return state.SkipWithError("the renderer's shaders did not build");
    renderer->Render(kWidth, kHeight);
    window.Finish();
    FrameStats stats;
    for (auto _ : state) {
        auto t0 = Clock::now();
        renderer->Render(kWidth, kHeight);
        auto t1 = Clock::now();
        stats = renderer->LastFrame();
        window.Finish();
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
}
BENCHMARK(BM_RenderDemoGl)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mower
