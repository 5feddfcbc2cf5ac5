// Level checks on decoded clips: what a quick listen would catch, as numbers. Peak and RMS,
// samples at full scale, the jump a loop makes at its seam, and whether one-shots start and
// stop at silence.
// Limits: loudness is plain RMS (no weighting); a seam is judged against the clip's own
// largest ordinary sample steps, so a noisy clip is allowed a noisier seam.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/soundgen/dsp.h"

namespace mower::soundgen {

struct Levels {
    int rate = 0;
    std::size_t frames = 0;
    double seconds = 0.0;
    double peak = 0.0;
    double rms = 0.0;
    std::size_t clipped = 0;   // samples at or past full scale
    double first = 0.0;        // |first sample|
    double last = 0.0;         // |last sample|
    double seamStep = 0.0;     // |last - first|: the step a loop takes at its seam
    double typicalStep = 0.0;  // 99.9th percentile of |x[i+1] - x[i]| inside the clip
    // Where the energy sits (averaged power spectrum over 4096-sample Hann frames): the spectral
    // centroid, and the shares of the energy under 150 Hz and between 200 Hz and 5 kHz, which is
    // what a phone's small speaker plays.
    double centroidHz = 0.0;
    double shareUnder150 = 0.0;
    double shareSpeaker = 0.0;
};

Levels Measure(const Clip& clip);
// What would be heard as a fault; empty when the clip is fine.
std::vector<std::string> Problems(const Levels& levels, bool loop);

}  // namespace mower::soundgen
