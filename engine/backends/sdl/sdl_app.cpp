// The desktop main loop. Input events are turned into the engine's touches and back key; the
// frame time is real time, capped so a stall (window drag, breakpoint) does not fast-forward
// the match.
#include "engine/backends/sdl/sdl_app.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <vector>

#include "engine/backends/gles/renderer.h"
#include "engine/backends/sdl/sdl_device.h"
#include "engine/backends/sdl/sdl_input.h"
#include "engine/core/world.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/screen.h"

namespace mower {

// Runs the game in an SDL window from start-up to exit status. RunDesktop builds the window and GL
// context, installs the device, runs the boot steps, loads the first scene and then loops: drain
// events, work out the time step, run the engine frame, render, swap. With a screenshot path the
// window stays hidden, steps are a fixed 1/60 s, and the loop ends by writing a PNG. SDL events
// reach the engine through SdlInput, while a quit asked for by the game comes back through a flag
// on SdlDevice, polled once per frame.
void UseRealWallClock(bool real);  // engine/core/clock.cpp

namespace {

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    // Teardown order matters: the context goes before its window, and SDL shuts down last. The
    // null checks cover early returns where only part was created.
    ~Window() {
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

void UpdateScreenSize(SDL_Window* window) {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    float ddpi = 0;
    // Displays that report no usable density count as 96 dpi.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &ddpi, nullptr, nullptr) != 0 || ddpi <= 0) ddpi = 96;
    // Drawable pixels per window point. A 540-point window with a 1080-pixel drawable gives 2, so
    // 96 dpi is passed on as 192.
    float scale = w > 0 ? float(pw) / float(w) : 1.0f;
    Screen::SetSize(pw, ph, ddpi * scale);
}

// CPU time of the calling thread alone, so time spent blocked or asleep does not count.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Per-frame figures of a run, printed once at its end.
struct FrameLog {
    std::vector<int> drawCalls;
    std::vector<double> cpuMs;

    void Print() const {
        if (drawCalls.empty()) return;
        std::vector<int> d = drawCalls;
        std::vector<double> c = cpuMs;
        std::sort(d.begin(), d.end());
        std::sort(c.begin(), c.end());
        // Indices into the sorted copies; both vectors grow together, so one n serves both. With
        // 200 frames mid is 100 and p99 is 198; with one frame both are 0.
        const std::size_t n = d.size(), mid = n / 2, p99 = std::min(n - 1, n * 99 / 100);
        char line[256];
        std::snprintf(line, sizeof line,
                      "frame stats: frames=%zu draw_calls median=%d p99=%d max=%d cpu_ms median=%.3f p99=%.3f "
                      "max=%.3f\n",
                      n, d[mid], d[p99], d.back(), c[mid], c[p99], c.back());
        std::cerr << line;
    }
};

}  // namespace

int RunDesktop(const DesktopOptions& options) {
    // Makes Android deliver the back button as a key event, which SdlInput handles as
    // SDLK_AC_BACK.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Touches arrive as touches; the synthetic mouse events SDL adds for them are dropped below.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "mower: no display to open a window on (" << SDL_GetError() << ").\n"
                  << "Run the game headless with: mower --headless --script FILE|-\n"
                  << "or under a virtual display: xvfb-run -a mower\n";
        return 1;
    }
    // Declared only after SDL_Init succeeded, so each later return cleans up through its
    // destructor.
    Window win;
    // GL attributes take effect only if set before the window is created.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    bool shot = !options.screenshotPath.empty();
    if (shot) flags |= SDL_WINDOW_HIDDEN;
    win.window = SDL_CreateWindow("Mower Arena", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, flags);
    if (!win.window) {
        std::cerr << "mower: could not open a window: " << SDL_GetError() << "\n";
        return 1;
    }
    win.gl = SDL_GL_CreateContext(win.window);
    if (!win.gl) {
        std::cerr << "mower: OpenGL ES 3.0 is not available: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_GL_SetSwapInterval(shot ? 0 : 1);
    UpdateScreenSize(win.window);

    auto device = std::make_unique<SdlDevice>();
    // Ownership moves to Application on the next line; this pointer is kept for polling the quit
    // flag.
    SdlDevice* sdlDevice = device.get();
    Application::Install(std::move(device));
    // A screenshot replays the same virtual frames every time; a real session follows the clock.
    UseRealWallClock(!shot);

    // Declared after win, so it is destroyed first, while the GL context still exists.
    auto renderer = MakeGlesRenderer();
    if (!renderer->Init()) return 1;

    Application::RunBootSteps();
    if (!options.firstScene.empty())
        SceneManager::LoadScene(options.firstScene);
    else
        SceneManager::LoadScene(0);
    World::Get().ApplyLoadNow();

    SdlInput input;
    // Taken after the scene load, so loading time is not part of the first step.
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    // Seconds to frames at 60 per second: 1.0 gives 60, and 0 still renders one.
    long shotFrames = shot ? std::max(1L, std::lround(options.screenshotAfter * 60.0)) : 0;
    FrameLog frameLog;
    bool running = true;
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) running = false;
            if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                              e.window.event == SDL_WINDOWEVENT_RESIZED))
                UpdateScreenSize(win.window);
            if (e.type == SDL_APP_WILLENTERBACKGROUND) input.Pause(true);
            if (e.type == SDL_APP_DIDENTERFOREGROUND) input.Pause(false);
            input.Handle(e);
        }
        // Clearing running does not cut the frame short; the loop condition is tested only after
        // this frame is done.
        if (sdlDevice->quitRequested()) running = false;

        float dt;
        if (shot) {
            dt = 1.0f / 60.0f;
        } else {
            Uint64 now = SDL_GetPerformanceCounter();
            dt = float(double(now - last) / freq);
            last = now;
            // A two-second stall advances the game by 0.1 s.
            dt = std::clamp(dt, 0.0f, 0.1f);
        }
        // Runs after the event queue is drained, so text input follows any focus change those
        // events caused.
        input.BeginFrame();
        if (options.beforeFrame) options.beforeFrame();
        const double cpu0 = options.frameStats ? ThreadSeconds() : 0.0;
        World::Get().Frame(dt);

        int pw = 0, ph = 0;
        SDL_GL_GetDrawableSize(win.window, &pw, &ph);
        renderer->Render(pw, ph);
        if (options.frameStats) {
            // Measured before the swap, so presenting the frame is left out.
            frameLog.cpuMs.push_back((ThreadSeconds() - cpu0) * 1000.0);
            frameLog.drawCalls.push_back(renderer->LastFrame().drawCalls);
        }
        // Reads the framebuffer before any swap, since the back buffer's contents are undefined
        // afterwards.
        if (shot && --shotFrames <= 0) {
            bool ok = WriteFramebufferPng(options.screenshotPath, pw, ph);
            std::cerr << (ok ? "mower: wrote " : "mower: could not write ") << options.screenshotPath << "\n";
            frameLog.Print();
            return ok ? 0 : 1;
        }
        SDL_GL_SwapWindow(win.window);
    }
    frameLog.Print();
    return 0;
}

}  // namespace mower
