// Text colours that read on their panel: the contrast of two colours as screens show them
// (relative luminance of sRGB), and a colour eased toward white (or black, on a light panel)
// just far enough to reach a wanted contrast, so a mower's own colour still shows through.
#pragma once

#include "platform/reflect.h"

namespace mower {

// 0 for black .. 1 for white; alpha is ignored.
float RelativeLuminance(const Color& c);
// 1 (the same) .. 21 (black on white), whichever of the two is lighter.
float ContrastRatio(const Color& a, const Color& b);
// `over` seen through a panel of colour `panel` (its alpha its cover): what the eye gets.
Color Composite(const Color& panel, const Color& over);
// `text` as it stands when it reaches `ratio` against `background`; otherwise mixed with white
// (or with black where white cannot reach it) by the least share that does. Alpha is kept.
Color ReadableOn(const Color& text, const Color& background, float ratio);
// The rim for coloured text: `darkRim` where it sets the text off by kRimContrast, else
// `lightRim` (a dark name on a dark rim melts into it). The text keeps its own colour.
inline constexpr float kRimContrast = 3.0f;
Color RimFor(const Color& text, const Color& darkRim, const Color& lightRim);

}  // namespace mower
