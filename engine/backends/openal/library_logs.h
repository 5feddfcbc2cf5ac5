// The audio libraries' own logging, brought under ours. OpenAL Soft prints its errors to standard
// error, and its ALSA output makes ALSA print a screenful on a machine without a sound card; a
// start without sound is normal (servers, CI, containers), so the game says so in one line of its
// own instead. OpenAL Soft is told to stay quiet unless ALSOFT_LOGLEVEL is set (set it to see its
// lines again); ALSA's lines are kept here, and the first one is the reason our line gives.
#pragma once

#include <string>

namespace mower {

// Before the first OpenAL call. Safe to call more than once.
void QuietAudioLibraryLogs();
// The first line ALSA reported since the last call, or "" (and forgets the lines).
std::string TakeAudioLibraryReason();

}  // namespace mower
