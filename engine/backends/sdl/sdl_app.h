// The desktop program: an SDL2 window with a GL ES 3.0 context, the event loop feeding the
// engine, and the frame (engine, audio, network, render, swap) at the display's rate.
#pragma once

#include <functional>
#include <string>

namespace mower {

struct DesktopOptions {
    int width = 540;              // window size in screen points (portrait)
    int height = 960;
    bool fullscreen = false;
    std::string firstScene;       // "" = the build's scene 0
    std::string screenshotPath;   // render `screenshotAfter` seconds, write a PNG, quit
    double screenshotAfter = 1.0;
    std::function<void()> beforeFrame;  // called before every engine frame (an autopilot steering)
    // At the end, prints to standard error the median, 99th percentile and maximum of the draw
    // calls per frame, and of the CPU time of the engine frame plus the renderer's frame.
    bool frameStats = false;
};

// Returns the process exit status. With no display it says so (and how to run headless).
int RunDesktop(const DesktopOptions& options);

}  // namespace mower
