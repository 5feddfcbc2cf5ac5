// The band: each instrument renders one note into a mix at the note's time. Levels are set so
// that a velocity of 1 peaks near 1 on its own; the song mixes parts down from there.
// Noise inside a note is seeded from the note itself, so a part renders the same every run.
// Limits: no per-note pan or pitch bend; drums ignore the note's pitch.
#pragma once

#include "tools/soundgen/dsp.h"
#include "tools/soundgen/score.h"

namespace mower::soundgen {

using Instrument = void (*)(Mix& mix, const Note& note);

// Tuned
void Marimba(Mix& mix, const Note& note);  // wooden mallet, rings about half a second
void Glock(Mix& mix, const Note& note);    // bright bell partials, long ring
void Pluck(Mix& mix, const Note& note);    // plucked string (Karplus-Strong), ukulele-ish
void Whistle(Mix& mix, const Note& note);  // soft sine lead with late vibrato and breath
void Chip(Mix& mix, const Note& note);     // detuned pulse lead through a filter sweep
void Bass(Mix& mix, const Note& note);     // round saw-and-sub bass
void Pad(Mix& mix, const Note& note);      // slow detuned saws, low-passed
void Blip(Mix& mix, const Note& note);     // short square arpeggio tick

// Drums
void Kick(Mix& mix, const Note& note);
void Snare(Mix& mix, const Note& note);
void Clap(Mix& mix, const Note& note);
void HatClosed(Mix& mix, const Note& note);
void HatOpen(Mix& mix, const Note& note);
void Shaker(Mix& mix, const Note& note);
void Crash(Mix& mix, const Note& note);

// Renders a list of notes with one instrument.
void Play(Mix& mix, Instrument instrument, const std::vector<Note>& notes);

// The per-note seed: same note, same noise.
std::uint64_t NoteSeed(const Note& note, std::uint64_t salt);

}  // namespace mower::soundgen
