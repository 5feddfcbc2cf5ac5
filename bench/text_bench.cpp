// Text layout costs: a UI label laid out again with its glyphs already in the atlas (what a
// changing score label pays each frame), the first layout that rasterizes them, and a best-fit
// search. `ratio` in BM_TextLayoutRatio is a warm layout's cost per character divided by plain
// UTF-8 decoding of the same text, measured interleaved in one run. BM_Text200LabelsCachedVsFresh
// lays out a screenful of 200 mixed-script labels (HUD counts, Arabic, Persian, Hindi, Thai,
// Japanese, Chinese) with the shaping caches and without, interleaved; `cached_percent` is the
// cached relayout's best time as a share of the fresh one's, and the goal is under 5 %.
// BM_TextThaiLineBreaks finds the line breaks of the consent window's longest Thai text (the
// rules and the word dictionary) and lays the same text out fresh (no caches, which also finds
// them), interleaved; `breaks_percent` is the breaks' share of the fresh layout, and the goal is
// under half of it (the dictionary's pass is most of it: about a quarter of a microsecond per
// Thai code point).
// Needs the installed fonts (resources/fonts.json); skips itself without them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/text/font_set.h"
#include "engine/core/text/glyph_atlas.h"
#include "engine/core/text/line_break.h"
#include "engine/core/text/text_layout.h"
#include "engine/core/text/utf8.h"

namespace mower {
namespace {

const char* const kLatin =
    "Cut the grass, grow your mower and push the bots off the field before the timer runs out. "
    "Every level makes you bigger and faster; pick up boosts for speed and experience.";
// 日本語: the same idea in Japanese, wrapped between any two characters.
const char* const kJapanese =
    "\xE8\x8D\x89\xE3\x82\x92\xE5\x88\x88\xE3\x81\xA3\xE3\x81\xA6\xE8\x8A\x9D\xE5\x88\x88\xE3\x82\x8A"
    "\xE6\xA9\x9F\xE3\x82\x92\xE5\xA4\xA7\xE3\x81\x8D\xE3\x81\x8F\xE3\x81\x97\xE3\x80\x81\xE6\x99\x82"
    "\xE9\x96\x93\xE5\x86\x85\xE3\x81\xAB\xE3\x83\x9C\xE3\x83\x83\xE3\x83\x88\xE3\x82\x92\xE5\x80\x92"
    "\xE3\x81\x9D\xE3\x81\x86\xE3\x80\x82\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB\xE3\x81\x8C\xE4\xB8\x8A"
    "\xE3\x81\x8C\xE3\x82\x8B\xE3\x81\xBB\xE3\x81\xA9\xE5\xA4\xA7\xE3\x81\x8D\xE3\x81\x8F\xE3\x80\x81"
    "\xE9\x80\x9F\xE3\x81\x8F\xE3\x81\xAA\xE3\x82\x8B\xE3\x80\x82";

struct Text {
    FontSet fonts;
    std::unique_ptr<GlyphAtlas> atlas;
    std::unique_ptr<TextLayout> layout;
    TextStyle style;
    glm::vec2 rect{400, 300};
    bool ok = false;

