// Contrast of text colours against their panels.
#include "match/ReadableColor.h"

#include <algorithm>
#include <cmath>

namespace mower {

namespace {

float Linear(float channel) {
    const float c = std::clamp(channel, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

Color Mix(const Color& from, float to, float share) {
    return {from.r + (to - from.r) * share, from.g + (to - from.g) * share, from.b + (to - from.b) * share,
            from.a};
}

}  // namespace

float RelativeLuminance(const Color& c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

float ContrastRatio(const Color& a, const Color& b) {
    const float la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color Composite(const Color& panel, const Color& over) {
    const float k = std::clamp(panel.a, 0.0f, 1.0f);
    return {panel.r * k + over.r * (1 - k), panel.g * k + over.g * (1 - k), panel.b * k + over.b * (1 - k),
            1.0f};
}

Color ReadableOn(const Color& text, const Color& background, float ratio) {
    if (ContrastRatio(text, background) >= ratio) return text;
    const float panel = RelativeLuminance(background);
    // The least share of `to` (white 1 or black 0) mixed in that reaches the ratio; -1 when none
    // does. Luminance grows steadily with the share, so the contrast falls until the mix is as
    // light as the panel (if it ever is) and rises from there: halve for that point, then for the
    // ratio past it.
    auto least = [&](float to) {
        if (ContrastRatio(Mix(text, to, 1.0f), background) < ratio) return -1.0f;
        const bool towardLight = to > 0.5f;
        float lo = 0.0f, hi = 1.0f;
        if ((RelativeLuminance(text) < panel) == towardLight) {
            for (int i = 0; i < 16; ++i) {
                const float mid = (lo + hi) * 0.5f;
                ((RelativeLuminance(Mix(text, to, mid)) < panel) == towardLight ? lo : hi) = mid;
            }
            hi = 1.0f;
        }
        for (int i = 0; i < 16; ++i) {
            const float mid = (lo + hi) * 0.5f;
            (ContrastRatio(Mix(text, to, mid), background) >= ratio ? hi : lo) = mid;
        }
        return hi;
    };
    const float white = least(1.0f), black = least(0.0f);
    if (white < 0 && black < 0) {  // neither gets there: the better of the two
        const Color w = Mix(text, 1.0f, 1.0f), b = Mix(text, 0.0f, 1.0f);
        return ContrastRatio(w, background) >= ContrastRatio(b, background) ? w : b;
    }
    if (black < 0 || (white >= 0 && white <= black)) return Mix(text, 1.0f, white);
    return Mix(text, 0.0f, black);
}

Color RimFor(const Color& text, const Color& darkRim, const Color& lightRim) {
    return ContrastRatio(text, darkRim) >= kRimContrast ? darkRim : lightRim;
}

}  // namespace mower
