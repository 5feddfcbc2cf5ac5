// Tweens: values animated over time by the engine, once per frame after the components' Update.
//
//   Tween::Scale(go, glm::vec3(1.2f), 0.75f).SetEase(Ease::InFlash).OnComplete([] { ... });
//   auto s = Tween::Sequence();
//   s.Append(Tween::Scale(btn, 1.2f, 0.15f)).Append(Tween::Scale(btn, 0.0f, 0.3f)).OnComplete(...);
//
// Rules every tween follows:
// - Times are seconds of game time (scaled; frozen while the time scale is 0) unless
//   SetUpdate(true) puts the tween on real time. Delay and duration are on the same clock.
// - Start values are read at the tween's first update after its delay, not when it is made, so a
//   property set later in the same frame is where the tween starts from.
// - Two tweens on the same property both run; each frame the one made later writes last and wins.
//   Tweens::Kill(target) stops them all.
// - A tween dies silently (no callback) once its target object or owner is destroyed, or marked
//   for destruction. Tweens keep running on inactive objects.
// - Handles are small values {index, generation}; once a tween completes or is killed its handle
//   is inert: every call on it does nothing and IsActive() is false.
// - Bad arguments (no target, negative times) are a log line; the tween falls back to a safe value.
//
// Sequences: items are placed on one timeline (Append after everything so far, Join beside the
// last placed item, Insert at a time). Set a tween up before adding it; its delay shifts it inside
// its slot and its loops must be finite (forever is taken as one loop, with a log line). A tween
// in a sequence is driven by the sequence: its own SetUpdate and later timing changes are ignored.
// Callbacks fire once per loop of the sequence as the playhead passes them, in time order; items at
// the same time run in the order they were added (a yo-yo's way back passes them in reverse).
// Items jumped over in one long frame still get their end values and callbacks. The sequence's
// ease maps its whole timeline (items keep their own eases); a sequence's default ease is Linear,
// a tween's is OutQuad.
// Killing a tween that sits in a sequence (by handle or by target) only mutes it: the sequence
// keeps its timing and callbacks. A sequence dies with its owner (SetOwner; by default the target
// of the first tween added), so give callback-only sequences an owner when the callbacks touch a
// component.
#pragma once

#include <cstdint>
#include <functional>

#include <glm/glm.hpp>

#include "platform/object.h"
#include "platform/reflect.h"

namespace mower {

class GameObject;
class Component;
class Transform;
class Sequence;
namespace detail {
class TweenNode;
}

// Progress curves: f(0) = 0, f(1) = 1.
enum class Ease {
    Linear,
    InQuad,     // t²
    OutQuad,    // 1 − (1 − t)²: the default
    InOutQuad,  // 2t², then mirrored
    InOutSine,  // (1 − cos πt) / 2
    OutBack,    // overshoots by about 10% and settles
    OutBounce,  // lands with three shrinking bounces
    Flash,    // 4t³ up to the middle, then 1 − 4(1 − t)³: rests at both ends, snaps through the middle
    InFlash,  // t³: creeps, then flashes to the end
};
// The curve's value at t (clamped to 0..1); exactly 0 at t <= 0 and exactly 1 at t >= 1.
float EaseValue(Ease ease, float t);

enum class LoopMode {
    Restart,  // each loop starts again from the start values
    Yoyo,     // every second loop plays backwards (two loops: there and back)
};

// What a transform tween moves: an object, its transform, or the object of a component.
struct TweenTarget {
    GameObject* object = nullptr;
    TweenTarget(GameObject* go) : object(go) {}  // NOLINT: implicit on purpose, as below
    TweenTarget(Transform* transform);
    TweenTarget(Transform& transform);
    TweenTarget(const Component* component);
    template <class T>
    TweenTarget(const Ref<T>& ref) : TweenTarget(ref.Get()) {}
};

class Tween {
public:
    Tween() = default;  // inert

