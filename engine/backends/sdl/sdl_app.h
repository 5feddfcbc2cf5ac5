// The desktop program: an SDL2 window with a GL ES 3.0 context, the event loop feeding the
// engine, and the frame (engine, audio, network, render, swap) at the display's rate.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace mower {

struct DesktopOptions {
    int width = 540;  // window size in screen points (portrait)
    int height = 960;
    bool fullscreen = false;
    std::string firstScene;      // "" = the build's scene 0
    std::string screenshotPath;  // render `screenshotAfter` seconds, write a PNG, quit
    double screenshotAfter = 1.0;
    std::function<void()> beforeFrame;  // called before every engine frame (an autopilot steering)
    // At the end, prints to standard error the median, 99th percentile and maximum of the draw
    // calls per frame, and of the CPU time of the engine frame plus the renderer's frame.
    bool frameStats = false;
};

// One session of the windowed game, in three steps so that a loop of someone else's (a browser's,
// a test's) can drive the frames: Start opens the window and loads the first scene, Frame runs
// one frame (events, engine, render, swap) and says whether to go on, Stop ends the session and
// returns the exit status. The destructor stops a session that was not stopped.
class DesktopSession {
public:
    explicit DesktopSession(DesktopOptions options);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool Start();  // false (and says why on standard error) when there is no window or no GL
    bool Frame();  // false once the player quit or the screenshot is written
    int Stop();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Start, frames until the end, Stop. Returns the process exit status. With no display it says so (and how to
// run headless).
int RunDesktop(const DesktopOptions& options);

}  // namespace mower
