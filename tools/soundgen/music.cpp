// The music: two menu loops, the match loop and the start countdown. Each loop is written bar
// by bar on the sequencer grid and mixed with a little room; tails wrap across the seam so the
// loops repeat without a bump.
// Limits: the arrangements are short by design (8 or 16 bars); the countdown is timed for the
// match's 0.9 s number steps and is not meant to loop.
#include <algorithm>
#include <cmath>

#include "tools/soundgen/catalogue.h"
#include "tools/soundgen/instruments.h"
#include "tools/soundgen/score.h"

namespace mower::soundgen {

namespace {

// Music sits a little under the effects, so hits and clicks read over it.
constexpr double kMusicRmsDb = -16.0;

struct Stem {
    Clip clip;
    double gain;
    double send;  // into the room
};

Clip Render(const Score& score, Instrument instrument, const std::vector<Note>& notes) {
    Mix mix = score.NewMix();
    Play(mix, instrument, notes);
    return mix.Take();
}

std::vector<Note> Transpose(std::vector<Note> notes, int semitones, double velocityScale) {
    for (Note& n : notes) {
        n.midi += semitones;
        n.velocity *= velocityScale;
    }
    return notes;
}

std::vector<Note> Join(std::vector<Note> a, const std::vector<Note>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One step of a bass figure: where in the bar, how far above the chord root, how long.
struct BassStep {
    int step, semitones, length;
};

std::vector<Note> BassLine(const Score& score, const std::vector<Chord>& chords, int baseMidi,
                           const std::vector<BassStep>& figure, double velocity, int firstBar = 0,
                           int bars = -1) {
    std::vector<Note> notes;
    if (bars < 0) bars = score.Bars() - firstBar;
    for (int bar = firstBar; bar < firstBar + bars; ++bar) {
        const Chord& chord = chords[std::size_t(bar) % chords.size()];
        for (const BassStep& s : figure) {
            const int step = bar * Score::kStepsPerBar + s.step;
            notes.push_back({score.StepTime(step), score.StepTime(s.length),
                             double(baseMidi + chord.root + s.semitones), velocity});
        }
    }
    return notes;
}

// Walks the chord tones in `order` (degrees), one every `stepLength` steps, for the given bars.
std::vector<Note> Arpeggio(const Score& score, const std::vector<Chord>& chords, int baseMidi,
                           const std::vector<int>& order, int stepLength, double velocity, int firstBar = 0,
                           int bars = -1) {
    std::vector<Note> notes;
    if (bars < 0) bars = score.Bars() - firstBar;
    for (int bar = firstBar; bar < firstBar + bars; ++bar) {
        const Chord& chord = chords[std::size_t(bar) % chords.size()];
        for (int i = 0; i * stepLength < Score::kStepsPerBar; ++i) {
            const int step = bar * Score::kStepsPerBar + i * stepLength;
            const int degree = order[std::size_t(i) % order.size()];
            notes.push_back({score.StepTime(step), score.StepTime(stepLength),
                             double(chord.Tone(degree, baseMidi)), velocity * (i % 2 == 0 ? 1.0 : 0.8)});
        }
    }
    return notes;
}

// Whole-bar chords, three tones each, for the given bars.
std::vector<Note> Chords(const Score& score, const std::vector<Chord>& chords, int baseMidi, double velocity,
                         int firstBar = 0, int bars = -1) {
    std::vector<Note> notes;
    if (bars < 0) bars = score.Bars() - firstBar;
    for (int bar = firstBar; bar < firstBar + bars; ++bar) {
        const Chord& chord = chords[std::size_t(bar) % chords.size()];
        for (int degree = 0; degree < 3; ++degree) {
            notes.push_back({score.StepTime(bar * Score::kStepsPerBar),
                             score.StepTime(Score::kStepsPerBar - 1), double(chord.Tone(degree, baseMidi)),
                             velocity});
        }
    }
    return notes;
}

// Ukulele strumming: each hit plays the chord tones a few milliseconds apart, up-strums
// reversed and lighter. `pattern` marks 'D' down and 'U' up per step.
std::vector<Note> Strum(const Score& score, const std::vector<Chord>& chords, int baseMidi,
                        std::string_view pattern, double velocity) {
    std::vector<Note> notes;
    for (int bar = 0; bar < score.Bars(); ++bar) {
        const Chord& chord = chords[std::size_t(bar) % chords.size()];
        for (int s = 0; s < Score::kStepsPerBar; ++s) {
            const char c = pattern[std::size_t(s) % pattern.size()];
            if (c != 'D' && c != 'U') continue;
            int next = s + 1;
            while (next < Score::kStepsPerBar && pattern[std::size_t(next) % pattern.size()] == '.') ++next;
            const double start = score.StepTime(bar * Score::kStepsPerBar + s);
            const double held = score.StepTime(next - s);
            for (int k = 0; k < 4; ++k) {
                const int degree = c == 'D' ? k : 3 - k;
                notes.push_back({start + 0.012 * k, held - 0.012 * k, double(chord.Tone(degree, baseMidi)),
                                 velocity * (c == 'D' ? 1.0 : 0.7)});
            }
        }
    }
    return notes;
}

Clip MixDown(const Score& score, std::vector<Stem> stems, double roomSize, double roomLevel) {
    Mix dry = score.NewMix();
    Mix send = score.NewMix();
    for (const Stem& s : stems) {
        dry.AddClip(s.clip, s.gain);
        if (s.send > 0.0) send.AddClip(s.clip, s.gain * s.send);
    }
    Clip wet = send.Take();
    Room room(score.Rate(), roomSize, 0.35, 0.78);
    Apply(wet, [&](double x) { return room.Process(x); });
    dry.AddClip(wet, roomLevel);
    Clip out = dry.Take();
    // Voiced for a phone's speaker: nothing leans on what it cannot play. A steep cut under
    // ~160 Hz (two 12 dB stages) and a lift of the presence band, so the tune and the beat's
    // snap carry where the speaker is loud.
    Svf cut1, cut2, presence;
    const int rate = score.Rate();
    Apply(out, [&](double x) {
        const double y = cut2.Process(cut1.Process(x, 160.0, 0.707, rate).high, 160.0, 0.707, rate).high;
        return y + 0.45 * presence.Process(y, 2400.0, 0.8, rate).band;
    });
    SoftLimit(out, 1.1);
    NormalizeRms(out, kMusicRmsDb, 0.89);
    RotateToZeroCrossing(out, 0.003);
    return out;
}

}  // namespace

// Menu A: a sunny marimba tune in C over a light shuffle.
Clip RenderMenuMusicA() {
    const Score score(kRate, 100.0, 8);
    const auto chords = ParseChords("C Am F G C Em F G");
    const auto melody = score.Melody(
        "E5:2 G5:2 C6:4 B5:2 G5:2 E5:4 | A5:2 C6:2 E6:4 D6:2 C6:2 A5:4 |"
        "F5:2 A5:2 C6:3 A5:1 G5:2 F5:2 A5:4 | G5:4 B5:2 D6:2 G5:6 r:2 |"
        "E6:2 D6:2 C6:2 G5:2 E5:2 G5:2 C6:4 | B5:2 G5:2 E5:2 G5:2 B5:4 E6:4 |"
        "C6:2 A5:2 F5:2 A5:2 C6:2 D6:2 E6:2 F6:2 | G6:4 F6:2 D6:2 B5:4 G5:4",
        0, 0.85);
    std::vector<Note> glock;
    for (const Note& n : melody) {
        if (n.time >= score.StepTime(4 * Score::kStepsPerBar)) glock.push_back(n);
    }
    const std::vector<BassStep> bounce = {{0, 0, 3}, {6, 0, 2}, {8, 7, 3}, {12, 12, 2}, {14, 7, 2}};
    std::vector<Stem> stems;
    stems.push_back({Render(score, Marimba, melody), 0.55, 0.35});
    stems.push_back({Render(score, Glock, Transpose(glock, 12, 0.35)), 0.35, 0.5});
    stems.push_back(
        {Render(score, Pluck, Arpeggio(score, chords, 60, {0, 2, 1, 2, 3, 2, 1, 2}, 2, 0.45)), 0.3, 0.3});
    stems.push_back({Render(score, Bass, BassLine(score, chords, 48, bounce, 0.8)), 0.5, 0.0});
    stems.push_back({Render(score, Kick, score.Hits("x.......x.....o.")), 0.5, 0.0});
    stems.push_back({Render(score, Clap, score.Hits("....o.......o...")), 0.25, 0.4});
    stems.push_back({Render(score, Shaker, score.Hits("o.x.o.x.o.x.o.xo")), 0.22, 0.1});
    return MixDown(score, std::move(stems), 1.0, 0.35);
}

// Menu B: a strummed ukulele and a whistled tune in F, a little brisker.
Clip RenderMenuMusicB() {
    const Score score(kRate, 112.0, 8);
    const auto chords = ParseChords("F C Dm Bb F C Bb C");
    const auto tune = score.Melody(
        "A5:3 C6:1 A5:2 F5:2 G5:2 A5:2 C6:4 | G5:3 E5:1 C5:4 r:2 E5:2 G5:2 C6:2 |"
        "D6:3 C6:1 A5:2 F5:2 A5:4 D6:4 | C6:2 Bb5:2 A5:2 G5:2 F5:4 r:4 |"
        "A5:2 A5:2 C6:2 F6:2 E6:2 C6:2 A5:4 | G5:2 A5:2 Bb5:2 C6:2 E6:4 G6:4 |"
        "F6:3 D6:1 Bb5:4 D6:2 C6:2 Bb5:4 | A5:2 G5:2 E5:2 G5:2 C6:6 r:2",
        0, 0.8);
    std::vector<Note> bells;
    for (int bar = 0; bar < score.Bars(); bar += 2) {
        const Chord& c = chords[std::size_t(bar)];
        bells.push_back({score.StepTime(bar * Score::kStepsPerBar), 1.0, double(c.Tone(1, 84)), 0.3});
    }
    const std::vector<BassStep> walk = {{0, 0, 4}, {6, 7, 2}, {8, 0, 4}, {12, 7, 2}, {14, 12, 2}};
    std::vector<Stem> stems;
    stems.push_back({Render(score, Whistle, tune), 0.42, 0.45});
    stems.push_back({Render(score, Pluck, Strum(score, chords, 60, "D...D.U...U.D.U.", 0.5)), 0.3, 0.25});
    stems.push_back({Render(score, Glock, bells), 0.3, 0.6});
    stems.push_back({Render(score, Bass, BassLine(score, chords, 48, walk, 0.75)), 0.5, 0.0});
    stems.push_back({Render(score, Kick, score.Hits("x.....x.x.......")), 0.5, 0.0});
    stems.push_back({Render(score, Clap, score.Hits("....x.......x...")), 0.22, 0.4});
    stems.push_back({Render(score, Shaker, score.Hits("o.x.o.x.o.x.o.xo")), 0.2, 0.1});
    return MixDown(score, std::move(stems), 1.1, 0.35);
}

std::vector<Note> Shift(std::vector<Note> notes, double seconds, int semitones = 0,
                        double velocityScale = 1.0) {
    for (Note& n : notes) {
        n.time += seconds;
        n.midi += semitones;
        n.velocity *= velocityScale;
    }
    return notes;
}

std::vector<Note> Between(const std::vector<Note>& notes, double from, double to) {
    std::vector<Note> out;
    for (const Note& n : notes)
        if (n.time >= from && n.time < to) out.push_back(n);
    return out;
}

// Match: a driving chip-lead tune in G over 36 bars (62 s, so a match of 150 s hears it about
// twice): the 16-bar tune, an 8-bar breakdown where the arpeggios carry the tune an octave up
// over a half-time beat, the tune's second half again with a harmony a sixth under it, and a
// 4-bar build back into the top. Four on the floor except in the breakdown.
Clip RenderMatchMusic() {
    const Score score(kRate, 140.0, 36);
    const auto chords = ParseChords("G D Em C G D C D  Em C G D Em C Am D");
    const auto lead = score.Melody(
        "G5:2 B5:2 D6:2 B5:2 G5:2 D5:2 G5:4 | F#5:2 A5:2 D6:2 A5:2 F#5:2 E5:2 D5:4 |"
        "E5:2 G5:2 B5:2 E6:2 D6:2 B5:2 G5:4 | C6:3 B5:1 A5:2 G5:2 E5:4 r:4 |"
        "D6:2 D6:2 B5:2 D6:2 G6:4 F#6:2 E6:2 | D6:2 A5:2 F#5:2 A5:2 D6:4 E6:4 |"
        "E6:2 D6:2 C6:2 B5:2 A5:2 G5:2 E5:2 G5:2 | A5:4 F#5:2 A5:2 D6:6 r:2 |"
        "B5:6 G5:2 E6:8 | C6:2 E6:2 G6:4 E6:4 C6:4 | D6:6 B5:2 G5:8 | A5:2 D6:2 F#6:4 E6:4 D6:4 |"
        "G6:4 F#6:2 E6:2 B5:4 E6:4 | E6:2 G6:2 E6:2 C6:2 G5:4 C6:4 |"
        "A5:2 C6:2 E6:2 A6:2 G6:2 E6:2 C6:2 A5:2 | F#6:2 E6:2 D6:2 C6:2 B5:2 A5:2 F#5:2 D5:2",
        0, 0.85);
    const std::vector<BassStep> octaves = {{0, 0, 2}, {2, 12, 2},  {4, 0, 2},  {6, 12, 2},
                                           {8, 0, 2}, {10, 12, 2}, {12, 0, 2}, {14, 12, 2}};
    const std::vector<BassStep> halfTime = {{0, 0, 6}, {6, 7, 2}, {8, 12, 6}, {14, 7, 2}};
    const int bar = Score::kStepsPerBar;
    const int half = 8 * bar;
    const double barSeconds = score.StepTime(bar);
    // Sections, in bars: A 0-16 (the tune), B 16-24 (breakdown), C 24-32 (the tune's second
    // half with harmony), D 32-36 (build).
    const double at16 = 16 * barSeconds, at24 = 24 * barSeconds, at32 = 32 * barSeconds;
    const std::string_view beat = "....x.......x...";
    const std::string_view fill = "....x.......ooxX";
    std::vector<Note> snare;
    for (int start : {0, half, 24 * bar}) {
        snare = Join(snare, score.Hits(beat, start, half - bar));
        snare = Join(snare, score.Hits(fill, start + half - bar, bar));
    }
    snare = Join(snare, score.Hits("....x.......x.x.", 16 * bar, 8 * bar));  // half-time feel, light
    snare = Join(snare, score.Hits("x.x.x.x.x.x.xxxx", 32 * bar, 4 * bar));  // the build
    std::vector<Note> crash = {{0.0, 0.1, 60.0, 0.9},
                               {score.StepTime(half), 0.1, 60.0, 0.9},
                               {at16, 0.1, 60.0, 0.7},
                               {at24, 0.1, 60.0, 0.9}};

    // The lead: the tune, then its second half again an octave down with a harmony a sixth under.
    std::vector<Note> theme = Between(lead, 0.0, at16);
    std::vector<Note> secondHalf = Between(lead, 8 * barSeconds, at16);
    std::vector<Note> leadAll = Join(theme, Shift(secondHalf, at24 - 8 * barSeconds));
    std::vector<Note> harmony = Shift(secondHalf, at24 - 8 * barSeconds, -9, 0.55);
    // The breakdown: the tune's first half on bells an octave up, sparse.
    std::vector<Note> bells = Shift(Between(lead, 0.0, 8 * barSeconds), at16, 12, 0.6);
    // The build: the last bar's run, rising a step each bar.
    std::vector<Note> run = Between(lead, 15 * barSeconds, at16);
    std::vector<Note> build;
    for (int k = 0; k < 4; ++k)
        build = Join(build, Shift(run, at32 + k * barSeconds - 15 * barSeconds, 2 * k, 0.7 + 0.08 * k));

    std::vector<Note> kicks =
        Join(score.Hits("x...x...x...x...", 0, 16 * bar), score.Hits("x.......x.......", 16 * bar, 8 * bar));
    kicks = Join(kicks, score.Hits("x...x...x...x...", 24 * bar, 12 * bar));
    std::vector<Note> bass = Join(BassLine(score, chords, 48, octaves, 0.8, 0, 16),
                                  BassLine(score, chords, 48, halfTime, 0.7, 16, 8));
    bass = Join(bass, BassLine(score, chords, 48, octaves, 0.8, 24, 12));

    std::vector<Stem> stems;
    stems.push_back({Render(score, Chip, leadAll), 0.58, 0.3});
    stems.push_back({Render(score, Chip, harmony), 0.3, 0.35});
    stems.push_back({Render(score, Chip, build), 0.5, 0.3});
    stems.push_back({Render(score, Glock, bells), 0.4, 0.55});
    stems.push_back(
        {Render(score, Pluck, Arpeggio(score, chords, 60, {0, 1, 2, 1}, 2, 0.45, 0, 8)), 0.28, 0.25});
    stems.push_back(
        {Render(score, Pluck, Arpeggio(score, chords, 72, {0, 2, 1, 3, 2, 1}, 2, 0.4, 16, 8)), 0.3, 0.45});
    stems.push_back(
        {Render(score, Blip, Arpeggio(score, chords, 72, {0, 1, 2, 3}, 1, 0.5, 8, 8)), 0.16, 0.35});
    stems.push_back(
        {Render(score, Blip, Arpeggio(score, chords, 72, {3, 2, 1, 0}, 1, 0.45, 24, 12)), 0.14, 0.35});
    stems.push_back({Render(score, Pad, Chords(score, chords, 60, 0.5, 8, 28)), 0.22, 0.5});
    stems.push_back({Render(score, Bass, bass), 0.5, 0.0});
    stems.push_back({Render(score, Kick, kicks), 0.55, 0.0});
    stems.push_back({Render(score, Snare, snare), 0.35, 0.3});
    stems.push_back({Render(score, HatClosed, score.Hits("o.x.o.x.o.x.o.x.")), 0.4, 0.0});
    stems.push_back({Render(score, HatOpen, score.Hits("..............x.", half, half)), 0.18, 0.1});
    stems.push_back({Render(score, HatOpen, score.Hits("..............x.", 24 * bar, 12 * bar)), 0.18, 0.1});
    stems.push_back({Render(score, Crash, crash), 0.3, 0.3});
    return MixDown(score, std::move(stems), 0.9, 0.3);
}

// Countdown: "3", "2", "1" ticks 0.9 s apart over a rising swell, then the "go" chord where
// the match music takes over. Played at kCountdownPitch, so it is rendered at that fraction of
// the file rate: played back, every tick and pitch comes out where it was written.
Clip RenderCountdownMusic() {
    const int rate = int(std::lround(kRate * kCountdownPitch));
    const double beat = 0.9;
    const double length = 4.0 * beat;
    Mix mix(rate, std::size_t(length * rate) + 1, false);
    for (int i = 0; i < 3; ++i) {
        const Note tick{i * beat, 0.12, 81.0, 0.9};  // A5
        Glock(mix, tick);
        Blip(mix, {tick.time, 0.09, 69.0, 0.6});
        Kick(mix, {tick.time, 0.1, 60.0, 0.45});
    }
    for (int midi : {81, 85, 88, 93}) Glock(mix, {3.0 * beat, 0.4, double(midi), 0.7});  // A major, "go"
    Clip swell;
    {
        // Filtered noise and a low A that rise into the start.
        Mix under(rate, mix.Length(), false);
        Rng rng(0xC0C0);
        Svf bp;
        Osc drone(Osc::Wave::Saw);
        Svf lp;
        for (std::size_t i = 0; i < under.Length(); ++i) {
            const double t = double(i) / rate;
            const double rise = std::clamp(t / (3.0 * beat), 0.0, 1.0);
            const double fall = t < 3.0 * beat ? 1.0 : std::exp(-(t - 3.0 * beat) / 0.08);
            const double noise = bp.Process(rng.Bipolar(), 400.0 + 3600.0 * rise * rise, 2.0, rate).band;
            const double low = lp.Process(drone.Next(110.0, rate), 300.0 + 900.0 * rise, 0.9, rate).low;
            under.Add(std::int64_t(i), fall * std::min(1.0, t / 0.05) * (0.25 * rise * noise + 0.18 * low));
        }
        swell = under.Take();
    }
    mix.AddClip(swell, 1.0);
    Clip out = mix.Take();
    out.rate = kRate;  // the pitch-0.8 playback turns this back into real time
    TrimAndFade(out, -50.0, 0.002, 0.05);
    NormalizeRms(out, kMusicRmsDb, 0.89);
    PadFront(out, 0.004);
    return out;
}

}  // namespace mower::soundgen
