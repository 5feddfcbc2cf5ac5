// The tiny sequencer: a song grid (tempo, bars, sixteenth steps), melodies and drum grids
// written as short texts, and chord names. Times are snapped to whole samples per step, so a
// loop of N bars is exactly N bar lengths long and tiles without drift.
// Limits: 4/4 only (16 steps a bar), no ties across tokens, no tempo changes.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "tools/soundgen/dsp.h"

namespace mower::soundgen {

struct Note {
    double time = 0.0;    // seconds from the clip start
    double length = 0.0;  // held seconds
    double midi = 60.0;
    double velocity = 0.8;
};

// "C4" = 60, "F#5" = 78, "Bb3" = 58. Throws std::invalid_argument on anything else.
int ParsePitch(std::string_view text);

struct Chord {
    int root = 0;                // pitch class, C = 0
    std::vector<int> intervals;  // semitones above the root, root included as 0
    // The chord tone `degree` (0 = root, 1 = third, ...) in the octave starting at `baseMidi`;
    // degrees past the chord size climb by octaves.
    int Tone(int degree, int baseMidi) const;
};

// "C", "Am", "F#m", "Bb", "G7", "Dm7", "Csus4". Throws std::invalid_argument on anything else.
Chord ParseChord(std::string_view text);
std::vector<Chord> ParseChords(std::string_view text);  // space-separated, one per bar

class Score {
public:
    Score(int rate, double bpm, int bars);
    int Rate() const { return rate_; }
    int Bars() const { return bars_; }
    int Steps() const { return bars_ * kStepsPerBar; }
    std::size_t StepSamples() const { return stepSamples_; }
    std::size_t Length() const { return stepSamples_ * std::size_t(Steps()); }
    double StepTime(double step) const { return step * double(stepSamples_) / rate_; }
    Mix NewMix() const { return Mix(rate_, Length(), true); }

    // Melody text: "E5:2 G5:2 C6:4 r:4", pitch and length in steps; 'r' is a rest. The text
    // must fill whole bars and fit the song, otherwise std::invalid_argument (it is how we
    // catch a miscounted bar).
    std::vector<Note> Melody(std::string_view text, int firstStep = 0, double velocity = 0.8) const;
    // Drum grid, one char a step: '.' nothing, 'o' soft, 'x' normal, 'X' accent; spaces and
    // '|' are for the eye. A grid shorter than the song repeats from its start.
    std::vector<Note> Hits(std::string_view grid, int firstStep = 0, int steps = -1) const;

    static constexpr int kStepsPerBar = 16;

private:
    int rate_;
    int bars_;
    std::size_t stepSamples_;
};

}  // namespace mower::soundgen
