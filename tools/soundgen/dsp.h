// Small DSP kit of the sound generator: seeded noise, oscillators, envelopes, a state-variable
// filter, a room and an echo, and the clip buffer everything renders into.
// Limits: mono only, no oversampling (our top notes sit far below the alias zone), and the
// effects are simple textbook designs, good enough for short game clips and loops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mower::soundgen {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

// MIDI note number to Hz (69 = A4 = 440 Hz); fractional notes bend.
double MidiToHz(double midi);
double DbToGain(double db);
double GainToDb(double gain);

// xorshift64*: fixed seeds give the same clips on every machine and every run.
class Rng {
public:
    explicit Rng(std::uint64_t seed);
    std::uint32_t NextU32();
    double Uniform();  // [0, 1)
    double Bipolar() { return Uniform() * 2.0 - 1.0; }
    double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

private:
    std::uint64_t state_;
};

// Phase accumulator. Saw and square get polyBLEP edges so bright leads do not fizz.
class Osc {
public:
    enum class Wave { Sine, Triangle, Saw, Square };
    explicit Osc(Wave wave, double startPhase = 0.0) : wave_(wave), phase_(startPhase) {}
    double Next(double hz, double rate, double pulseWidth = 0.5);

private:
    Wave wave_;
    double phase_;
};

// Attack-decay-sustain-release as a pure function of time since note on; the gate is the
// held length. Release falls along a square curve, which sounds rounder than a straight line.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.1;
    double At(double t, double gate) const;
    double Length(double gate) const { return gate + release; }
};

// Topology-preserving state-variable filter; cutoff and Q may change every sample.
class Svf {
public:
    struct Out {
        double low, band, high;
    };
    Out Process(double x, double hz, double q, double rate);

private:
    double ic1_ = 0.0, ic2_ = 0.0;
};

// A small room: four damped combs into two allpasses. Returns the wet signal only.
class Room {
public:
    Room(int rate, double size, double damping, double feedback);
    double Process(double x);

private:
    struct Line {
        std::vector<double> data;
        std::size_t pos = 0;
        double store = 0.0;
    };
    Line combs_[4];
    Line allpasses_[2];
    double damping_;
    double feedback_;
};

// Single-tap echo with a darkened feedback path. Returns the wet signal only.
class Echo {
public:
    Echo(int rate, double seconds, double feedback, double toneHz);
    double Process(double x);

private:
    std::vector<double> line_;
    std::size_t pos_ = 0;
    double feedback_;
    double toneCoef_;
    double tone_ = 0.0;
};

struct Clip {
    int rate = 44100;
    bool loop = false;
    std::vector<float> samples;
    double Seconds() const { return rate > 0 ? double(samples.size()) / rate : 0.0; }
};

// Sums voices into a clip. In a loop whatever runs past the end carries on from the start, so
// release tails cross the seam the way they would in endless playback.
class Mix {
public:
    Mix(int rate, std::size_t length, bool loop);
    int Rate() const { return rate_; }
    std::size_t Length() const { return data_.size(); }
    bool Loop() const { return loop_; }
    void Add(std::int64_t index, double value);
    // Adds another clip's samples, scaled, starting at `offset`.
    void AddClip(const Clip& clip, double gain, std::int64_t offset = 0);
    Clip Take();

private:
    int rate_;
    bool loop_;
    std::vector<double> data_;
};

// Runs a stateful per-sample processor over a clip in place. A loop first gets warm-up passes,
// so filter and echo state at the seam is what it would be once the loop has gone round.
template <class F>
void Apply(Clip& clip, F&& process, int warmups = 2) {
    if (clip.loop) {
        for (int pass = 0; pass < warmups; ++pass) {
            for (float s : clip.samples) process(double(s));
        }
    }
    for (float& s : clip.samples) s = float(process(double(s)));
}

double Peak(const std::vector<float>& samples);
double Rms(const std::vector<float>& samples);
// Scales so the highest absolute sample equals `peak` (a silent clip stays silent).
void Normalize(Clip& clip, double peak);
// Scales to an RMS level in dBFS, or less if the peak would pass `peakCap`: it is how music
// and engine loops sit at the same loudness whatever their crest.
void NormalizeRms(Clip& clip, double rmsDb, double peakCap);
// Puts silence in front. A few milliseconds give the codec room to ramp into a sharp attack,
// so a one-shot still starts from silence once decoded.
void PadFront(Clip& clip, double seconds);
// Gentle saturation on the way to the target peak: levels loud hits without a hard edge.
void SoftLimit(Clip& clip, double drive);
// One-shots: drop the tail once it stays below `floorDb` under the peak, then fade both ends
// so the clip starts and stops at silence.
void TrimAndFade(Clip& clip, double floorDb, double fadeIn, double fadeOut);
// Loops: rotate within +-maxShift seconds so the clip starts on a rising zero crossing; the
// seam stays where the music put it, give or take a couple of milliseconds.
void RotateToZeroCrossing(Clip& clip, double maxShift);

}  // namespace mower::soundgen
