// The tiny sequencer (see score.h).
#include "tools/soundgen/score.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace mower::soundgen {

namespace {

// Turns short texts into timed notes and chords for the instruments to play. Melody and chord
// texts are first split into tokens here, at spaces, bar lines and newlines, and each token is
// then parsed as a pitch with a length or as a chord name; drum grids are read character by
// character instead. A Score fixes the length of one step in whole samples, and note times are
// derived from step numbers through it. Malformed text throws std::invalid_argument rather than
// being skipped.
std::vector<std::string_view> Tokens(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '|' || text[i] == '\n')) ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '|' && text[j] != '\n') ++j;
        if (j > i) out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

// Pitch class of a leading note name with its accidental; `used` gets the chars consumed.
int PitchClass(std::string_view text, std::size_t& used) {
    static constexpr int kClass[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.empty() || text[0] < 'A' || text[0] > 'G') {
        throw std::invalid_argument("bad note name '" + std::string(text) + "'");
    }
    int pc = kClass[text[0] - 'A'];
    used = 1;
    if (text.size() > 1 && text[1] == '#') {
        ++pc;
        used = 2;
    } else if (text.size() > 1 && text[1] == 'b') {
        --pc;
        used = 2;
    }
    // Wraps the two names that leave the octave: Cb gives -1 and becomes 11, B# gives 12 and
    // becomes 0.
    return (pc + 12) % 12;
}

// Takes digits only, so a sign is rejected and negative octaves cannot be written.
int ParseCount(std::string_view text) {
    if (text.empty()) throw std::invalid_argument("missing number");
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') throw std::invalid_argument("bad number '" + std::string(text) + "'");
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

int ParsePitch(std::string_view text) {
    std::size_t used = 0;
    const int pc = PitchClass(text, used);
    // Whatever follows the name must be the octave: "Eb4" uses two characters, leaving 4, and
    // gives (4 + 1) * 12 + 3 = 63.
    const int octave = ParseCount(text.substr(used));
    // Cb and B# belong to the neighbouring octave by name; keep the written octave's C as base.
    int midi = (octave + 1) * 12 + pc;
    // PitchClass has wrapped Cb up to 11, so "Cb4" stands at 71 here; taking off 12 gives 59, one
    // below C4. B# is the mirror case: "B#4" goes from 60 to 72.
    if (text[0] == 'C' && used == 2 && text[1] == 'b') midi -= 12;
    if (text[0] == 'B' && used == 2 && text[1] == '#') midi += 12;
    return midi;
}

// Degree 3 of a C triad at base 60 wraps to the root an octave up, 72, while on C7 it is the
// seventh, 70. `baseMidi` should be a C, since `root` counts from C. The intervals must not be
// empty, as their count is the divisor.
int Chord::Tone(int degree, int baseMidi) const {
    const int n = int(intervals.size());
    const int octave = degree / n;
    return baseMidi + root + intervals[std::size_t(degree % n)] + 12 * octave;
}

Chord ParseChord(std::string_view text) {
    std::size_t used = 0;
    Chord chord;
    chord.root = PitchClass(text, used);
    // The accidental is already consumed, so "Bbm7" leaves "m7". The suffix is compared whole,
    // which makes the order of the branches irrelevant.
    const std::string_view rest = text.substr(used);
    if (rest == "") {
        chord.intervals = {0, 4, 7};
    } else if (rest == "m") {
        chord.intervals = {0, 3, 7};
    } else if (rest == "7") {
        chord.intervals = {0, 4, 7, 10};
    } else if (rest == "m7") {
        chord.intervals = {0, 3, 7, 10};
    } else if (rest == "maj7") {
        chord.intervals = {0, 4, 7, 11};
    } else if (rest == "sus4") {
        chord.intervals = {0, 5, 7};
    } else {
        throw std::invalid_argument("bad chord '" + std::string(text) + "'");
    }
    return chord;
}

std::vector<Chord> ParseChords(std::string_view text) {
    std::vector<Chord> out;
    for (std::string_view t : Tokens(text)) out.push_back(ParseChord(t));
    return out;
}

Score::Score(int rate, double bpm, int bars)
    : rate_(rate), bars_(bars), stepSamples_(std::size_t(std::llround(rate * 60.0 / bpm / 4.0))) {}

std::vector<Note> Score::Melody(std::string_view text, int firstStep, double velocity) const {
    std::vector<Note> notes;
    int step = firstStep;
    for (std::string_view token : Tokens(text)) {
        const auto colon = token.find(':');
        if (colon == std::string_view::npos) {
            throw std::invalid_argument("note without length '" + std::string(token) + "'");
        }
        const int len = ParseCount(token.substr(colon + 1));
        const std::string_view name = token.substr(0, colon);
        if (name != "r") notes.push_back({StepTime(step), StepTime(len), double(ParsePitch(name)), velocity});
        // Rests move the position on too; they just add no note.
        step += len;
    }
    // Only the total is checked, because Tokens drops the bar lines: a bar of 14 steps followed by
    // one of 18 passes.
    if ((step - firstStep) % kStepsPerBar != 0) {
        throw std::invalid_argument("melody of " + std::to_string(step - firstStep) +
                                    " steps does not fill whole bars: " + std::string(text.substr(0, 40)));
    }
    // Ending early is fine: the match lead fills 16 of its song's 36 bars.
    if (step > Steps()) throw std::invalid_argument("melody runs past the song end");
    return notes;
}

std::vector<Note> Score::Hits(std::string_view grid, int firstStep, int steps) const {
    std::string cells;
    // Separators are stripped first so they take up no step when the grid is indexed and repeated.
    for (char c : grid) {
        if (c == ' ' || c == '|' || c == '\n') continue;
        if (c != '.' && c != 'o' && c != 'x' && c != 'X') {
            throw std::invalid_argument(std::string("bad grid char '") + c + "'");
        }
        cells.push_back(c);
    }
    std::vector<Note> hits;
    // Returning here also keeps the modulo below from dividing by zero.
    if (cells.empty()) return hits;
    if (steps < 0) steps = Steps() - firstStep;
    for (int i = 0; i < steps; ++i) {
        // The pattern counts from `firstStep`, not from the song start, so a section always opens
        // on the grid's first cell. "x...x...x...x..." over 16 bars, 256 steps, gives 64 hits.
        const char c = cells[std::size_t(i) % cells.size()];
        if (c == '.') continue;
        const double velocity = c == 'o' ? 0.5 : c == 'x' ? 0.8 : 1.0;
        hits.push_back({StepTime(firstStep + i), StepTime(1), 60.0, velocity});
    }
    return hits;
}

}  // namespace mower::soundgen
