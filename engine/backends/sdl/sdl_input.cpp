// Desktop input. Screen points are in drawable pixels with the origin at the bottom left, as the
// engine's screen space is. The synthetic mouse events SDL makes for touches are skipped so a
// finger counts once.
#include "engine/backends/sdl/sdl_input.h"

#include <algorithm>

#include "engine/core/input/input_feed.h"
#include "platform/screen.h"
#include "platform/ui.h"

namespace mower {

glm::vec2 SdlInput::FromWindow(int x, int y) const {
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    int ww = 1, wh = 1;
    if (w) SDL_GetWindowSize(w, &ww, &wh);
    float sx = float(Screen::width()) / float(std::max(1, ww)),
          sy = float(Screen::height()) / float(std::max(1, wh));
    return {x * sx, Screen::height() - y * sy};
}

glm::vec2 SdlInput::FromFinger(float x, float y) const {
    return {x * Screen::width(), (1.0f - y) * Screen::height()};
}

void SdlInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            glm::vec2 p = FromWindow(e.button.x, e.button.y);
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            InputFeed::MouseMove(p);
            InputFeed::MouseButton(button, down);
            // The left button doubles as a finger so touch-driven play works with a mouse.
            if (button == 0) down ? Down(kMouseFinger, p) : Up(kMouseFinger, p);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            InputFeed::MouseMove(FromWindow(e.motion.x, e.motion.y));
            if (e.motion.state & SDL_BUTTON_LMASK) Move(kMouseFinger, FromWindow(e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
            Down(FingerSlot(e.tfinger.fingerId), FromFinger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            Move(FingerSlot(e.tfinger.fingerId), FromFinger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            Up(FingerSlot(e.tfinger.fingerId), FromFinger(e.tfinger.x, e.tfinger.y));
            ReleaseSlot(e.tfinger.fingerId);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) InputFeed::CancelAll();
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                // The first back press only closes the keyboard of a field being edited.
                if (InputField* f = UI::Focused())
                    f->EndEdit();
                else if (!e.key.repeat)
                    InputFeed::BackKey();
            } else if (InputField* f = UI::Focused()) {
                if (e.key.keysym.sym == SDLK_BACKSPACE) f->Backspace();
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) f->EndEdit();
            }
            break;
        case SDL_TEXTINPUT:
            if (InputField* f = UI::Focused()) f->Type(e.text.text);
            break;
        default:
            break;
    }
}

void SdlInput::Down(int id, glm::vec2 screen) {
    InputFeed::FingerDown(id, screen);
}
void SdlInput::Move(int id, glm::vec2 screen) {
    InputFeed::FingerMove(id, screen);
}
void SdlInput::Up(int id, glm::vec2 screen) {
    InputFeed::FingerUp(id, screen);
}

// SDL finger ids are large and arbitrary; the engine's are small. Slot 0 is the mouse.
int SdlInput::FingerSlot(SDL_FingerID id) {
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == id) return int(i) + 1;
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == kFree) {
            fingers_[i] = id;
            return int(i) + 1;
        }
    fingers_.push_back(id);
    return int(fingers_.size());
}

void SdlInput::ReleaseSlot(SDL_FingerID id) {
    for (auto& f : fingers_)
        if (f == id) f = kFree;
}

void SdlInput::BeginFrame() {
    // The on-screen keyboard (and desktop text input) follows the focused field.
    bool want = UI::Focused() != nullptr;
    if (want != textInputOn_) {
        want ? SDL_StartTextInput() : SDL_StopTextInput();
        textInputOn_ = want;
    }
}

void SdlInput::Pause(bool paused) {
    if (paused) InputFeed::CancelAll();
}

}  // namespace mower