    // Transform tweens. `duration` in seconds; positions in world units (Move*) or the parent's
    // space (LocalMove*); angles in degrees (Euler, the transform's order).
    static Tween Scale(TweenTarget target, glm::vec3 to, float duration);  // local scale
    static Tween Scale(TweenTarget target, float to, float duration);      // all three axes
    static Tween Move(TweenTarget target, glm::vec3 to, float duration);
    static Tween MoveX(TweenTarget target, float to, float duration);  // one axis; the others untouched
    static Tween MoveY(TweenTarget target, float to, float duration);
    static Tween MoveZ(TweenTarget target, float to, float duration);
    static Tween LocalMove(TweenTarget target, glm::vec3 to, float duration);
    static Tween LocalMoveX(TweenTarget target, float to, float duration);
    static Tween LocalMoveY(TweenTarget target, float to, float duration);
    static Tween LocalMoveZ(TweenTarget target, float to, float duration);
    // Turns take the short way (at most 180°). Relative turns add the Euler angles over time, so
    // they may spin further: about the world axes for Rotate, the object's own for LocalRotate.
    static Tween Rotate(TweenTarget target, glm::vec3 eulerDegrees, float duration);
    static Tween LocalRotate(TweenTarget target, glm::vec3 eulerDegrees, float duration);
    // Arc moves: `jumps` hops of height `power` (negative arcs downwards) on the way to `end`, along
    // world up (Jump) or the parent's up (LocalJump, y up on a UI canvas). Fewer than 1 jump is one.
    // The ease drives the progress along the path and through the hops alike.
    static Tween Jump(TweenTarget target, glm::vec3 end, float power, int jumps, float duration);
    static Tween LocalJump(TweenTarget target, glm::vec3 end, float power, int jumps, float duration);
    // Shakes of the local position or the local scale about their start values, ending exactly on
    // them. `strength`: the largest offset per axis (a single number shakes x and y, the screen's
    // plane); `vibrato`: direction changes per second; `randomness`: 0..180 degrees of scatter
    // off the straight back-and-forth; `fadeOut`: the offsets shrink to nothing by the end;
    // `snapping`: positions round to whole units. The pattern comes from the tween system's own
    // seeded generator (the same every run), so shakes never disturb the game's random draws.
    static Tween ShakePosition(TweenTarget target, float duration, glm::vec3 strength, int vibrato = 10,
                               float randomness = 90, bool fadeOut = true, bool snapping = false);
    static Tween ShakePosition(TweenTarget target, float duration, float strength = 1, int vibrato = 10,
                               float randomness = 90, bool fadeOut = true, bool snapping = false);
    static Tween ShakeScale(TweenTarget target, float duration, glm::vec3 strength, int vibrato = 10,
                            float randomness = 90, bool fadeOut = true);
    static Tween ShakeScale(TweenTarget target, float duration, float strength = 1, int vibrato = 10,
                            float randomness = 90, bool fadeOut = true);

    // Any float or colour through a getter and a setter (fill amounts, slider values, field of view,
    // material colours). The tween dies with `owner` (an object or a component); with no owner it
    // is checked by nothing, so the getter and setter must stay valid for as long as it runs.
    static Tween ToFloat(Object* owner, std::function<float()> get, std::function<void(float)> set, float to,
                         float duration);
    static Tween ToColor(Object* owner, std::function<Color()> get, std::function<void(const Color&)> set,
                         Color to, float duration);
    // The `color` field of a component (UI Image and Text), and its alpha alone.
    template <class C>
    static Tween ToColor(C* component, Color to, float duration) {
        return ToColor(
            component, [component] { return component->color; },
            [component](const Color& c) { component->color = c; }, to, duration);
    }
    template <class C>
    static Tween Fade(C* component, float alpha, float duration) {
        return ToFloat(
            component, [component] { return component->color.a; },
            [component](float a) { component->color.a = a; }, alpha, duration);
    }

