// One tween or sequence in the tween system's pool: timing, target, values, callbacks, and for a
// sequence its timeline. Property tweens read their start values (Capture) and write one point of
// their curve (Apply); the system decides when. Nodes are reused, so Clear() resets every field.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/tween.h"

namespace mower {

class GameObject;

namespace detail {

enum class TweenKind : std::uint8_t {
    Sequence,
    Scale,
    Move,
    MoveAxis,
    LocalMove,
    LocalMoveAxis,
    Rotate,
    LocalRotate,
    Jump,
    LocalJump,
    ShakePosition,
    ShakeScale,
    Float,
    Color,
};

enum class TweenState : std::uint8_t {
    Free,       // in the pool, unused
    Live,       // waiting for its delay or running
    Completed,  // top level only: done, freed at the end of the pass
    Killed,     // stopped (or muted inside a sequence)
};

// One entry on a sequence's timeline: a tween or sequence (node != 0), or a callback.
struct SequenceItem {
    std::uint32_t node = 0;
    std::function<void()> callback;
    double at = 0;       // start in the sequence's time, the child's own delay included
    double span = 0;     // the child's length (all its loops); 0 for callbacks
    double last = -1;    // the child's local time given last in this loop; -1: not reached yet
    bool fired = false;  // callback: fired in this loop
};

class TweenNode {
public:
    void Clear();

    // The target and the SetOwner object still live (not destroyed nor marked for destruction);
    // `linked` gets the resolved target (nullptr when the node has none).
    bool LinkAlive(Object*& linked) const;

    // Reads the start values (and works out relative ends and shake paths); `seed` feeds shakes.
    void Capture(Object* linked, std::uint64_t seed);
    // Writes the value at eased progress `e` (0 = start, 1 = end; may overshoot for OutBack).
    void Apply(Object* linked, float e);

    // Read every frame; kept together at the front for the cache.
    TweenState state = TweenState::Free;
    TweenKind kind = TweenKind::Scale;
    Ease ease = Ease::OutQuad;
    LoopMode loopMode = LoopMode::Restart;
    bool realTime = false;
    bool captured = false;
    bool completeFired = false;
    bool running = false;  // inside its own update (guards re-entry from callbacks)
    bool hasLink = false, hasOwner = false;
    bool relative = false;
    int axis = 0;
    std::uint32_t parent = 0;  // the sequence holding this node; 0 at the top level
    int loops = 1;             // -1: forever
    double delay = 0;
    double duration = 0;                      // one loop; for a sequence, its timeline's length
    double createdGame = 0, createdReal = 0;  // the clocks when made
    Ref<Object> link;  // the transform tween's object, or the owner of a getter/setter tween
    // Values: vectors in xyz, quaternions as (x, y, z, w), colours as (r, g, b, a), floats in x.
    glm::vec4 from{0.0f}, to{0.0f};
    std::function<void()> onUpdate;

    // Identity.
    std::uint32_t self = 0;
    std::uint32_t generation = 1;

    // Matching for kills.
    Ref<Object> owner;  // SetOwner
    bool linkIsComponent = false;
    bool linkDefaulted = false;  // a sequence's link taken from its first tween: not used to match kills
    const void* key = nullptr;   // SetKey

    // Kind-specific values.
    glm::vec3 arg{0.0f};  // Euler angles; shake strength
    float power = 0;      // jump height
    int jumps = 1;
    int vibrato = 10;
    float randomness = 90;
    bool fadeOut = true, snapping = false;
    std::vector<glm::vec3> path;  // shake offsets, first and last zero
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<Color()> getColor;
    std::function<void(const Color&)> setColor;

    std::function<void()> onComplete;

    // Sequence timeline and playhead.
    std::vector<SequenceItem> items;  // in insertion order until the first run, then in play order
    double lastStart = 0;             // where the last placed item starts (for Join)
    std::int64_t curLoop = -1;        // -1: not started
    double curT = 0;                  // playhead within the loop, in eased sequence time
};

}  // namespace detail
}  // namespace mower
