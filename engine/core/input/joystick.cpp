// The virtual joystick. It takes the first finger that goes down (or the left mouse button when no
// finger is down) and keeps it until it lifts. Movement is in Update on game time, straight along
// the ground: a finger's drag is read in screen pixels and turned into world X/Z through the main
// camera, so "up the screen" is "away from the camera" whatever way the camera faces.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/input/input_state.h"
#include "platform/camera.h"
#include "platform/gameobject.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace mower {

MOWER_REGISTER(Joystick)

void Joystick::Reflect(TypeBuilder<Joystick>& t) {
    t.Field(MOWER_MEMBER(moveSpeed))
        .Field(MOWER_MEMBER(rotateSpeed))
        .Field(MOWER_MEMBER(accelerateTime))
        .Field(MOWER_MEMBER(stopTime))
        .Field("speed", &Joystick::speed_)
        .Field(MOWER_MEMBER(deadZone))
        .Field(MOWER_MEMBER(maxRadius))
        .Field(MOWER_MEMBER(playerTag))
        .Field("touched", &Joystick::touched_)
        .Field("direction", &Joystick::direction_);
}

namespace {
constexpr int kMouse = -2;
constexpr int kNone = -1;

bool Down(const Touch& t) {
    return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
}

// Screen directions to the ground plane: the camera's right and its forward flattened (or its up,
// for a camera that looks straight down).
glm::vec2 ScreenToWorldXZ(glm::vec2 drag) {
    Camera* cam = Camera::main();
    if (!cam) return drag;
    glm::vec3 r = cam->transform().right(), f = cam->transform().forward(), u = cam->transform().up();
    glm::vec2 right{r.x, r.z}, away{f.x, f.z};
    if (glm::length(away) < 1e-3f) away = {u.x, u.z};
    if (glm::length(right) < 1e-6f || glm::length(away) < 1e-6f) return drag;
    return glm::normalize(right) * drag.x + glm::normalize(away) * drag.y;
}
}  // namespace

GameObject* Joystick::player() const {
    return player_.Get();
}

void Joystick::ReadFinger() {
    const auto& state = input_detail::Current();
    glm::vec2 at{0.0f};
    bool held = false;
    if (finger_ >= 0) {
        for (const Touch& t : state.touches)
            if (t.fingerId == finger_ && Down(t)) {
                held = true;
                at = t.position;
            }
    } else if (finger_ == kMouse) {
        held = state.mouseHeld[0];
        at = state.mouse;
    }
    if (!held) {
        finger_ = kNone;
        // A new hold: the first finger that is down, else the mouse.
        for (const Touch& t : state.touches)
            // A finger that went down on a button belongs to the button, not the stick.
            if (Down(t) && !UI::IsOverWidget(t.startPosition)) {
                // The ring is centred where the finger went down, even if it moved in that frame.
                finger_ = t.fingerId;
                start_ = t.startPosition;
                at = t.position;
                held = true;
                break;
            }
        if (!held && state.mouseHeld[0] && !UI::IsOverWidget(state.mouse)) {
            finger_ = kMouse;
            start_ = at = state.mouse;
            held = true;
        }
    }
    touched_ = held;
    if (!held) {
        direction_ = glm::vec2(0.0f);
        knob_ = start_;
        return;
    }
    glm::vec2 drag = at - start_;
    float len = glm::length(drag);
    float radius = std::max(maxRadius, 0.0f);
    knob_ = len > radius && len > 0 ? start_ + drag * (radius / len) : at;
    if (state.steer) {
        direction_ = *state.steer;
    } else if (len <= std::max(deadZone, 0.0f) || len < 1e-6f) {
        direction_ = glm::vec2(0.0f);
    } else {
        glm::vec2 world = ScreenToWorldXZ(drag / len);
        float wl = glm::length(world);
        direction_ = wl > 1e-6f ? world / wl : glm::vec2(0.0f);
    }
}

GameObject* Joystick::FindPlayer() {
    GameObject* go = player_.Get();
    if (go && go->activeInHierarchy() && go->CompareTag(playerTag)) return go;
    // Searched only while the stick is held, so an empty scene costs nothing per frame.
    go = FindWithTag(playerTag);
    player_ = go;
    return go;
}

void Joystick::Drive(GameObject* go) {
    const float dt = Time::deltaTime();
    if (dt <= 0) return;
    Transform& t = go->transform();
    const bool steering = touched_ && direction_ != glm::vec2(0.0f);

    // Turn about the world up axis toward the stick, keeping any tilt the model has.
    glm::vec3 fwd = t.forward();
    if (glm::length(glm::vec2(fwd.x, fwd.z)) < 1e-6f) fwd = t.up();
    float heading = std::atan2(fwd.x, fwd.z);
    float off = 0.0f;  // how far the heading still is from the stick, after this frame's turn
    if (steering) {
        float wanted = std::atan2(direction_.x, direction_.y);
        float diff = std::remainder(wanted - heading, 2.0f * 3.14159265358979f);
        float turn = diff;
        if (rotateSpeed > 0) {
            float maxTurn = glm::radians(rotateSpeed) * dt;
            turn = std::clamp(diff, -maxTurn, maxTurn);
        }
        if (std::abs(turn) > 1e-7f) t.SetRotation(glm::angleAxis(turn, glm::vec3(0, 1, 0)) * t.rotation());
        heading += turn;
        off = std::abs(diff - turn);
    }

    // Speed: up toward the stick's full speed, scaled down while the nose is still coming round
    // (half speed at a right angle, a crawl on a reversal), or down to rest once let go.
    float goal = steering ? moveSpeed * std::clamp(0.5f + 0.5f * std::cos(off), 0.15f, 1.0f) : 0.0f;
    float top = std::max(moveSpeed, 1e-3f);
    float rate = top / std::max(goal > speed_ ? accelerateTime : stopTime, 1e-3f);
    speed_ = goal > speed_ ? std::min(goal, speed_ + rate * dt) : std::max(goal, speed_ - rate * dt);
    if (speed_ <= 0) return;
    glm::vec3 step{std::sin(heading), 0.0f, std::cos(heading)};
    t.SetPosition(t.position() + step * (speed_ * dt));
}

void Joystick::Update() {
    ReadFinger();
    const bool steering = touched_ && direction_ != glm::vec2(0.0f);
    if (!steering && speed_ <= 0) return;
    if (GameObject* go = FindPlayer()) {
        Drive(go);
    } else {
        speed_ = 0;
    }
}

void Joystick::OnDisable() {
    touched_ = false;
    speed_ = 0;
    finger_ = kNone;
    direction_ = glm::vec2(0.0f);
}

}  // namespace mower
