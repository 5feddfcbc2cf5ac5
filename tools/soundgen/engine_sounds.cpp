// The mower engine: a small single-cylinder putter. Each firing is a short noisy pulse that
// two exhaust resonances colour; cutting adds the blade's whirr and grass ticks. The driving
// and cutting loops hold a whole number of firings and wobble cycles, so they repeat with no
// seam; the shop preview is a one-shot rev.
// Limits: no load input; the game swaps the two loops by state and bends their pitch with speed.
#include <algorithm>
#include <cmath>

#include "tools/soundgen/catalogue.h"

namespace mower::soundgen {

namespace {

// Long enough that its governor wobble and firing accents never line up into a heard repeat;
// the game also bends its pitch with the mower's speed.
constexpr double kLoopSeconds = 6.0;

struct EngineTone {
    double bodyHz;  // main exhaust resonance
    double barkHz;  // upper resonance, the "bark" of each firing
    double drive;   // saturation into the body
    double hiss;    // share of broadband noise per firing
};

// One firing at `index`: a short rounded push and a noise burst, 4 ms long.
void Fire(Mix& mix, Rng& rng, std::int64_t index, double amplitude, double hiss) {
    const auto width = std::int64_t(0.0008 * kRate);
    const auto noiseLen = std::int64_t(0.004 * kRate);
    for (std::int64_t i = 0; i < noiseLen; ++i) {
        double v = hiss * rng.Bipolar() * std::exp(-double(i) / (0.0012 * kRate));
        if (i < width) v += std::sin(kPi * double(i) / double(width));
        mix.Add(index + i, amplitude * v);
    }
}

// Runs the firing pulses through the exhaust body.
void Body(Clip& clip, const EngineTone& tone) {
    Svf body, bark, air;
    Apply(clip, [&](double x) {
        // Phone speakers lose everything under ~300 Hz, so the bark carries the engine there.
        const double y = 0.5 * body.Process(x, tone.bodyHz, 3.0, kRate).band +
                         1.4 * bark.Process(x, tone.barkHz, 2.0, kRate).band +
                         0.4 * air.Process(x, 3500.0, 0.7, kRate).low;
        return std::tanh(tone.drive * y);
    });
}

// A loop of `firings` pulses over kLoopSeconds whose spacing wobbles `wobbleCycles` times
// per loop, like a governor hunting. The wobble is a warp of the pulse grid, so the count
// of firings per loop stays exact.
Clip EngineLoop(int firings, int wobbleCycles, double wobble, const EngineTone& tone, std::uint64_t seed) {
    const auto length = std::size_t(kLoopSeconds * kRate);
    Mix mix(kRate, length, true);
    Rng rng(seed);
    for (int j = 0; j < firings; ++j) {
        const double u = double(j) / firings;
        const double warped = u + wobble * std::sin(kTwoPi * wobbleCycles * u) / (kTwoPi * wobbleCycles);
        const double amplitude = (j % 2 == 0 ? 1.0 : 0.82) * rng.Range(0.92, 1.08);
        Fire(mix, rng, std::int64_t(std::llround(warped * double(length))), amplitude, tone.hiss);
    }
    Clip clip = mix.Take();
    Body(clip, tone);
    return clip;
}

// The engine runs under the music the whole match, so it stays well below it.
void Finish(Clip& clip) {
    NormalizeRms(clip, -22.0, 0.5);
    if (clip.loop) {
        // Nothing here is tied to a beat: search half a firing for the gentlest crossing.
        RotateToZeroCrossing(clip, 0.011);
    } else {
        PadFront(clip, 0.004);
    }
}

}  // namespace

// Driving: a steady putter at 46 firings a second.
Clip RenderEngineDrive() {
    const EngineTone tone{150.0, 820.0, 2.2, 0.45};
    Clip clip = EngineLoop(276, 5, 0.05, tone, 0xE061);
    // A faint gear whine, a whole number of cycles per loop.
    Mix mix(kRate, clip.samples.size(), true);
    mix.AddClip(clip, 1.0);
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
        mix.Add(std::int64_t(i), 0.05 * std::sin(kTwoPi * 276.0 * double(i) / kRate));
    }
    clip = mix.Take();
    Finish(clip);
    return clip;
}

// Cutting: the engine under load, the blade whirring and grass ticking off it.
Clip RenderEngineCut() {
    const EngineTone tone{165.0, 900.0, 2.8, 0.6};
    const Clip engine = EngineLoop(312, 7, 0.04, tone, 0xE062);
    const std::size_t length = engine.samples.size();
    Mix blade(kRate, length, true);
    Rng rng(0xB1ADE);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = double(i) / kRate;
        const double whirr = 0.55 + 0.45 * std::sin(kTwoPi * 34.0 * t);  // 204 passes per loop
        blade.Add(std::int64_t(i), whirr * rng.Bipolar());
    }
    for (int k = 0; k < 210; ++k) {
        const auto at = std::int64_t(rng.Range(0.0, double(length)));
        const double amp = rng.Range(1.0, 3.0);
        for (std::int64_t i = 0; i < std::int64_t(0.012 * kRate); ++i) {
            blade.Add(at + i, amp * rng.Bipolar() * std::exp(-double(i) / (0.003 * kRate)));
        }
    }
    Clip swish = blade.Take();
    Svf bp;
    Apply(swish, [&](double x) { return bp.Process(x, 2200.0, 1.3, kRate).band; });
    Mix mix(kRate, length, true);
    mix.AddClip(engine, 1.0);
    mix.AddClip(swish, 0.5);
    Clip clip = mix.Take();
    Finish(clip);
    return clip;
}

// Shop preview: idle, a quick rev when a skin is picked, and back down.
Clip RenderEngineRev() {
    const double seconds = 1.5;
    const auto length = std::size_t(seconds * kRate);
    Mix mix(kRate, length, false);
    Rng rng(0xE063);
    auto firingHz = [](double t) {
        if (t < 0.15) return 30.0;
        if (t < 0.55) return 30.0 + 50.0 * std::sin(0.5 * kPi * (t - 0.15) / 0.4);
        if (t < 0.75) return 80.0;
        return 35.0 + 45.0 * std::exp(-(t - 0.75) / 0.18);
    };
    double phase = 0.0;
    int count = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const double before = phase;
        phase += firingHz(double(i) / kRate) / kRate;
        if (i == 0 || std::floor(phase) > std::floor(before)) {
            Fire(mix, rng, std::int64_t(i), (count++ % 2 == 0 ? 1.0 : 0.82) * rng.Range(0.92, 1.08), 0.4);
        }
    }
    Clip clip = mix.Take();
    Body(clip, EngineTone{155.0, 860.0, 2.4, 0.5});
    TrimAndFade(clip, -60.0, 0.02, 0.25);
    Finish(clip);
    return clip;
}

}  // namespace mower::soundgen
