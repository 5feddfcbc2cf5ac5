// The engine's copy of this frame's input, shared by Input, the joystick and the feed. Internal
// to the input folder.
#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input.h"

namespace mower::input_detail {

struct FrameState {
    std::vector<Touch> touches;
    bool mouseHeld[3] = {false, false, false};
    bool mouseDown[3] = {false, false, false};
    bool mouseUp[3] = {false, false, false};
    glm::vec2 mouse{0.0f};
    bool backKey = false;
    std::optional<glm::vec2> steer;  // set by InputFeed::Steer; cleared by a zero direction
};

const FrameState& Current();

}  // namespace mower::input_detail