    Text() {
        fonts.LoadConfigFile(std::string(MOWER_SOURCE_DIR) + "/resources/fonts.json");
        ok = fonts.PrimaryFont(FontRole::Ui) >= 0;
        atlas = std::make_unique<GlyphAtlas>(fonts);
        layout = std::make_unique<TextLayout>(fonts, *atlas);
        style.fontSize = 24;
        style.alignH = TextAlignH::Center;
    }
};

void LayoutWarm(benchmark::State& state, const char* text) {
    Text t;
    if (!t.ok) return state.SkipWithError("fonts are not installed");
    t.layout->Layout(text, t.style, t.rect);  // rasterize once
    for (auto _ : state) benchmark::DoNotOptimize(t.layout->Layout(text, t.style, t.rect));
    state.SetItemsProcessed(state.iterations() * std::int64_t(DecodeUtf8(text).size()));
}

void BM_TextLayoutWarmLatin(benchmark::State& state) {
    LayoutWarm(state, kLatin);
}
BENCHMARK(BM_TextLayoutWarmLatin)->Unit(benchmark::kMicrosecond);

void BM_TextLayoutWarmJapanese(benchmark::State& state) {
    LayoutWarm(state, kJapanese);
}
BENCHMARK(BM_TextLayoutWarmJapanese)->Unit(benchmark::kMicrosecond);

// A fresh atlas each time: every glyph is rasterized and packed (fonts stay loaded).
void BM_TextLayoutColdAtlas(benchmark::State& state) {
    Text t;
    if (!t.ok) return state.SkipWithError("fonts are not installed");
    t.layout->Layout(kLatin, t.style, t.rect);
    for (auto _ : state) {
        state.PauseTiming();
        GlyphAtlas atlas(t.fonts, 1024, 1024);
        TextLayout layout(t.fonts, atlas);
        state.ResumeTiming();
        benchmark::DoNotOptimize(layout.Layout(kLatin, t.style, t.rect));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(DecodeUtf8(kLatin).size()));
}
BENCHMARK(BM_TextLayoutColdAtlas)->Unit(benchmark::kMicrosecond);

void BM_TextFitFontSize(benchmark::State& state) {
    Text t;
    if (!t.ok) return state.SkipWithError("fonts are not installed");
    for (auto _ : state) benchmark::DoNotOptimize(t.layout->FitFontSize(kLatin, t.style, t.rect, 8, 72));
}
BENCHMARK(BM_TextFitFontSize)->Unit(benchmark::kMicrosecond);

void BM_TextLayoutRatio(benchmark::State& state) {
    Text t;
    if (!t.ok) return state.SkipWithError("fonts are not installed");
    t.layout->Layout(kLatin, t.style, t.rect);
    using clock = std::chrono::steady_clock;
    double layout = 0, decode = 0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        benchmark::DoNotOptimize(t.layout->Layout(kLatin, t.style, t.rect));
        const auto t1 = clock::now();
        benchmark::DoNotOptimize(DecodeUtf8(kLatin));
        const auto t2 = clock::now();
        layout += std::chrono::duration<double>(t1 - t0).count();
        decode += std::chrono::duration<double>(t2 - t1).count();
    }
    const double chars = double(state.iterations()) * double(DecodeUtf8(kLatin).size());
    state.counters["layout_ns_per_char"] = layout * 1e9 / chars;
    state.counters["decode_ns_per_char"] = decode * 1e9 / chars;
    state.counters["ratio"] = decode > 0 ? layout / decode : 0;
}
BENCHMARK(BM_TextLayoutRatio)->Unit(benchmark::kMicrosecond);

std::vector<std::string> MixedLabels() {
    const char* const kinds[] = {
        "Kills: ",
        "الإقصاءات: ",
        "\u0627\u062C\u0645\u0639 \u0646\u0642\u0627\u0637 \u0627\u0644\u0631\u062A\u0628\u0629 ",  // Arabic
        "ما به حریم خصوصی شما احترام می‌گذاریم ",
        "हम आपकी गोपनीयता का सम्मान करते हैं ",
        "เราเคารพความเป็นส่วนตัวของคุณ ",
        "小さい芝刈り機を倒そう！",
        "我们尊重您的隐私 ",
        "Level ",
        "Cut the grass and grow your mower ",
    };
    std::vector<std::string> labels;
    for (int i = 0; i < 200; ++i) labels.push_back(std::string(kinds[i % 10]) + std::to_string(i));
    return labels;
}

void BM_Text200LabelsCachedVsFresh(benchmark::State& state) {
    Text cached;
    if (!cached.ok) return state.SkipWithError("fonts are not installed");
    TextLayout fresh(cached.fonts, *cached.atlas);
    fresh.SetCaching(false);
    const std::vector<std::string> labels = MixedLabels();
    TextStyle style = cached.style;
    const glm::vec2 rect{300, 120};
    for (const std::string& l : labels) cached.layout->Layout(l, style, rect);  // shape and rasterize once

    // This thread's CPU time, so other programs on a busy machine do not tilt the ratio.
    const auto cpu = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    };
    double cachedSeconds = 0, freshSeconds = 0, cachedBest = 1e9, freshBest = 1e9;
    for (auto _ : state) {
        const double t0 = cpu();
        for (const std::string& l : labels) benchmark::DoNotOptimize(fresh.Layout(l, style, rect));
        const double t1 = cpu();
        for (const std::string& l : labels) benchmark::DoNotOptimize(cached.layout->Layout(l, style, rect));
        const double t2 = cpu();
        freshSeconds += t1 - t0;
        cachedSeconds += t2 - t1;
        freshBest = std::min(freshBest, t1 - t0);
        cachedBest = std::min(cachedBest, t2 - t1);
    }
    const double n = double(state.iterations());
    // The best of each, so a moment of cache trouble from another program does not decide.
    const double percent = freshBest > 0 ? 100.0 * cachedBest / freshBest : 0;
    state.counters["fresh_us_per_200"] = freshSeconds * 1e6 / n;
    state.counters["cached_us_per_200"] = cachedSeconds * 1e6 / n;
    state.counters["cached_percent"] = percent;
    if (percent >= 5.0)
        state.SkipWithError(("a cached relayout costs " + std::to_string(percent) +
                             " % of a fresh one; the goal is under 5 %")
                                .c_str());
}
BENCHMARK(BM_Text200LabelsCachedVsFresh)->Unit(benchmark::kMillisecond);

