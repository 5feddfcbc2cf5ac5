// The screen (window or device display) in pixels. Headless it is a virtual 1080 x 1920
// portrait screen; the desktop backend sets the real drawable size.
#pragma once

namespace mower {

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static void SetSize(int width, int height, float dpi = 160.0f);
};

}  // namespace mower
