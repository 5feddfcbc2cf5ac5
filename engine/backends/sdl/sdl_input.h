// SDL events to the engine's input: mouse and fingers as touches, Escape and the Android back key
// as the back key, typed text to the focused text field, taps to the UI.
#pragma once

#include <SDL.h>

#include <glm/glm.hpp>
#include <vector>

namespace mower {

class SdlInput {
public:
    void Handle(const SDL_Event& e);
    // Hands what arrived since the last frame to the engine.
    void BeginFrame();
    void Pause(bool paused);

private:
    void Down(int id, glm::vec2 screen);
    void Move(int id, glm::vec2 screen);
    void Up(int id, glm::vec2 screen);
    glm::vec2 FromWindow(int x, int y) const;
    int FingerSlot(SDL_FingerID id);
    void ReleaseSlot(SDL_FingerID id);

    static constexpr int kMouseFinger = 0;
    static constexpr SDL_FingerID kFree = -1;
    std::vector<SDL_FingerID> fingers_;
    glm::vec2 FromFinger(float x, float y) const;

    bool textInputOn_ = false;
};

}  // namespace mower
