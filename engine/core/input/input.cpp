// Input state per frame. Events from the feed wait in a queue and are applied at BeginFrame,
// before any fixed step or Update: touches that ended last frame leave the list, the rest turn
// Stationary, then the queued downs, moves and ups of this frame are applied in order.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/input/input_feed.h"
#include "engine/core/input/input_state.h"
#include "engine/core/system.h"
#include "engine/core/world.h"
#include "platform/log.h"

namespace mower {

namespace {

// Queues raw input reports as Event records and turns them into one steady picture of the frame
// for game code to read. The InputFeed calls only append to InputSystem's queue; BeginFrame ages
// the old state, then hands each event to Apply, which edits the state or asks for the event to be
// put off. The Input getters read that state and not the queue, so a report shows up at the next
// BeginFrame at the earliest. FingerWillBeDown alone looks at both.
struct Event {
    enum Kind { Down, Move, Up, CancelAll, MouseMove, MouseButton, Back, Steer } kind;
    int id = 0;             // finger or mouse button
    glm::vec2 value{0.0f};  // position or steer direction
    bool flag = false;      // button down
};

class InputSystem final : public ISystem {
public:
    static InputSystem& Get() {
        static InputSystem system;
        // The comma expression runs AddSystem once, on the first call, however often Get is called
        // later.
        static bool added = (World::Get().AddSystem(&system), true);
        (void)added;
        return system;
    }
    int Order() const override { return -1000; }  // before anything reads input
    void BeginFrame() override;
    void Reset() override {
        // Queued events go along with the state, so nothing reported before a reset is applied
        // after it. A finger still on the glass is forgotten: its later moves and ups find no
        // touch and are dropped.
        state = {};
        queue.clear();
    }

