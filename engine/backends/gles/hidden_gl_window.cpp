// The hidden window: the same context attributes as the game's window, so what passes here
// passes there.
#include "engine/backends/gles/hidden_gl_window.h"

#include <GLES3/gl3.h>
#include <SDL.h>

namespace mower {

// Brings up SDL video, then the window, then the context, and stops at the first failure with the
// reason in error_. Each stage is recorded as soon as it succeeds, so the destructor undoes just
// what was reached. Width and height stay 0 unless all three succeed.
HiddenGlWindow::HiddenGlWindow(int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("no display: ") + SDL_GetError();
        return;
    }
    sdlStarted_ = true;
    // SDL reads these attributes when it creates the window and context, so they must be set
    // beforehand.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("mower-offscreen", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        error_ = std::string("no window: ") + SDL_GetError();
        return;
    }
    // Stored before the context is tried, so a failure there still gets the window destroyed.
    window_ = window;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error_ = std::string("no GL ES 3.0 context: ") + SDL_GetError();
        return;
    }
    context_ = context;
    SDL_GL_SetSwapInterval(0);
    // Size in pixels, which can differ from the size asked for.
    SDL_GL_GetDrawableSize(window, &width_, &height_);
}

// Tears down in reverse order of creation.
HiddenGlWindow::~HiddenGlWindow() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void HiddenGlWindow::Finish() {
    if (context_) glFinish();
}

}  // namespace mower
