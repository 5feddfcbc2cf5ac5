// A hidden SDL window with a current GL ES 3.0 context, for tests and benchmarks of the GL side
// (under Xvfb on a machine without a screen). Opened in the constructor; `ok()` says whether it
// worked and `error()` why not. Closing it shuts SDL's video down again.
// Limits: one at a time per process; not for the game's own window (engine/backends/sdl).
#pragma once

#include <string>

namespace mower {

class HiddenGlWindow {
public:
    HiddenGlWindow(int width, int height);
    ~HiddenGlWindow();
    HiddenGlWindow(const HiddenGlWindow&) = delete;
    HiddenGlWindow& operator=(const HiddenGlWindow&) = delete;

    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Waits for the GL to finish everything queued so far.
    void Finish();

private:
    void* window_ = nullptr;
    void* context_ = nullptr;
    bool sdlStarted_ = false;
    int width_ = 0, height_ = 0;
    std::string error_;
};

}  // namespace mower