    input_detail::FrameState state;
    std::vector<Event> queue;

private:
    // Also finds touches that ended this frame, so callers check the phase. The pointer goes into
    // the touches vector and must not be used after a push_back.
    Touch* Find(int id) {
        for (Touch& t : state.touches)
            if (t.fingerId == id) return &t;
        return nullptr;
    }
    // Applies one event; false when it must wait for the next frame.
    bool Apply(const Event& e, std::vector<int>& beganNow);
};

// Calls Get during static initialisation, so the system joins the World even if no input is ever
// reported.
[[maybe_unused]] InputSystem& kRegistered = InputSystem::Get();

bool InputSystem::Apply(const Event& e, std::vector<int>& beganNow) {
    switch (e.kind) {
        case Event::Down: {
            Touch* t = Find(e.id);
            // A second down for a finger that is still held changes nothing, not even its
            // position. This keeps the list at one touch per finger id.
            if (t && t->phase != TouchPhase::Ended && t->phase != TouchPhase::Canceled)
                return true;      // already down
            if (t) return false;  // lifted this frame: the new press shows next frame
            Touch n;
            n.fingerId = e.id;
            // Later moves change position but leave startPosition alone; the joystick centres its
            // ring on it.
            n.position = n.startPosition = e.value;
            n.phase = TouchPhase::Began;
            state.touches.push_back(n);
            beganNow.push_back(e.id);
            return true;
        }
        case Event::Move: {
            Touch* t = Find(e.id);
            if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return true;
            // Adds up over the frame and must come before position is overwritten. From x = 10,
            // moves to 13 and then 18 give 3 + 5 = 8.
            t->deltaPosition += e.value - t->position;
            t->position = e.value;
            // A touch that begins and moves in one frame stays Began, or readers would miss the
            // press.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            return true;
        }
        case Event::Up: {
            Touch* t = Find(e.id);
            if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return true;
            // A tap shorter than a frame: let this frame see it begin, end it in the next.
            if (std::find(beganNow.begin(), beganNow.end(), e.id) != beganNow.end()) return false;
            // The lift carries its own position, so the last stretch counts even when no move came
            // before it.
            t->deltaPosition += e.value - t->position;
            t->position = e.value;
            t->phase = TouchPhase::Ended;
            return true;
        }
        case Event::CancelAll:
            // Canceled touches stay readable for this frame and are erased by the next BeginFrame;
            // one that had already ended keeps Ended.
            for (Touch& t : state.touches)
                if (t.phase != TouchPhase::Ended) t.phase = TouchPhase::Canceled;
            for (int b = 0; b < 3; ++b) {
                // A held button also reports a release, so code waiting for mouseUp is not left
                // hanging.
                if (state.mouseHeld[b]) state.mouseUp[b] = true;
                state.mouseHeld[b] = false;
            }
            return true;
        case Event::MouseMove:
            state.mouse = e.value;
            return true;
        case Event::MouseButton:
            // Only a change of mouseHeld sets a flag, so a repeated down is not a second press. A
            // click shorter than a frame is not put off as a tap is: mouseDown and mouseUp are
            // both true while mouseHeld is false. The index relies on the ValidButton check made
            // before the push.
            if (e.flag && !state.mouseHeld[e.id]) state.mouseDown[e.id] = true;
            if (!e.flag && state.mouseHeld[e.id]) state.mouseUp[e.id] = true;
            state.mouseHeld[e.id] = e.flag;
            return true;
        case Event::Back:
            state.backKey = true;
            return true;
        case Event::Steer:
            // The exact comparison works because InputFeed::Steer sends either exact zero or a
            // unit vector. A direction stays in force over frames until a zero or a Reset.
            if (e.value == glm::vec2(0.0f))
                state.steer.reset();
            else
                state.steer = e.value;
            return true;
    }
    return true;
}

void InputSystem::BeginFrame() {
    // Must run before the loop below, which would turn ended touches Stationary and so bring them
    // back to life.
    std::erase_if(state.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : state.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
    // Presses and releases last one frame; mouseHeld, mouse and steer carry over.
    for (int b = 0; b < 3; ++b) state.mouseDown[b] = state.mouseUp[b] = false;
    state.backKey = false;

    std::vector<Event> later;
    std::vector<int> beganNow;
    std::vector<int> waiting;  // fingers with an event put off: their later events wait too
    // Take down, up, down for one finger in a single queue. Frame 1 applies the first down and
    // puts off the rest; frame 2 applies the up, but the second down finds the ended touch and
    // waits again; frame 3 erases that touch and begins the new one.
    for (const Event& e : queue) {
        // The id of other events is a button number or 0, so without this test a waiting finger 0
        // would hold back mouse events too.
        bool fingerEvent = e.kind == Event::Down || e.kind == Event::Move || e.kind == Event::Up;
        if (fingerEvent && std::find(waiting.begin(), waiting.end(), e.id) != waiting.end()) {
            later.push_back(e);
            continue;
        }
        if (!Apply(e, beganNow)) {
            later.push_back(e);
            waiting.push_back(e.id);
        }
    }
    // What was put off keeps its order and stands ahead of anything reported before the next
    // frame.
    queue = std::move(later);
}

void Push(Event e) {
    InputSystem::Get().queue.push_back(e);
}

// Keeps out numbers that would index past the three-element button arrays in Apply.
bool ValidButton(int button) {
    if (button >= 0 && button < 3) return true;
    Log::Error("input: mouse button " + std::to_string(button) + " ignored (0, 1 or 2)");
    return false;
}

}  // namespace

namespace input_detail {
const FrameState& Current() {
    return InputSystem::Get().state;
}
}  // namespace input_detail

// ---------------------------------------------------------------------------------------------
// The feed

void InputFeed::FingerDown(int id, glm::vec2 p) {
    Push({Event::Down, id, p});
}
void InputFeed::FingerMove(int id, glm::vec2 p) {
    Push({Event::Move, id, p});
}
void InputFeed::FingerUp(int id, glm::vec2 p) {
    Push({Event::Up, id, p});
}
void InputFeed::CancelAll() {
    Push({Event::CancelAll});
}
void InputFeed::MouseMove(glm::vec2 p) {
    Push({Event::MouseMove, 0, p});
}
void InputFeed::MouseButton(int button, bool down) {
    if (ValidButton(button)) Push({Event::MouseButton, button, {}, down});
}
void InputFeed::BackKey() {
    Push({Event::Back});
}
void InputFeed::Steer(glm::vec2 d) {
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) {
        Log::Error("input: steer direction is not a finite number; the joystick is let go");
        d = glm::vec2(0.0f);
    }
    // Scaled first so a huge but finite vector does not overflow on the way to unit length.
    float big = std::max(std::abs(d.x), std::abs(d.y));
    // For (3e30, 4e30) the squares would overflow a float; dividing by 4e30 gives (0.75, 1), of
    // length 1.25, and so (0.6, 0.8).
    if (big > 0) d /= big;
    float len = glm::length(d);
    // Tests the size from before scaling: a vector with no side above 1e-6 counts as zero instead
    // of being blown up to full length.
    d = big > 1e-6f && len > 0 ? d / len : glm::vec2(0.0f);
    Push({Event::Steer, 0, d});
}

// Starts from the current touches and replays the queue over them without changing either; the
// last matching event decides.
bool InputFeed::FingerWillBeDown(int id) {
    bool down = false;
    for (const Touch& t : InputSystem::Get().state.touches)
        if (t.fingerId == id) down = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    for (const Event& e : InputSystem::Get().queue) {
        if (e.kind == Event::Down && e.id == id) down = true;
        if (e.kind == Event::Up && e.id == id) down = false;
        if (e.kind == Event::CancelAll) down = false;
    }
    return down;
}

// ---------------------------------------------------------------------------------------------
// What game code reads

int Input::touchCount() {
    // Includes touches that ended this frame, so the count drops one frame after the lift.
    return static_cast<int>(input_detail::Current().touches.size());
}

// Refers to the live list, which the next BeginFrame changes; copy it to keep it longer.
const std::vector<Touch>& Input::touches() {
    return input_detail::Current().touches;
}

// The index is a place in the list, not a finger id, and the same finger may move to a lower index
// when an earlier touch is erased.
Touch Input::GetTouch(int index) {
    const auto& t = input_detail::Current().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) {
        Log::Error("Input.GetTouch(" + std::to_string(index) + "): there are " + std::to_string(t.size()) +
                   " touches");
        return {};
    }
    return t[static_cast<std::size_t>(index)];
}

bool Input::GetMouseButton(int b) {
    // A button out of range reads as not held, without the error the feed logs.
    return b >= 0 && b < 3 && input_detail::Current().mouseHeld[b];
}
bool Input::GetMouseButtonDown(int b) {
    return b >= 0 && b < 3 && input_detail::Current().mouseDown[b];
}
bool Input::GetMouseButtonUp(int b) {
    return b >= 0 && b < 3 && input_detail::Current().mouseUp[b];
}
glm::vec2 Input::mousePosition() {
    return input_detail::Current().mouse;
}

glm::vec2 Input::pointerPosition() {
    // Touches stand in the order they were pressed, so the oldest live finger wins. In the frame
    // the last finger lifts, this already gives the mouse position.
    for (const Touch& t : input_detail::Current().touches)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return t.position;
    return input_detail::Current().mouse;
}

bool Input::GetBackKeyDown() {
    return input_detail::Current().backKey;
}

}  // namespace mower
