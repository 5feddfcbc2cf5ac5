// How a backend (SDL on desktop and phones) or the scenario runner reports input. Calls queue
// events; the engine applies them at the start of the next frame, in order, so game code sees one
// consistent state per frame. Main thread only, like everything else.
// Desktop backends report the left mouse button both as the mouse and as finger 0, so game code
// written for touches works with a mouse.
#pragma once

#include <glm/glm.hpp>

namespace mower {

class InputFeed {
public:
    // A finger went down, moved or came up (pixels, origin bottom-left). A finger that goes down
    // and up between two frames is still seen: down in one frame, ended in the next.
    static void FingerDown(int fingerId, glm::vec2 position);
    static void FingerMove(int fingerId, glm::vec2 position);
    static void FingerUp(int fingerId, glm::vec2 position);
    // Every finger and button is let go (the app lost focus).
    static void CancelAll();

    static void MouseMove(glm::vec2 position);
    static void MouseButton(int button, bool down);  // 0 left, 1 right, 2 middle
    static void BackKey();

    // The joystick direction set directly (scenario runner, autopilot): world X/Z, made unit
    // length; zero gives the joystick back to the finger's drag.
    static void Steer(glm::vec2 directionXZ);

    // Whether a finger is down once the queued events are applied (for the runner's checks).
    static bool FingerWillBeDown(int fingerId);
};

}  // namespace mower
