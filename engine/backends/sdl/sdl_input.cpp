// Desktop input. Screen points are in drawable pixels with the origin at the bottom left, as the
// engine's screen space is. The synthetic mouse events SDL makes for touches are skipped so a
// finger counts once.
#include "engine/backends/sdl/sdl_input.h"

#include <algorithm>

#include "platform/screen.h"
#include "platform/ui.h"

namespace mower {

glm::vec2 SdlInput::FromWindow(int x, int y) const {
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    int ww = 1, wh = 1;
    if (w) SDL_GetWindowSize(w, &ww, &wh);
    float sx = float(Screen::width()) / float(std::max(1, ww)), sy = float(Screen::height()) / float(std::max(1, wh));
    return {x * sx, Screen::height() - y * sy};
}

glm::vec2 SdlInput::FromFinger(float x, float y) const {
    return {x * Screen::width(), (1.0f - y) * Screen::height()};
}

void SdlInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Down(-1, FromWindow(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
                Move(-1, FromWindow(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Up(-1, FromWindow(e.button.x, e.button.y));
            break;
        case SDL_FINGERDOWN: Down(int(e.tfinger.fingerId), FromFinger(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERMOTION: Move(int(e.tfinger.fingerId), FromFinger(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERUP: Up(int(e.tfinger.fingerId), FromFinger(e.tfinger.x, e.tfinger.y)); break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                if (InputField* f = UI::Focused())
                    f->EndEdit();
                // The back key itself reaches the engine once the input layer takes it.
            } else if (InputField* f = UI::Focused()) {
                if (e.key.keysym.sym == SDLK_BACKSPACE) f->Backspace();
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) f->EndEdit();
            }
            break;
        case SDL_TEXTINPUT:
            if (InputField* f = UI::Focused()) f->Type(e.text.text);
            break;
        default: break;
    }
}

void SdlInput::Down(int, glm::vec2) {}
void SdlInput::Move(int, glm::vec2) {}
void SdlInput::Up(int, glm::vec2 screen) { UI::Tap(screen); }

void SdlInput::BeginFrame() {
    // The on-screen keyboard (and desktop text input) follows the focused field.
    bool want = UI::Focused() != nullptr;
    if (want != textInputOn_) {
        want ? SDL_StartTextInput() : SDL_StopTextInput();
        textInputOn_ = want;
    }
}

void SdlInput::Pause(bool) {}

}  // namespace mower
