// The band (see instruments.h).
#include "tools/soundgen/instruments.h"

#include <algorithm>
#include <cmath>

namespace mower::soundgen {

namespace {

// Calls `sample(t)` for `seconds` from the note's start and adds the result into the mix.
template <class F>
void Render(Mix& mix, const Note& note, double seconds, F&& sample) {
    const double rate = mix.Rate();
    // The start is rounded to the nearest sample, but t counts from exactly 0. At a rate of 48000,
    // a note at 0.5 s starts at sample 24000.
    const auto start = std::int64_t(std::llround(note.time * rate));
    const auto count = std::int64_t(seconds * rate);
    // sample runs once per output sample, in rising time. The instruments rely on this, as their
    // lambdas advance filters, oscillators, noise and phase on each call.
    for (std::int64_t i = 0; i < count; ++i) mix.Add(start + i, sample(double(i) / rate));
}

// tau is the time to fall to about 37%; after five of them less than 1% is left.
double Decay(double t, double tau) {
    return std::exp(-t / tau);
}

// A millisecond ramp keeps sine attacks from clicking.
double Onset(double t) {
    return std::min(1.0, t / 0.001);
}

}  // namespace

// Time counts in 1/48000 s whatever the mix rate, and pitch in sixteenths of a semitone; velocity
// and length play no part. The salt gives instruments different noise on the same note. For time
// 1.0, midi 60 and salt 11 the seed is 48000144000 + 7602240 + 11 = 48007746251.
std::uint64_t NoteSeed(const Note& note, std::uint64_t salt) {
    return std::uint64_t(std::llround(note.time * 48000.0)) * 1000003ull +
           std::uint64_t(std::llround(note.midi * 16.0)) * 7919ull + salt;
}

void Play(Mix& mix, Instrument instrument, const std::vector<Note>& notes) {
    for (const Note& n : notes) instrument(mix, n);
}

void Marimba(Mix& mix, const Note& note) {
    const double f = MidiToHz(note.midi);
    // Higher bars ring shorter: 0.45 s at 440 Hz, about 0.37 s at 880 Hz. The note's written
    // length is not used; the render lasts five tau, capped at 1.6 s, and the cap applies below
    // roughly 1370 Hz.
    const double tau = 0.45 * std::pow(440.0 / f, 0.3);
    const double rate = mix.Rate();
    Rng rng(NoteSeed(note, 11));
    Svf click;
    Render(mix, note, std::min(1.6, tau * 5.0), [&](double t) {
        double y = 0.75 * std::sin(kTwoPi * f * t) * Decay(t, tau);
        y += 0.22 * std::sin(kTwoPi * 3.93 * f * t) * Decay(t, tau * 0.15);
        // Left out near half the sample rate, where it would alias; at 48000 that is from about
        // 2087 Hz up.
        if (9.2 * f < rate * 0.4) y += 0.06 * std::sin(kTwoPi * 9.2 * f * t) * Decay(t, 0.02);
        y += 0.12 * click.Process(rng.Bipolar(), 2500.0, 0.7, rate).band * Decay(t, 0.004);
        return note.velocity * Onset(t) * y;
    });
}

void Glock(Mix& mix, const Note& note) {
    const double f = MidiToHz(note.midi);
    const double rate = mix.Rate();
    static constexpr double kRatio[4] = {1.0, 2.76, 5.40, 8.93};
    // The amplitudes add up to 0.99, so the partials together stay under 1 at full velocity.
    static constexpr double kAmp[4] = {0.6, 0.22, 0.12, 0.05};
    static constexpr double kTau[4] = {0.9, 0.35, 0.15, 0.06};
    Render(mix, note, 2.2, [&](double t) {
        double y = 0.0;
        for (int p = 0; p < 4; ++p) {
            // Each partial is dropped on its own as it nears half the sample rate, so high notes
            // lose the upper ones first.
            if (kRatio[p] * f < rate * 0.42)
                y += kAmp[p] * std::sin(kTwoPi * kRatio[p] * f * t) * Decay(t, kTau[p]);
        }
        return note.velocity * Onset(t) * y;
    });
}

void Pluck(Mix& mix, const Note& note) {
    const double f = MidiToHz(note.midi);
    const double rate = mix.Rate();
    // The two-point average adds half a sample to the loop, so take it off the delay.
    const double period = rate / f - 0.5;
    // The burst must cover the loop's longest look back, one sample beyond the period. At 48000
    // and 440 Hz the period is 108.59, so the burst is 111 samples and the first feedback step
    // reads no earlier than position 1.41.
    const auto burst = std::size_t(std::ceil(period)) + 2;
    // A note of 0.5 s gets a 0.62 s buffer; the gate below is held until 0.52 s and spends its 0.1
    // s release on the rest.
    const double seconds = std::min(2.0, note.length + 0.12);
    const auto count = std::size_t(seconds * rate);
    std::vector<double> y(count, 0.0);
    Rng rng(NoteSeed(note, 23));
    Svf tone;
    // A harder pluck starts brighter: the cutoff runs from 1800 Hz at velocity 0 to 4300 Hz at 1.
    // The min keeps a very short note inside the buffer.
    for (std::size_t i = 0; i < std::min(burst, count); ++i) {
        y[i] = tone.Process(rng.Bipolar(), 1800.0 + 2500.0 * note.velocity, 0.7, rate).low;
    }
    auto read = [&](double pos) {
        if (pos < 0.0) return 0.0;
        const auto i = std::size_t(pos);
        const double frac = pos - double(i);
        return y[i] * (1.0 - frac) + (i + 1 < count ? y[i + 1] * frac : 0.0);
    };
    for (std::size_t i = burst; i < count; ++i) {
        const double back = double(i) - period;
        // y is both delay line and output. Averaging two neighbours dulls the highs on each pass,
        // and 0.996 sets the overall fade. High notes make more passes a second, so they die
        // sooner.
        y[i] = 0.996 * 0.5 * (read(back) + read(back - 1.0));
    }
    const Adsr gate{0.0, 0.0, 1.0, 0.1};
    const auto start = std::int64_t(std::llround(note.time * rate));
    for (std::size_t i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        mix.Add(start + std::int64_t(i), 1.4 * note.velocity * y[i] * gate.At(t, seconds - 0.1));
    }
}

void Whistle(Mix& mix, const Note& note) {
    const double f = MidiToHz(note.midi);
    const double rate = mix.Rate();
    const Adsr env{0.03, 0.12, 0.85, 0.09};
    Rng rng(NoteSeed(note, 31));
    Svf breath;
    double phase = 0.0;
    Render(mix, note, env.Length(note.length), [&](double t) {
        // Vibrato waits 0.12 s, then grows to its full 0.6% depth at 0.32 s, so short notes stay
        // straight.
        const double depth = 0.006 * std::clamp((t - 0.12) / 0.2, 0.0, 1.0);
        // The note starts 1.2% flat and slides up within a few hundredths of a second.
        const double hz = f * (1.0 - 0.012 * Decay(t, 0.03)) * (1.0 + depth * std::sin(kTwoPi * 5.5 * t));
        // Phase is summed step by step because the pitch moves; sin(2 pi hz t) with a changing hz
        // would bend wrongly. Dropping whole cycles leaves both the fundamental and its double
        // unchanged.
        phase += hz / rate;
        phase -= std::floor(phase);
        double y = std::sin(kTwoPi * phase) + 0.08 * std::sin(2.0 * kTwoPi * phase);
        y += 0.05 * breath.Process(rng.Bipolar(), 2.0 * f, 2.0, rate).band;
        return 0.8 * note.velocity * env.At(t, note.length) * y;
    });
}

void Chip(Mix& mix, const Note& note) {
    const double f = MidiToHz(note.midi);
    const double rate = mix.Rate();
    const Adsr env{0.004, 0.15, 0.65, 0.07};
    Osc a(Osc::Wave::Square), b(Osc::Wave::Square, 0.37);
    Svf lp;
    Render(mix, note, env.Length(note.length), [&](double t) {
        const double vib = 1.0 + 0.004 * std::clamp((t - 0.2) / 0.2, 0.0, 1.0) * std::sin(kTwoPi * 6.0 * t);
        // The pair beats at 0.6% of the pitch, about 2.6 times a second at 440 Hz. Both share one
        // vibrato factor, so the detune ratio holds.
        const double y = 0.5 * (a.Next(f * 1.003 * vib, rate, 0.3) + b.Next(f * 0.997 * vib, rate, 0.3));
        // At velocity 1 the cutoff falls from 4900 Hz towards 900; softer notes start duller.
        const double cutoff = 900.0 + 4000.0 * note.velocity * Decay(t, 0.15);
        return 0.7 * note.velocity * env.At(t, note.length) * lp.Process(y, cutoff, 1.2, rate).low;
    });
}

void Bass(Mix& mix, const Note& note) {
    const double f = MidiToHz(note.midi);
    const double rate = mix.Rate();
    const Adsr env{0.003, 0.12, 0.6, 0.04};
    Osc saw(Osc::Wave::Saw), sub(Osc::Wave::Sine);
    Svf lp;
    Render(mix, note, env.Length(note.length), [&](double t) {
        // The sine runs at the saw's own pitch, not an octave below, and firms up the fundamental.
        const double y = 0.5 * saw.Next(f, rate) + 0.8 * sub.Next(f, rate);
        const double cutoff = 250.0 + 900.0 * note.velocity * Decay(t, 0.08);
        return 0.8 * note.velocity * env.At(t, note.length) * lp.Process(y, cutoff, 1.0, rate).low;
    });
}

void Pad(Mix& mix, const Note& note) {
    const double f = MidiToHz(note.midi);
    const double rate = mix.Rate();
    const Adsr env{0.25, 0.4, 0.8, 0.5};
    Osc a(Osc::Wave::Saw, 0.0), b(Osc::Wave::Saw, 0.33), c(Osc::Wave::Saw, 0.71);
    Svf lp;
    Render(mix, note, env.Length(note.length), [&](double t) {
        // The outer saws sit about 8 cents either side of the middle one; dividing by three keeps
        // the sum in a single saw's range.
        const double y = (a.Next(f * 0.9954, rate) + b.Next(f, rate) + c.Next(f * 1.0046, rate)) / 3.0;
        return 0.6 * note.velocity * env.At(t, note.length) * lp.Process(y, 1400.0, 0.7, rate).low;
    });
}

void Blip(Mix& mix, const Note& note) {
    const double f = MidiToHz(note.midi);
    const double rate = mix.Rate();
    const Adsr env{0.002, 0.06, 0.25, 0.03};
    Osc sq(Osc::Wave::Square);
    Svf lp;
    Render(mix, note, env.Length(note.length), [&](double t) {
        return 0.5 * note.velocity * env.At(t, note.length) *
               lp.Process(sq.Next(f, rate), 3000.0, 0.8, rate).low;
    });
}

void Kick(Mix& mix, const Note& note) {
    const double rate = mix.Rate();
    Rng rng(NoteSeed(note, 41));
    double phase = 0.0;
    Render(mix, note, 0.45, [&](double t) {
        // The pitch drops from 168 Hz towards 48. Phase counts cycles, and reaches only about 26
        // over the note, so it needs no wrapping.
        phase += (48.0 + 120.0 * Decay(t, 0.035)) / rate;
        const double body = std::sin(kTwoPi * phase) * Decay(t, 0.28) * std::min(1.0, t / 0.0005);
        const double click = 0.2 * rng.Bipolar() * Decay(t, 0.002);
        // Dividing by tanh(1.5) maps an input of 1 back to 1 after the saturation.
        return note.velocity * std::tanh(1.5 * (body + click)) / std::tanh(1.5);
    });
}

void Snare(Mix& mix, const Note& note) {
    const double rate = mix.Rate();
    Rng rng(NoteSeed(note, 43));
    Svf band;
    Render(mix, note, 0.3, [&](double t) {
        double y = 0.45 * std::sin(kTwoPi * 185.0 * t) * Decay(t, 0.05);
        y += 0.25 * std::sin(kTwoPi * 330.0 * t) * Decay(t, 0.03);
        // Band and high come from one call, since a second would advance the filter twice per
        // sample.
        const Svf::Out n = band.Process(rng.Bipolar(), 2500.0, 0.7, rate);
        y += (0.9 * n.band + 0.3 * n.high) * Decay(t, 0.11);
        return note.velocity * Onset(t) * y;
    });
}

void Clap(Mix& mix, const Note& note) {
    const double rate = mix.Rate();
    Rng rng(NoteSeed(note, 47));
    Svf band;
    Render(mix, note, 0.35, [&](double t) {
        // Three quick slaps, then the room tail: the classic hand-clap shape.
        double env = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double dt = t - 0.011 * k;
            // Taking the maximum instead of a sum keeps the envelope at or below 1. At 11 ms the
            // first slap has faded to 0.16 and the second restarts it at 1.
            if (dt >= 0.0) env = std::max(env, Decay(dt, 0.006));
        }
        if (t >= 0.033) env = std::max(env, 0.7 * Decay(t - 0.033, 0.12));
        return 1.6 * note.velocity * env * band.Process(rng.Bipolar(), 1200.0, 1.5, rate).band;
    });
}