    // An empty sequence to build on (see Sequence below).
    static mower::Sequence Sequence();

    // Settings, chainable. Made for the frame the tween is created in; an ease or callback set
    // later applies from the next update.
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);                                 // before the first loop
    Tween& SetLoops(int count, LoopMode mode = LoopMode::Restart);  // -1: forever
    Tween& SetUpdate(bool realTime);                                // true: unscaled time
    Tween& SetRelative(bool relative = true);                       // `to` is an amount to add
    Tween& SetKey(const void* key);  // an extra key for Tweens::Kill (besides the target object)
    Tween& SetOwner(Object* owner);  // dies with this object or component as well
    Tween& OnComplete(std::function<void()> callback);  // after the last loop, not when killed
    Tween& OnUpdate(std::function<void()> callback);    // after each frame's write, delay over

    // Stops the tween; with `complete` it first jumps to its end state (a forever loop ends its
    // current pass forwards) and fires OnComplete. No-op on an inert handle.
    void Kill(bool complete = false);
    bool IsActive() const;   // not yet completed or killed
    bool IsPlaying() const;  // active and past its delay
    float Duration() const;  // one loop in seconds, delay not counted (0 on an inert handle)
    explicit operator bool() const { return IsActive(); }

protected:
    Tween(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;  // 0: never set

private:
    friend class Sequence;
    static Tween Handle(const detail::TweenNode* node);  // inert for nullptr
};

class Sequence : public Tween {
public:
    Sequence() = default;  // inert; Tween::Sequence() makes a live one

    // Building, in the frame the sequence is made (before its first update). Adding a tween that
    // already runs or sits in another sequence is a log line and does nothing.
    Sequence& Append(Tween tween);                   // after everything added so far
    Sequence& Join(Tween tween);                     // at the start of the last placed item
    Sequence& Insert(float atSeconds, Tween tween);  // at a time from the sequence's start
    Sequence& AppendInterval(float seconds);         // a pause at the end
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& Insert(float atSeconds, std::function<void()> callback);

    // The settings of Tween, returning the sequence so building can go on.
    Sequence& SetEase(Ease ease) { return Self(Tween::SetEase(ease)); }
    Sequence& SetDelay(float seconds) { return Self(Tween::SetDelay(seconds)); }
    Sequence& SetLoops(int count, LoopMode mode = LoopMode::Restart) {
        return Self(Tween::SetLoops(count, mode));
    }
    Sequence& SetUpdate(bool realTime) { return Self(Tween::SetUpdate(realTime)); }
    Sequence& SetKey(const void* key) { return Self(Tween::SetKey(key)); }
    Sequence& SetOwner(Object* owner) { return Self(Tween::SetOwner(owner)); }
    Sequence& OnComplete(std::function<void()> callback) {
        return Self(Tween::OnComplete(std::move(callback)));
    }
    Sequence& OnUpdate(std::function<void()> callback) { return Self(Tween::OnUpdate(std::move(callback))); }

private:
    friend class Tween;
    Sequence(std::uint32_t index, std::uint32_t generation) : Tween(index, generation) {}
    Sequence& Self(Tween&) { return *this; }
};

// Tweens by target. A GameObject matches the tweens moving it or owned by it or by one of its
// components, and those given it as SetKey key; a Transform stands for its object; a component
// matches the tweens it owns; any other pointer matches SetKey keys. Tweens inside sequences are
// muted (see above); sequences that match are killed whole. Each returns how many it stopped.
class Tweens {
public:
    static int Kill(const GameObject* target, bool complete = false);
    static int Kill(const Transform* target, bool complete = false);
    static int Kill(const Component* target, bool complete = false);
    static int Kill(const void* key, bool complete = false);
    static int KillAll(bool complete = false);
    // Live tweens and sequences at the top level (not inside a sequence), for tests and tools.
    static int ActiveCount();
};

}  // namespace mower
