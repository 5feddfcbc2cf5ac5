// DSP kit of the sound generator (see dsp.h).
#include "tools/soundgen/dsp.h"

#include <algorithm>
#include <cmath>

namespace mower::soundgen {

// Supplies the signal path for rendering: oscillators and seeded noise make samples, envelopes and
// filters shape them, Mix sums them, and the clip functions at the end set level and edges.
// Oscillators, filters, room and echo carry state from one call to the next, so each voice or
// signal needs its own object, fed in sample order. Adsr keeps no state and can be asked about any
// time. Mix sums in double and narrows to float only in Take, after which the whole-clip functions
// work in place.
double MidiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}
double DbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}
// Silence maps to -200 dB rather than minus infinity, so level comparisons and printed values stay
// finite.
double GainToDb(double gain) {
    return gain > 0.0 ? 20.0 * std::log10(gain) : -200.0;
}

Rng::Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {
    // An all-zero state would stay zero through every shift and xor, so the generator would return
    // nothing but zeros.
    if (state_ == 0) state_ = 1;
    for (int i = 0; i < 4; ++i) NextU32();  // spread nearby seeds apart
}

std::uint32_t Rng::NextU32() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return std::uint32_t((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

double Rng::Uniform() {
    return NextU32() * (1.0 / 4294967296.0);
}

namespace {

// Correction around a step of the naive waveform; t is the phase, dt the step per sample.
double PolyBlep(double t, double dt) {
    // Just after a wrap the correction climbs from -1 to 0, and just before one it climbs from 0
    // to 1. With dt = 0 neither branch is taken, so nothing divides by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

double Osc::Next(double hz, double rate, double pulseWidth) {
    // Capping the step at half a cycle per sample, the Nyquist limit, also means a single
    // subtraction is enough to wrap the phase below.
    const double dt = std::clamp(hz / rate, 0.0, 0.5);
    const double t = phase_;
    double out = 0.0;
    switch (wave_) {
        case Wave::Sine:
            out = std::sin(kTwoPi * t);
            break;
        case Wave::Triangle:
            out = t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t;
            break;
        case Wave::Saw:
            out = 2.0 * t - 1.0 - PolyBlep(t, dt);
            break;
        case Wave::Square: {
            out = t < pulseWidth ? 1.0 : -1.0;
            out += PolyBlep(t, dt);
            // Phase measured from the falling edge, wrapped into range: with a pulse width of
            // 0.25, t = 0.1 gives -0.15 and becomes 0.85.
            double t2 = t - pulseWidth;
            if (t2 < 0.0) t2 += 1.0;
            out -= PolyBlep(t2, dt);
            break;
        }
    }
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return out;
}

// Release starts from the level held at the gate, so a note let go halfway through its attack
// fades from 0.5 instead of jumping to the sustain level. Halfway through the release a quarter of
// that level is left.
double Adsr::At(double t, double gate) const {
    auto held = [this](double u) {
        if (u < attack) return attack > 0.0 ? u / attack : 1.0;
        u -= attack;
        if (u < decay) return 1.0 - (1.0 - sustain) * (u / decay);
        return sustain;
    };
    if (t < 0.0) return 0.0;
    if (t < gate) return held(t);
    const double r = t - gate;
    if (r >= release || release <= 0.0) return 0.0;
    const double k = 1.0 - r / release;
    return held(gate) * k * k;
}

Svf::Out Svf::Process(double x, double hz, double q, double rate) {
    // The tangent shoots up towards half the sample rate, so the cutoff is held to 0.45 of the
    // rate, 19845 Hz at 44100.
    const double g = std::tan(kPi * std::clamp(hz, 10.0, 0.45 * rate) / rate);
    const double k = 1.0 / std::max(q, 0.05);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = x - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    // Updates the two integrator memories for the next sample; the outputs must be computed from
    // the old values first.
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {v2, v1, x - k * v1 - v2};
}

Room::Room(int rate, double size, double damping, double feedback) : damping_(damping), feedback_(feedback) {
    // Delay lengths picked mutually prime-ish so the combs do not ring together.
    const double combMs[4] = {25.3, 27.1, 29.9, 31.7};
    const double allMs[2] = {12.4, 9.8};
    // Only the combs scale with size. At 44100 Hz and size 1 the first holds 1115 samples; the
    // minimum of one keeps the modulo in Process from dividing by zero.
    for (int i = 0; i < 4; ++i) {
        combs_[i].data.assign(std::max<std::size_t>(1, std::size_t(combMs[i] * size * rate / 1000.0)), 0.0);
    }
    for (int i = 0; i < 2; ++i) {
        allpasses_[i].data.assign(std::max<std::size_t>(1, std::size_t(allMs[i] * rate / 1000.0)), 0.0);
    }
}

double Room::Process(double x) {
    double sum = 0.0;
    for (Line& c : combs_) {
        const double out = c.data[c.pos];
        // The low-pass sits inside the feedback loop, so each trip round a comb loses more treble,
        // as echoes off soft walls do.
        c.store = out * (1.0 - damping_) + c.store * damping_;
        c.data[c.pos] = x * 0.25 + c.store * feedback_;
        c.pos = (c.pos + 1) % c.data.size();
        sum += out;
    }
    // The allpasses smear the echoes in time while leaving the level of each frequency unchanged.
    for (Line& a : allpasses_) {
        const double delayed = a.data[a.pos];
        const double out = delayed - 0.5 * sum;
        a.data[a.pos] = sum + 0.5 * delayed;
        a.pos = (a.pos + 1) % a.data.size();
        sum = out;
    }
    return sum;
}

Echo::Echo(int rate, double seconds, double feedback, double toneHz)
    : line_(std::max<std::size_t>(1, std::size_t(seconds * rate)), 0.0), feedback_(feedback) {
    // One-pole low-pass coefficient: a higher toneHz gives a smaller value and brighter repeats.
    toneCoef_ = std::exp(-kTwoPi * toneHz / rate);
}

double Echo::Process(double x) {
    const double out = line_[pos_];
    tone_ = out * (1.0 - toneCoef_) + tone_ * toneCoef_;
    // Input enters the line unfiltered, so the first repeat is as bright as the source and only
    // later ones are darkened and scaled by the feedback.
    line_[pos_] = x + tone_ * feedback_;
    pos_ = (pos_ + 1) % line_.size();
    return out;
}

Mix::Mix(int rate, std::size_t length, bool loop) : rate_(rate), loop_(loop), data_(length, 0.0) {}

void Mix::Add(std::int64_t index, double value) {
    const auto n = std::int64_t(data_.size());
    if (n == 0) return;
    if (loop_) {
        // The remainder keeps the sign of the index, hence the correction: in a loop of 100, 250
        // lands on 50 and -30 on 70.
        index %= n;
        if (index < 0) index += n;
    } else if (index < 0 || index >= n) {
        return;
    }
    data_[std::size_t(index)] += value;
}

void Mix::AddClip(const Clip& clip, double gain, std::int64_t offset) {
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
        Add(offset + std::int64_t(i), gain * clip.samples[i]);
    }
}

Clip Mix::Take() {
    Clip clip;
    clip.rate = rate_;
    clip.loop = loop_;
    clip.samples.assign(data_.begin(), data_.end());
    // Leaves the mix empty, so a later Add is ignored and a second Take returns a clip without
    // samples.
    data_.clear();
    return clip;
}

double Peak(const std::vector<float>& samples) {
    double peak = 0.0;
    for (float s : samples) peak = std::max(peak, double(std::fabs(s)));
    return peak;
}

double Rms(const std::vector<float>& samples) {
    if (samples.empty()) return 0.0;
    double sum = 0.0;
    for (float s : samples) sum += double(s) * s;
    return std::sqrt(sum / double(samples.size()));
}

void Normalize(Clip& clip, double peak) {
    const double current = Peak(clip.samples);
    if (current <= 0.0) return;
    const double k = peak / current;
    for (float& s : clip.samples) s = float(s * k);
}

void NormalizeRms(Clip& clip, double rmsDb, double peakCap) {
    const double rms = Rms(clip.samples);
    const double peak = Peak(clip.samples);
    if (rms <= 0.0 || peak <= 0.0) return;
    // The smaller gain wins. With RMS 0.1, peak 0.8, a target of -14 dB and a cap of 0.9, loudness
    // asks for about 2.0 but the cap allows 1.125.
    const double k = std::min(DbToGain(rmsDb) / rms, peakCap / peak);
    for (float& s : clip.samples) s = float(s * k);
}

void PadFront(Clip& clip, double seconds) {
    clip.samples.insert(clip.samples.begin(), std::size_t(seconds * clip.rate), 0.0f);
}

void SoftLimit(Clip& clip, double drive) {
    // Bringing the peak to 1 first makes a given drive act alike on quiet and loud clips. With
    // drive 2 a sample at 0.5 rises to about 0.79 while the peak stays at 1; drive must not be
    // zero.
    Normalize(clip, 1.0);
    const double norm = std::tanh(drive);
    for (float& s : clip.samples) s = float(std::tanh(drive * s) / norm);
}

void TrimAndFade(Clip& clip, double floorDb, double fadeIn, double fadeOut) {
    auto& s = clip.samples;
    const double floor = Peak(s) * DbToGain(floorDb);
    std::size_t end = s.size();
    while (end > 0 && std::fabs(s[end - 1]) < floor) --end;
    const auto outLen = std::size_t(fadeOut * clip.rate);
    // Keeps up to fadeOut seconds past the last loud sample, so the fade mostly falls on the quiet
    // tail; the minimum prevents padding the clip.
    s.resize(std::min(s.size(), end + outLen));
    const auto inLen = std::min(s.size(), std::size_t(fadeIn * clip.rate));
    for (std::size_t i = 0; i < inLen; ++i) s[i] *= float(double(i) / double(inLen));
    const auto tail = std::min(s.size(), outLen);
    for (std::size_t i = 0; i < tail; ++i) {
        const double k = double(i) / double(tail);  // 0 at the last sample
        s[s.size() - 1 - i] *= float(k * k);
    }
}

void RotateToZeroCrossing(Clip& clip, double maxShift) {
    auto& s = clip.samples;
    const auto n = std::int64_t(s.size());
    if (n < 2) return;
    // The search never reaches further than half the clip either way; indices past an end wrap
    // round through at().
    const auto window = std::min<std::int64_t>(n / 2, std::int64_t(maxShift * clip.rate));
    auto at = [&](std::int64_t i) { return s[std::size_t(((i % n) + n) % n)]; };
    std::int64_t best = 0;
    double bestScore = 1e9;
    for (std::int64_t off = -window; off <= window; ++off) {
        if (!(at(off - 1) < 0.0f && at(off) >= 0.0f)) continue;
        // Smallest step over the crossing first, then nearest to the beat.
        const double score = std::fabs(at(off)) + std::fabs(at(off - 1)) + 1e-7 * double(std::llabs(off));
        if (score < bestScore) {
            bestScore = score;
            best = off;
        }
    }
    // A negative shift becomes an index from the front: -5 in 1000 samples gives 995. If no rising
    // crossing was found, best is still 0 and the clip stays as it was.
    const auto first = std::size_t(((best % n) + n) % n);
    std::rotate(s.begin(), s.begin() + std::ptrdiff_t(first), s.end());
}

}  // namespace mower::soundgen