namespace {

// Both filters hear the same noise sample. Hits do not choke one another: an open hat rings out
// under a later closed one.
void Hat(Mix& mix, const Note& note, double tau, double seconds, std::uint64_t salt) {
    const double rate = mix.Rate();
    Rng rng(NoteSeed(note, salt));
    Svf hp, bp;
    Render(mix, note, seconds, [&](double t) {
        const double x = rng.Bipolar();
        const double y =
            0.6 * hp.Process(x, 7500.0, 0.7, rate).high + 0.5 * bp.Process(x, 10000.0, 1.2, rate).band;
        return 0.6 * note.velocity * Decay(t, tau) * y;
    });
}

}  // namespace

void HatClosed(Mix& mix, const Note& note) {
    Hat(mix, note, 0.025, 0.1, 53);
}
void HatOpen(Mix& mix, const Note& note) {
    Hat(mix, note, 0.16, 0.45, 59);
}

void Shaker(Mix& mix, const Note& note) {
    const double rate = mix.Rate();
    Rng rng(NoteSeed(note, 61));
    Svf bp;
    Render(mix, note, 0.12, [&](double t) {
        // The ramp outpaces the decay, so the level peaks at 8 ms, at about 0.82.
        const double env = std::min(1.0, t / 0.008) * Decay(t, 0.04);
        return 0.9 * note.velocity * env * bp.Process(rng.Bipolar(), 5500.0, 1.0, rate).band;
    });
}

void Crash(Mix& mix, const Note& note) {
    const double rate = mix.Rate();
    Rng rng(NoteSeed(note, 67));
    Osc m1(Osc::Wave::Square), m2(Osc::Wave::Square), m3(Osc::Wave::Square);
    Svf hp;
    Render(mix, note, 2.2, [&](double t) {
        // Inharmonic squares multiplied together give the metal; noise gives the wash.
        const double metal = m1.Next(317.0, rate) * m2.Next(451.0, rate) * m3.Next(589.0, rate);
        const double y = hp.Process(0.7 * rng.Bipolar() + 0.4 * metal, 3500.0, 0.7, rate).high;
        return 0.7 * note.velocity * Onset(t) * Decay(t, 0.9) * y;
    });
}

}  // namespace mower::soundgen
