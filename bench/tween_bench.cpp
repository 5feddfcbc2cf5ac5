// The tween pass with 1,000 running tweens (a third each: local moves, scales, colours of a
// component), against a plain loop writing the same values straight into the same objects. The
// counter `us_per_frame` is the pass's cost per frame; `ratio` is that over the plain loop's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/core/tween/tween_system.h"
#include "engine/core/world.h"
#include "platform/engine.h"
#include "platform/tween.h"

namespace mower {

class BenchTinted : public Component {
    MOWER_COMPONENT(BenchTinted, Component)
public:
    Color color;
};
MOWER_REGISTER(BenchTinted)

namespace {

constexpr int kTweens = 1000;
constexpr float kFrame = 1.0f / 60.0f;

struct Field {
    std::vector<GameObject*> objects;
    std::vector<BenchTinted*> tints;
    Field() {
        World::Get().Reset();
        GameObject* root = CreateGameObject("root");
        for (int i = 0; i < kTweens; ++i) {
            GameObject* go = CreateGameObject("o", root);
            objects.push_back(go);
            auto* tint = go->AddComponent<BenchTinted>();
            tints.push_back(tint);
            const float d =
                0.5f + 0.001f * static_cast<float>(i);  // staggered so loops wrap on different frames
            switch (i % 3) {
                case 0:
                    Tween::LocalMove(go, {1, 2, 3}, d).SetLoops(-1, LoopMode::Yoyo);
                    break;
                case 1:
                    Tween::Scale(go, 1.5f, d).SetEase(Ease::Flash).SetLoops(-1, LoopMode::Yoyo);
                    break;
                case 2:
                    Tween::ToColor(tint, Color{0, 0, 0, 0}, d).SetLoops(-1);
                    break;
            }
        }
        World::Get().Frame(kFrame);  // start values read
    }
    ~Field() { World::Get().Reset(); }
};

// Advances game time and runs only the tween pass, so the figure is the tweens' own cost.
void TweenPass() {
    World& w = World::Get();
    w.gameTime += kFrame;
    w.realTime += kFrame;
    detail::TweenSystem::Get().Update();
}

// What the pass does, written by hand: the same curves into the same fields.
void PlainPass(Field& f, double t) {
    for (int i = 0; i < kTweens; ++i) {
        const float d = 0.5f + 0.001f * static_cast<float>(i);
        const double q = t / d;
        const auto loop = static_cast<long long>(q);
        float p = static_cast<float>(q - static_cast<double>(loop));
        Transform& tr = f.objects[static_cast<std::size_t>(i)]->transform();
        switch (i % 3) {
            case 0:
                if (loop % 2) p = 1 - p;
                p = p * (2 - p);
                tr.SetLocalPosition(glm::vec3(1, 2, 3) * p);
                break;
            case 1: {
                if (loop % 2) p = 1 - p;
                const float u = 1 - p;
                p = p < 0.5f ? 4 * p * p * p : 1 - 4 * u * u * u;
                tr.SetLocalScale(glm::vec3(1.0f + 0.5f * p));
                break;
            }
            case 2: {
                p = p * (2 - p);
                f.tints[static_cast<std::size_t>(i)]->color = {1 - p, 1 - p, 1 - p, 1 - p};
                break;
            }
        }
    }
}

void BM_TweenPass(benchmark::State& state) {
    Field field;
    for (auto _ : state) TweenPass();
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_TweenPass)->Unit(benchmark::kMicrosecond);

// Both in one run, interleaved, so the ratio does not depend on machine noise between runs.
void BM_TweenRatio(benchmark::State& state) {
    Field field;
    using clock = std::chrono::steady_clock;
    double tweens = 0, plain = 0, t = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        TweenPass();
        auto t1 = clock::now();
        t += kFrame;
        PlainPass(field, t);
        benchmark::ClobberMemory();
        auto t2 = clock::now();
        tweens += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = tweens * 1e6 / frames;
    state.counters["plain_us_per_frame"] = plain * 1e6 / frames;
    state.counters["ratio"] = plain > 0 ? tweens / plain : 0;
    state.counters["live"] = Tweens::ActiveCount();
}
BENCHMARK(BM_TweenRatio)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mower
