// Level checks (see check.h).
#include "tools/soundgen/check.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

namespace mower::soundgen {

namespace {

// In-place radix-2 FFT of n = 2^k complex values.
void Fft(std::vector<std::complex<double>>& a) {
    // The length must be a power of two: both the index reversal and the doubling passes below
    // rely on halving it evenly.
    const std::size_t n = a.size();
    // Puts the input in bit-reversed order, which lets the passes below work in place. j is i with
    // its bits mirrored, counted up by carrying from the top bit down: for n = 8 it runs 4, 2, 6,
    // 1, 5, 3, 7.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        // Swapping only when i < j handles each pair once; without the test the second visit would
        // undo the first.
        if (i < j) std::swap(a[i], a[j]);
    }
    // Each pass joins neighbouring transforms of len / 2 into ones of len, so 4096 values take 12
    // passes.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * kPi / double(len);
        const std::complex<double> w(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wn(1.0, 0.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wn;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wn *= w;
            }
        }
    }
}

// Needs l.rate to be set already, since it turns bins into hertz.
void Spectrum(const std::vector<float>& s, Levels& l) {
    constexpr std::size_t kN = 4096;
    std::vector<double> power(kN / 2, 0.0);
    std::vector<std::complex<double>> frame(kN);
    // Half-overlapping frames; a clip shorter than one frame is zero-padded.
    const std::size_t hop = kN / 2;
    // The start == 0 test gives short clips their one frame. After that only whole frames count:
    // 10000 samples give starts 0, 2048 and 4096, and the samples from 8192 on are not measured.
    for (std::size_t start = 0; start == 0 || start + kN <= s.size(); start += hop) {
        for (std::size_t i = 0; i < kN; ++i) {
            // The Hann window brings both frame ends to zero, so the cut edges do not smear energy
            // across the bins.
            const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(kN - 1));
            frame[i] = start + i < s.size() ? w * double(s[start + i]) : 0.0;
        }
        Fft(frame);
        // Real input mirrors its spectrum, so the lower half is enough. The sum is not divided by
        // the frame count because only ratios are taken from it.
        for (std::size_t k = 0; k < kN / 2; ++k) power[k] += std::norm(frame[k]);
    }
    double total = 0.0, weighted = 0.0, low = 0.0, speaker = 0.0;
    // Bin 0 is skipped to keep a constant offset out of the shares. At 44100 Hz bins lie about
    // 10.77 Hz apart, so the share under 150 Hz covers bins 1 to 13.
    for (std::size_t k = 1; k < kN / 2; ++k) {
        const double hz = double(k) * double(l.rate) / double(kN);
        total += power[k];
        weighted += power[k] * hz;
        if (hz < 150.0) low += power[k];
        if (hz >= 200.0 && hz <= 5000.0) speaker += power[k];
    }
    // Digital silence leaves the three results at zero instead of dividing by zero.
    if (total <= 0.0) return;
    l.centroidHz = weighted / total;
    l.shareUnder150 = low / total;
    l.shareSpeaker = speaker / total;
}

}  // namespace

Levels Measure(const Clip& clip) {
    Levels l;
    const auto& s = clip.samples;
    l.rate = clip.rate;
    l.frames = s.size();
    l.seconds = clip.Seconds();
    l.peak = Peak(s);
    l.rms = Rms(s);
    // Must come before front() and back(), which are undefined on an empty vector.
    if (s.empty()) return l;
    for (float v : s) {
        if (std::fabs(v) >= 0.999f) ++l.clipped;
    }
    l.first = std::fabs(s.front());
    l.last = std::fabs(s.back());
    l.seamStep = std::fabs(double(s.back()) - double(s.front()));
    if (s.size() > 1) {
        std::vector<float> steps(s.size() - 1);
        for (std::size_t i = 0; i + 1 < s.size(); ++i) steps[i] = std::fabs(s[i + 1] - s[i]);
        // For 10001 samples there are 10000 steps and k is 9989, so a handful of extreme jumps
        // cannot raise the yardstick for the seam.
        const auto k = std::size_t(double(steps.size() - 1) * 0.999);
        // Puts only element k in its sorted place, cheaper than a full sort; the other steps end
        // up in no useful order.
        std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(k), steps.end());
        l.typicalStep = steps[k];
    }
    Spectrum(s, l);
    return l;
}

std::vector<std::string> Problems(const Levels& l, bool loop) {
    std::vector<std::string> out;
    char line[160];
    // Returns at once, because the zero RMS of an empty clip would also be reported as too quiet.
    if (l.frames == 0) {
        out.push_back("empty");
        return out;
    }
    if (l.clipped > 0) {
        std::snprintf(line, sizeof line, "%zu samples at full scale", l.clipped);
        out.push_back(line);
    }
    if (l.peak > 0.98) out.push_back("peak above -0.2 dBFS");
    if (GainToDb(l.rms) < -35.0) {
        std::snprintf(line, sizeof line, "too quiet (RMS %.1f dBFS)", GainToDb(l.rms));
        out.push_back(line);
    }
    if (loop) {
        // The 0.01 floor spares very smooth clips: with typical steps of 0.002, a seam step of
        // 0.008 still passes.
        if (l.seamStep > std::max(l.typicalStep, 0.01)) {
            std::snprintf(line, sizeof line, "seam jumps %.4f (largest ordinary steps %.4f)", l.seamStep,
                          l.typicalStep);
            out.push_back(line);
        }
        if (l.first > 0.05 || l.last > 0.05) {
            std::snprintf(line, sizeof line, "loop ends off zero (%.4f, %.4f)", l.first, l.last);
            out.push_back(line);
        }
    } else if (l.first > 0.01 || l.last > 0.01) {
        std::snprintf(line, sizeof line, "one-shot starts or stops off silence (%.4f, %.4f)", l.first,
                      l.last);
        out.push_back(line);
    }
    return out;
}

}  // namespace mower::soundgen
