// The ease curves (formulas in platform/tween.h).
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/tween.h"

namespace mower {

namespace {

// Maps a tween's linear progress to eased progress. EaseValue returns 0 for anything not above 0
// and 1 for anything from 1 up, so the curve formulas, OutBounce among them, only see t strictly
// between those ends and need no range checks of their own.
float OutBounce(float t) {
    // Four parabolas, each a third the height of the last, meeting the line y = 1.
    constexpr float k = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return k * t * t;
    if (t < 2.0f / d) {
        // Measures t from the parabola's lowest point: at t = 1.5 / 2.75 it becomes 0 and the
        // result dips to 0.75.
        t -= 1.5f / d;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return k * t * t + 0.984375f;
}

}  // namespace

float EaseValue(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f;  // also catches NaN
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InOutSine:
            return 0.5f - 0.5f * std::cos(glm::pi<float>() * t);
        case Ease::OutBack: {
            constexpr float s = 1.70158f;  // about a 10% overshoot
            const float u = t - 1.0f;
            // At t = 0.5, u is -0.5 and this gives about 1.088, already past the end value.
            return 1.0f + (s + 1.0f) * u * u * u + s * u * u;
        }
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::Flash: {
            const float u = 1.0f - t;
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - 4.0f * u * u * u;
        }
        case Ease::InFlash:
            return t * t * t;
    }
    return t;
}

}  // namespace mower