// The first start's notice in Thai (PrivacyPolicy.LostIntenetConnection): 93 code points, three
// runs of Thai without spaces between their words.
const char* const kThaiNotice = "สำหรับการเปิดแอปครั้งแรก คุณต้องยอมรับข้อกำหนดการใช้งานฉบับปัจจุบัน ต้องเชื่อมต่ออินเทอร์เน็ต";

void BM_TextThaiLineBreaks(benchmark::State& state) {
    Text t;
    if (!t.ok) return state.SkipWithError("fonts are not installed");
    TextLayout fresh(t.fonts, *t.atlas);
    fresh.SetCaching(false);
    TextStyle style = t.style;
    style.fontSize = 42;
    style.language = "th";
    const glm::vec2 box{840, 300};  // the notice's box on the reference canvas
    const std::u32string text = DecodeUtf8(kThaiNotice);
    std::vector<LineBreak> breaks;
    fresh.Layout(kThaiNotice, style, box);  // rasterize once
    const auto cpu = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    };
    double breakBest = 1e9, layoutBest = 1e9, breakSeconds = 0;
    for (auto _ : state) {
        const double t0 = cpu();
        for (int i = 0; i < 20; ++i) {
            FindLineBreaks(text, style.language, breaks);
            benchmark::DoNotOptimize(breaks.data());
        }
        const double t1 = cpu();
        for (int i = 0; i < 20; ++i) benchmark::DoNotOptimize(fresh.Layout(kThaiNotice, style, box));
        const double t2 = cpu();
        breakSeconds += t1 - t0;
        breakBest = std::min(breakBest, t1 - t0);
        layoutBest = std::min(layoutBest, t2 - t1);
    }
    const double percent = layoutBest > 0 ? 100.0 * breakBest / layoutBest : 0;
    state.counters["breaks_us"] = breakSeconds * 1e6 / double(state.iterations()) / 20;
    state.counters["layout_us"] = layoutBest * 1e6 / 20;
    state.counters["breaks_percent"] = percent;
    if (percent >= 50.0)
        state.SkipWithError(("finding the Thai line breaks costs " + std::to_string(percent) +
                             " % of a fresh layout; the goal is under 50 %")
                                .c_str());
}
BENCHMARK(BM_TextThaiLineBreaks)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mower
