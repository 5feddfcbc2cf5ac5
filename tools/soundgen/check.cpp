// Level checks (see check.h).
#include "tools/soundgen/check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mower::soundgen {

Levels Measure(const Clip& clip) {
    Levels l;
    const auto& s = clip.samples;
    l.rate = clip.rate;
    l.frames = s.size();
    l.seconds = clip.Seconds();
    l.peak = Peak(s);
    l.rms = Rms(s);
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
        const auto k = std::size_t(double(steps.size() - 1) * 0.999);
        std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(k), steps.end());
        l.typicalStep = steps[k];
    }
    return l;
}

std::vector<std::string> Problems(const Levels& l, bool loop) {
    std::vector<std::string> out;
    char line[160];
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
