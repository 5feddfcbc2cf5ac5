// Player input as game code reads it: fingers on the screen, the mouse, the device back key and
// the on-screen joystick that drives the player's mower. Everything reads the state of the
// current frame, taken once at the start of the frame from what the backend (or the scenario
// runner) reported since the previous one. Positions are screen pixels, origin bottom-left.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class GameObject;

enum class TouchPhase {
    Began,       // went down this frame
    Moved,       // moved this frame
    Stationary,  // down and still
    Ended,       // lifted this frame (listed this one frame)
    Canceled,    // taken away by the system (focus lost) this frame
};

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};  // since the previous frame
    glm::vec2 startPosition{0.0f};  // where the finger went down
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // Fingers on the screen this frame, including those that ended this frame.
    static int touchCount();
    // A finger by index (0..touchCount()-1); out of range is a log line and a default Touch.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    // Mouse buttons (0 left, 1 right, 2 middle): held, went down this frame, came up this frame.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static glm::vec2 mousePosition();
    // Where the player points: the first finger while one is down, else the mouse.
    static glm::vec2 pointerPosition();

    // The device back key (Escape on desktop) went down this frame.
    static bool GetBackKeyDown();
};

// The on-screen joystick (its object is tagged "Controller" in data). While a finger is down it
// moves the object tagged `playerTag` along the ground plane at `moveSpeed` in the joystick's
// direction and turns it toward the direction of travel. The direction is the finger's drag from
// where it went down, turned into world X/Z through the main camera; the scenario runner's
// `steer X Z` sets it directly.
class Joystick : public Component {
    MOWER_COMPONENT(Joystick, Component)
public:
    // The mower drives along its heading: the heading turns toward the stick (at most rotateSpeed
    // degrees per second; 0 turns at once), the speed rises to moveSpeed over accelerateTime while
    // the stick is held and falls to rest over stopTime once it is let go. While the heading is far
    // off the stick (a reversal) the mower slows, so it turns nearly on the spot instead of sliding.
    float moveSpeed = 5.0f;  // world units per second at full stick; game code raises and lowers it
    float rotateSpeed = 540.0f;
    float accelerateTime = 0.12f;  // seconds from rest to moveSpeed
    float stopTime = 0.15f;        // seconds from moveSpeed to rest
    float deadZone = 12.0f;        // pixels of drag that still mean "no direction"
    float maxRadius = 150.0f;      // pixels: how far the knob may leave the centre
    std::string playerTag = "Player";
    static void Reflect(TypeBuilder<Joystick>& t);

    // A finger (or the left mouse button) holds the joystick.
    bool IsTouched() const { return touched_; }
    // Unit direction of travel in world X (x) and Z (y), or zero.
    glm::vec2 Direction() const { return direction_; }
    // World units per second the mower drives at now (0 at rest).
    float Speed() const { return speed_; }
    // For drawing the joystick: where the finger went down and the knob (pixels).
    glm::vec2 StartPosition() const { return start_; }
    glm::vec2 KnobPosition() const { return knob_; }
    // The object being moved (nullptr when none is found).
    GameObject* player() const;

    void Update() override;
    void OnDisable() override;

private:
    void ReadFinger();
    GameObject* FindPlayer();
    void Drive(GameObject* player);

    bool touched_ = false;
    int finger_ = -1;  // the finger holding the joystick; -2 for the mouse
    glm::vec2 direction_{0.0f};
    float speed_ = 0.0f;
    glm::vec2 start_{0.0f}, knob_{0.0f};
    Ref<GameObject> player_;
};

}  // namespace mower
