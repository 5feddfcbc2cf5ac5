// One-shot effects: the interface sounds (click, reward, dialog open) and the match hits
// (grass munch, fence crunch, bot eliminated, house or car crash, tree fall). Each is a few
// layers of the band's instruments and shaped noise, cut where its tail fades out.
// Limits: fixed takes, no variations per call; the game plays them at pitch 1.
#include <algorithm>
#include <cmath>
#include <utility>

#include "tools/soundgen/catalogue.h"
#include "tools/soundgen/instruments.h"

namespace mower::soundgen {

namespace {

Mix NewMix(double seconds) {
    return Mix(kRate, std::size_t(seconds * kRate), false);
}

Clip Finish(Clip clip, double peak) {
    // A phone's speaker plays nothing under ~150 Hz: the booms keep their thump an octave up
    // instead of spending the level on what nobody hears (two 12 dB stages at 130 Hz).
    Svf cut1, cut2;
    Apply(clip, [&](double x) {
        return cut2.Process(cut1.Process(x, 130.0, 0.707, clip.rate).high, 130.0, 0.707, clip.rate).high;
    });
    TrimAndFade(clip, -55.0, 0.001, 0.02);
    Normalize(clip, peak);
    PadFront(clip, 0.004);
    return clip;
}

// Adds `sample(t)` from `start` for `seconds`.
template <class F>
void Layer(Mix& mix, double start, double seconds, F&& sample) {
    const auto first = std::int64_t(std::llround(start * kRate));
    const auto count = std::int64_t(seconds * kRate);
    for (std::int64_t i = 0; i < count; ++i) mix.Add(first + i, sample(double(i) / kRate));
}

double Decay(double t, double tau) {
    return std::exp(-t / tau);
}

// A sine whose pitch glides exponentially from `from` to `to` with time constant `glide`.
struct Sweep {
    double from, to, glide;
    double phase = 0.0;
    double Next(double t) {
        phase += (to + (from - to) * Decay(t, glide)) / kRate;
        return std::sin(kTwoPi * phase);
    }
};

// A short band of noise: wood snaps, ticks and splinters.
void Snap(Mix& mix, Rng& rng, double start, double hz, double q, double tau, double gain) {
    Svf bp;
    Layer(mix, start, tau * 6.0,
          [&](double t) { return gain * Decay(t, tau) * bp.Process(rng.Bipolar(), hz, q, kRate).band; });
}

// A struck piece of metal: a handful of inharmonic partials.
void Clank(Mix& mix, double start, double hz, double gain) {
    static constexpr double kRatio[4] = {1.0, 1.59, 2.41, 3.17};
    Layer(mix, start, 0.5, [&](double t) {
        double y = 0.0;
        for (int p = 0; p < 4; ++p) y += std::sin(kTwoPi * hz * kRatio[p] * t) * Decay(t, 0.12 / (1.0 + p));
        return gain * 0.3 * std::min(1.0, t / 0.0005) * y;
    });
}

void Reverb(Clip& clip, double size, double wet) {
    Room room(clip.rate, size, 0.4, 0.7);
    Apply(clip, [&](double x) { return x + wet * room.Process(x); });
}

}  // namespace

// Interface click: a short wooden tap, the knock of a plastic button with a little body: a
// noise snap through two resonances and a few inharmonic partials of the struck key.
Clip RenderClick() {
    Mix mix = NewMix(0.12);
    Rng rng(0x5EED00);
    Svf snap, body;
    Layer(mix, 0.0, 0.1, [&](double t) {
        const double attack = std::min(1.0, t / 0.0004);
        const double noise = rng.Bipolar() * Decay(t, 0.004);
        const double knock = 0.9 * snap.Process(noise, 2600.0, 3.0, kRate).band +
                             0.6 * body.Process(noise, 900.0, 4.0, kRate).band;
        double key = 0.0;
        const double partials[4][2] = {{1180.0, 1.0}, {2710.0, 0.5}, {4300.0, 0.25}, {640.0, 0.35}};
        for (const auto& p : partials) key += p[1] * std::sin(kTwoPi * p[0] * t) * Decay(t, 0.014);
        return attack * (knock + 0.3 * key);
    });
    return Finish(mix.Take(), 0.7);
}

// Reward accepted: a rising bell arpeggio that ends in sparkles.
Clip RenderRewardAccept() {
    Mix mix = NewMix(2.0);
    const int arp[4] = {84, 88, 91, 96};  // C6 E6 G6 C7
    for (int i = 0; i < 4; ++i) {
        const Note n{0.065 * i, 0.1, double(arp[i]), 0.8};
        Glock(mix, n);
        Blip(mix, {n.time, 0.07, n.midi - 12.0, 0.5});
    }
    for (int midi : {84, 88, 91}) Glock(mix, {0.3, 0.5, double(midi), 0.45});
    Rng rng(0x5EED01);
    const int sparkle[5] = {96, 98, 100, 103, 105};  // C pentatonic, top octave
    for (int i = 0; i < 12; ++i) {
        const double t = 0.3 + 0.06 * i + rng.Range(0.0, 0.03);
        Glock(mix, {t, 0.05, double(sparkle[rng.NextU32() % 5]), 0.35 * (1.0 - i / 14.0)});
    }
    Clip clip = mix.Take();
    Reverb(clip, 0.8, 0.25);
    return Finish(std::move(clip), 0.85);
}

// Dialog opening: an airy swish up and a two-note chime.
Clip RenderDialogOpen() {
    Mix mix = NewMix(1.2);
    Rng rng(0x5EED02);
    Svf bp;
    Layer(mix, 0.0, 0.3, [&](double t) {
        const double u = t / 0.3;
        const double env = std::sin(kPi * u) * std::sin(kPi * u);
        return 0.5 * env * bp.Process(rng.Bipolar(), 300.0 + 2700.0 * u, 1.5, kRate).band;
    });
    for (const Note& n : {Note{0.08, 0.1, 79.0, 0.7}, Note{0.18, 0.3, 86.0, 0.8}}) {  // G5, D6
        Glock(mix, n);
        Marimba(mix, {n.time, n.length, n.midi, 0.5});
    }
    return Finish(mix.Take(), 0.8);
}

// Spare grass munch: two quick leafy chomps.
Clip RenderMunch() {
    Mix mix = NewMix(0.4);
    Rng rng(0x5EED03);
    for (double start : {0.0, 0.09}) {
        Svf bp;
        Sweep thump{220.0, 90.0, 0.02};
        Layer(mix, start, 0.12, [&](double t) {
            const double leaf = bp.Process(rng.Bipolar(), 2600.0, 0.9, kRate).band;
            return Decay(t, 0.025) * (0.8 * leaf + 0.5 * thump.Next(t) * std::min(1.0, t / 0.001));
        });
    }
    return Finish(mix.Take(), 0.75);
}

// Fences and bushes: a rattle of wooden snaps over a leaf rustle.
Clip RenderFenceCrunch() {
    Mix mix = NewMix(0.6);
    Rng rng(0x5EED04);
    double t = 0.0;
    for (int i = 0; i < 7; ++i) {
        Snap(mix, rng, t, rng.Range(1200.0, 3000.0), 4.0, rng.Range(0.008, 0.015), rng.Range(0.6, 1.0));
        Sweep knock{rng.Range(380.0, 520.0), 250.0, 0.02};
        Layer(mix, t, 0.08,
              [&](double u) { return 0.35 * Decay(u, 0.02) * knock.Next(u) * std::min(1.0, u / 0.0005); });
        t += rng.Range(0.02, 0.045);
    }
    Svf hp;
    Layer(mix, 0.0, 0.35, [&](double u) {
        const double flutter = 0.6 + 0.4 * std::sin(kTwoPi * 23.0 * u);
        const double env = std::min(1.0, u / 0.01) * Decay(u, 0.09);
        return 0.35 * env * flutter * hp.Process(rng.Bipolar(), 3000.0, 0.7, kRate).high;
    });
    return Finish(mix.Take(), 0.85);
}

// A bot eliminated: a bonk, a puff, and a bright "ta-da" for the player.
Clip RenderBotEliminated() {
    Mix mix = NewMix(1.2);
    Rng rng(0x5EED05);
    Sweep bonk{320.0, 90.0, 0.05};
    Layer(mix, 0.0, 0.3,
          [&](double t) { return 0.9 * std::min(1.0, t / 0.0005) * Decay(t, 0.12) * bonk.Next(t); });
    Svf puff;
    Layer(mix, 0.0, 0.35, [&](double t) {
        const double env = std::min(1.0, t / 0.005) * Decay(t, 0.07);
        return 0.6 * env * puff.Process(rng.Bipolar(), 800.0 + 1200.0 * Decay(t, 0.05), 1.2, kRate).band;
    });
    for (const Note& n : {Note{0.1, 0.08, 88.0, 0.6}, Note{0.2, 0.25, 95.0, 0.7}}) {  // E6, B6
        Blip(mix, {n.time, n.length, n.midi - 12.0, 0.7});
        Glock(mix, n);
    }
    return Finish(mix.Take(), 0.85);
}

// Houses and cars: a deep boom, a falling crash of rubble, metal clanks and debris ticks.
Clip RenderHouseCrash() {
    Mix mix = NewMix(1.8);
    Rng rng(0x5EED06);
    Sweep boom{90.0, 40.0, 0.15};
    Layer(mix, 0.0, 0.9,
          [&](double t) { return 0.5 * std::min(1.0, t / 0.002) * Decay(t, 0.3) * boom.Next(t); });
    // The rubble carries the crash on a phone speaker, where the boom is mostly felt.
    Svf lp, crunch;
    Layer(mix, 0.0, 1.4, [&](double t) {
        const double env = std::min(1.0, t / 0.004) * Decay(t, 0.4);
        const double x = rng.Bipolar();
        const double rubble = lp.Process(x, 400.0 + 5600.0 * Decay(t, 0.25), 0.8, kRate).low;
        return env * (0.8 * rubble + 1.2 * Decay(t, 0.2) * crunch.Process(x, 1100.0, 1.2, kRate).band);
    });
    for (int i = 0; i < 4; ++i)
        Clank(mix, rng.Range(0.0, 0.4), rng.Range(600.0, 1400.0), rng.Range(0.6, 0.9));
    for (int i = 0; i < 15; ++i) {
        const double t = rng.Range(0.1, 0.9);
        Snap(mix, rng, t, rng.Range(1500.0, 4500.0), 3.0, 0.006, 0.5 * (1.0 - t));
    }
    Clip clip = mix.Take();
    Reverb(clip, 1.0, 0.2);
    return Finish(std::move(clip), 0.88);
}

// Trees: a crack and splinters, a creak as it leans, leaves rushing, and the thud when it lands
// (the tree turns over in half a second).
Clip RenderTreeFall() {
    Mix mix = NewMix(1.5);
    Rng rng(0x5EED07);
    Snap(mix, rng, 0.0, 3500.0, 0.8, 0.005, 1.0);
    for (int i = 0; i < 9; ++i)
        Snap(mix, rng, rng.Range(0.0, 0.15), rng.Range(1800.0, 4000.0), 3.0, 0.004, 0.5);
    {
        Osc saw(Osc::Wave::Saw);
        Svf bp;
        Layer(mix, 0.05, 0.42, [&](double t) {
            const double hz = 140.0 - 70.0 * (t / 0.42) + 8.0 * std::sin(kTwoPi * 7.0 * t);
            const double env = std::sin(kPi * t / 0.42);
            return 0.45 * env * bp.Process(saw.Next(hz, kRate), 700.0, 3.0, kRate).band;
        });
    }
    {
        Svf bp;
        Layer(mix, 0.1, 0.55, [&](double t) {
            const double env = std::sin(kPi * t / 0.55);
            return 0.4 * env * bp.Process(rng.Bipolar(), 4000.0 - 2500.0 * (t / 0.55), 1.0, kRate).band;
        });
    }
    Sweep thud{150.0, 60.0, 0.04};
    Svf dirt;
    Layer(mix, 0.5, 0.6, [&](double t) {
        const double body = thud.Next(t) * Decay(t, 0.12);
        const double dust = dirt.Process(rng.Bipolar(), 600.0, 0.8, kRate).band * Decay(t, 0.1);
        return std::min(1.0, t / 0.002) * (0.6 * body + 1.2 * dust);
    });
    return Finish(mix.Take(), 0.88);
}

}  // namespace mower::soundgen
