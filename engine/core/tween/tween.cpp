// The tween handles of platform/tween.h: checking arguments, making nodes in the tween system and
// forwarding settings to them. Every call on a stale handle is a no-op.
#include <cmath>
#include <string>

#include "engine/core/tween/tween_system.h"
#include "platform/component.h"
#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/transform.h"
#include "platform/tween.h"

namespace mower {

using detail::TweenKind;
using detail::TweenNode;
using detail::TweenSystem;

namespace {

// Creates tweens and changes them through handles. The factories check their arguments, take a
// node from the one TweenSystem and hand back its index and generation. Setters, control calls and
// sequence builders look the node up by that pair on each call, so a handle holds no pointer to
// it. Sequence calls resolve the nodes and leave the placing to the system, while the Tweens
// functions choose nodes by link, owner, key or parent.
TweenSystem& Sys() {
    return TweenSystem::Get();
}

// Gives its callers a finite time of 0 or more: a negative, infinite or NaN value is logged and
// becomes 0, and the tween is still made. `what` and `name` only word the message.
float CheckSeconds(float seconds, const char* what, const char* name) {
    if (std::isfinite(seconds) && seconds >= 0) return seconds;
    Log::Error(std::string(what) + ": " + name + " must be 0 seconds or more, got " +
               std::to_string(seconds) + "; using 0");
    return 0;
}

// Base of the factories that animate an object's transform. The target is checked before Create,
// so a missing one takes no node from the system; the nullptr returned passes through the other
// Make functions and Handle turns it into an empty handle.
TweenNode* MakeTransform(const TweenTarget& target, TweenKind kind, glm::vec4 to, float duration,
                         const char* what) {
    if (!target.object) {
        Log::Error(std::string(what) + ": no target object; nothing animates");
        return nullptr;
    }
    TweenNode& n = Sys().Create(kind);
    n.link = Ref<Object>(target.object);
    // Kept beside the reference so that LinkAlive can tell a target that has gone from a node that
    // never had one.
    n.hasLink = true;
    n.to = to;
    n.duration = CheckSeconds(duration, what, "duration");
    return &n;
}

// The end value goes into to.x whichever axis is animated; `axis` only selects the position
// component that Capture reads and Apply writes.
TweenNode* MakeAxis(const TweenTarget& target, TweenKind kind, int axis, float to, float duration,
                    const char* what) {
    TweenNode* n = MakeTransform(target, kind, glm::vec4(to, 0, 0, 0), duration, what);
    if (n) n->axis = axis;
    return n;
}

TweenNode* MakeJump(const TweenTarget& target, TweenKind kind, glm::vec3 end, float power, int jumps,
                    float duration, const char* what) {
    TweenNode* n = MakeTransform(target, kind, glm::vec4(end, 0), duration, what);
    if (!n) return nullptr;
    n->power = power;
    // Apply multiplies progress by this count, so 0 would flatten the arc to a plain move. Values
    // below 1 are raised without a log message.
    n->jumps = jumps < 1 ? 1 : jumps;
    return n;
}

// A shake has no end value, so `to` stays zero; the strength travels in `arg`, and Capture later
// builds the path from these fields. Bad settings are logged and corrected, and the shake still
// plays.
TweenNode* MakeShake(const TweenTarget& target, TweenKind kind, float duration, glm::vec3 strength,
                     int vibrato, float randomness, bool fadeOut, bool snapping, const char* what) {
    TweenNode* n = MakeTransform(target, kind, glm::vec4(0.0f), duration, what);
    if (!n) return nullptr;
    if (vibrato < 1) {
        Log::Error(std::string(what) + ": vibrato must be 1 or more, got " + std::to_string(vibrato) +
                   "; using 1");
        vibrato = 1;
    }
    // Written as a negated range so that NaN, which fails both comparisons, is caught too.
    if (!(randomness >= 0 && randomness <= 180)) {
        Log::Error(std::string(what) + ": randomness must be 0 to 180 degrees, got " +
                   std::to_string(randomness) + "; clamped");
        // 200 becomes 180, while negative, infinite and NaN values become 0.
        randomness = std::isfinite(randomness) && randomness > 180 ? 180.0f : 0.0f;
    }
    n->arg = strength;
    n->vibrato = vibrato;
    n->randomness = randomness;
    n->fadeOut = fadeOut;
    n->snapping = snapping;
    return n;
}

// Used by the getter and setter tweens, whose owner may be any Object or null. Without an owner
// the node gets no link, so LinkAlive has no target to check and the tween doesn't depend on an
// object's life unless SetOwner adds one.
TweenNode& MakeOwned(Object* owner, TweenKind kind, float duration, const char* what) {
    TweenNode& n = Sys().Create(kind);
    if (owner) {
        n.link = Ref<Object>(owner);
        n.hasLink = true;
        n.linkIsComponent = dynamic_cast<Component*>(owner) != nullptr;
    }
    n.duration = CheckSeconds(duration, what, "duration");
    return n;
}

}  // namespace

// A null transform leaves `object` null, which MakeTransform reports when the tween is created.
TweenTarget::TweenTarget(Transform* transform) : object(transform ? transform->gameObject() : nullptr) {}
TweenTarget::TweenTarget(Transform& transform) : object(transform.gameObject()) {}
TweenTarget::TweenTarget(const Component* component)
    : object(component ? component->gameObject() : nullptr) {}

// The generation goes along with the index because nodes are reused: once a node's generation has
// moved on, an old handle no longer matches it.
Tween Tween::Handle(const TweenNode* node) {
    return node ? Tween(node->self, node->generation) : Tween();
}

// ---------------------------------------------------------------------------------------------
// Factories

Tween Tween::Scale(TweenTarget target, glm::vec3 to, float duration) {
    return Handle(MakeTransform(target, TweenKind::Scale, glm::vec4(to, 0), duration, "Tween.Scale"));
}
Tween Tween::Scale(TweenTarget target, float to, float duration) {
    return Scale(target, glm::vec3(to), duration);
}
Tween Tween::Move(TweenTarget target, glm::vec3 to, float duration) {
    return Handle(MakeTransform(target, TweenKind::Move, glm::vec4(to, 0), duration, "Tween.Move"));
}
Tween Tween::MoveX(TweenTarget target, float to, float duration) {
    return Handle(MakeAxis(target, TweenKind::MoveAxis, 0, to, duration, "Tween.MoveX"));
}
Tween Tween::MoveY(TweenTarget target, float to, float duration) {
    return Handle(MakeAxis(target, TweenKind::MoveAxis, 1, to, duration, "Tween.MoveY"));
}
Tween Tween::MoveZ(TweenTarget target, float to, float duration) {
    return Handle(MakeAxis(target, TweenKind::MoveAxis, 2, to, duration, "Tween.MoveZ"));
}
Tween Tween::LocalMove(TweenTarget target, glm::vec3 to, float duration) {
    return Handle(MakeTransform(target, TweenKind::LocalMove, glm::vec4(to, 0), duration, "Tween.LocalMove"));
}
Tween Tween::LocalMoveX(TweenTarget target, float to, float duration) {
    return Handle(MakeAxis(target, TweenKind::LocalMoveAxis, 0, to, duration, "Tween.LocalMoveX"));
}
Tween Tween::LocalMoveY(TweenTarget target, float to, float duration) {
    return Handle(MakeAxis(target, TweenKind::LocalMoveAxis, 1, to, duration, "Tween.LocalMoveY"));
}
Tween Tween::LocalMoveZ(TweenTarget target, float to, float duration) {
    return Handle(MakeAxis(target, TweenKind::LocalMoveAxis, 2, to, duration, "Tween.LocalMoveZ"));
}
Tween Tween::Rotate(TweenTarget target, glm::vec3 eulerDegrees, float duration) {
    TweenNode* n = MakeTransform(target, TweenKind::Rotate, glm::vec4(0.0f), duration, "Tween.Rotate");
    // The angles stay in `arg` instead of `to`, because how they are used depends on `relative`,
    // which can still be set after this call. Capture turns them into an end rotation for an
    // absolute turn; a relative one scales them in Apply.
    if (n) n->arg = eulerDegrees;
    return Handle(n);
}
Tween Tween::LocalRotate(TweenTarget target, glm::vec3 eulerDegrees, float duration) {
    TweenNode* n =
        MakeTransform(target, TweenKind::LocalRotate, glm::vec4(0.0f), duration, "Tween.LocalRotate");
    if (n) n->arg = eulerDegrees;
    return Handle(n);
}
Tween Tween::Jump(TweenTarget target, glm::vec3 end, float power, int jumps, float duration) {
    return Handle(MakeJump(target, TweenKind::Jump, end, power, jumps, duration, "Tween.Jump"));
}
Tween Tween::LocalJump(TweenTarget target, glm::vec3 end, float power, int jumps, float duration) {
    return Handle(MakeJump(target, TweenKind::LocalJump, end, power, jumps, duration, "Tween.LocalJump"));
}
Tween Tween::ShakePosition(TweenTarget target, float duration, glm::vec3 strength, int vibrato,
                           float randomness, bool fadeOut, bool snapping) {
    return Handle(MakeShake(target, TweenKind::ShakePosition, duration, strength, vibrato, randomness,
                            fadeOut, snapping, "Tween.ShakePosition"));
}
Tween Tween::ShakePosition(TweenTarget target, float duration, float strength, int vibrato, float randomness,
                           bool fadeOut, bool snapping) {
    // The zero z makes BuildShakePath take its flat branch, so the object's depth doesn't change.
    return ShakePosition(target, duration, glm::vec3(strength, strength, 0), vibrato, randomness, fadeOut,
                         snapping);
}
Tween Tween::ShakeScale(TweenTarget target, float duration, glm::vec3 strength, int vibrato, float randomness,
                        bool fadeOut) {
    // Passes false for snapping, which Apply reads only for position shakes.
    return Handle(MakeShake(target, TweenKind::ShakeScale, duration, strength, vibrato, randomness, fadeOut,
                            false, "Tween.ShakeScale"));
}
Tween Tween::ShakeScale(TweenTarget target, float duration, float strength, int vibrato, float randomness,
                        bool fadeOut) {
    // As z strength is zero, only the x and y scale shake.
    return ShakeScale(target, duration, glm::vec3(strength, strength, 0), vibrato, randomness, fadeOut);
}

Tween Tween::ToFloat(Object* owner, std::function<float()> get, std::function<void(float)> set, float to,
                     float duration) {
    // Checked before MakeOwned, so a refused call creates no node. Both functions are needed:
    // Capture reads the start through the getter and Apply writes through the setter.
    if (!get || !set) {
        Log::Error("Tween.ToFloat: needs a getter and a setter; nothing animates");
        return {};
    }
    TweenNode& n = MakeOwned(owner, TweenKind::Float, duration, "Tween.ToFloat");
    n.getFloat = std::move(get);
    n.setFloat = std::move(set);
    n.to = glm::vec4(to, 0, 0, 0);
    return Handle(&n);
}

Tween Tween::ToColor(Object* owner, std::function<Color()> get, std::function<void(const Color&)> set,
                     Color to, float duration) {
    // An empty function is refused before a node is created, as in ToFloat.
    if (!get || !set) {
        Log::Error("Tween.ToColor: needs a getter and a setter; nothing animates");
        return {};
    }
    TweenNode& n = MakeOwned(owner, TweenKind::Color, duration, "Tween.ToColor");
    n.getColor = std::move(get);
    n.setColor = std::move(set);
    // Stored as red, green, blue, alpha in x, y, z, w, the order FromColor and ToColor use in the
    // node.
    n.to = glm::vec4(to.r, to.g, to.b, to.a);
    return Handle(&n);
}

// Starts as an empty timeline with no link and a duration of 0; the Sequence calls fill it
// afterwards.
mower::Sequence Tween::Sequence() {
    TweenNode& n = Sys().Create(TweenKind::Sequence);
    return mower::Sequence(n.self, n.generation);
}

// ---------------------------------------------------------------------------------------------
// Settings and control

Tween& Tween::SetEase(Ease ease) {
    if (TweenNode* n = Sys().Find(index_, generation_)) n->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    TweenNode* n = Sys().Find(index_, generation_);
    if (!n) return *this;
    // An item's start on a sequence's timeline already includes the child's delay, so a change
    // after adding would disagree with the stored time. After the start values are captured the
    // wait is over, so a new delay comes too late.
    if (n->parent != 0 || n->captured) {
        Log::Error("Tween.SetDelay: the tween already plays or sits in a sequence; set it up first");
        return *this;
    }
    n->delay = CheckSeconds(seconds, "Tween.SetDelay", "delay");
    return *this;
}

Tween& Tween::SetLoops(int count, LoopMode mode) {
    TweenNode* n = Sys().Find(index_, generation_);
    if (!n) return *this;
    // The sequence stores the child's length with all its loops included, so the count has to be
    // settled before the child is added. Unlike SetDelay, this accepts a tween that has already
    // captured its start.
    if (n->parent != 0) {
        Log::Error("Tween.SetLoops: the tween sits in a sequence; set it up before adding it");
        return *this;
    }
    if (count < -1) {
        Log::Error("Tween.SetLoops: " + std::to_string(count) + " loops; -1 means forever, using that");
        count = -1;
    }
    n->loops = count == 0 ? 1 : count;  // a tween plays at least once
    n->loopMode = mode;
    return *this;
}

Tween& Tween::SetUpdate(bool realTime) {
    if (TweenNode* n = Sys().Find(index_, generation_)) n->realTime = realTime;
    return *this;
}

// Set this before the start values are read: Capture adds them to `to` at that moment, so a later
// change doesn't move the end of a move, scale, float or colour tween.
Tween& Tween::SetRelative(bool relative) {
    if (TweenNode* n = Sys().Find(index_, generation_)) n->relative = relative;
    return *this;
}

// The pointer serves as a label and is compared by address. The Tweens::Kill overloads for objects
// and components compare it too, so using an object as the key lets a kill on that object find the
// tween.
Tween& Tween::SetKey(const void* key) {
    if (TweenNode* n = Sys().Find(index_, generation_)) n->key = key;
    return *this;
}

Tween& Tween::SetOwner(Object* owner) {
    if (TweenNode* n = Sys().Find(index_, generation_)) {
        // A second object whose life the tween depends on, beside its link. Passing nullptr clears
        // hasOwner, so LinkAlive stops checking for one.
        n->owner = Ref<Object>(owner);
        n->hasOwner = owner != nullptr;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    // Replaces the earlier callback; a tween holds one for completion and one for updates.
    if (TweenNode* n = Sys().Find(index_, generation_)) n->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (TweenNode* n = Sys().Find(index_, generation_)) n->onUpdate = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    if (TweenNode* n = Sys().Find(index_, generation_)) Sys().Kill(*n, complete);
}

bool Tween::IsActive() const {
    const TweenNode* n = Sys().Find(index_, generation_);
    return n && Sys().IsActive(*n);
}

// Stricter than IsActive: a tween whose start values have not been captured yet is not reported as
// playing.
bool Tween::IsPlaying() const {
    const TweenNode* n = Sys().Find(index_, generation_);
    return n && n->captured && Sys().IsActive(*n);
}

// Gives the length of one loop, without delay or repeats: a 2 second tween with 3 loops returns 2.
// A stale handle gives 0.
float Tween::Duration() const {
    const TweenNode* n = Sys().Find(index_, generation_);
    return n ? static_cast<float>(n->duration) : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Sequences

namespace {

// Resolves both handles and runs `fn` only when both nodes exist. The sequence is looked up first,
// so a stale sequence returns quietly, while a missing child on a valid sequence is logged. That
// second case includes the empty handle from a factory that refused its arguments.
template <class Fn>
void WithPair(std::uint32_t si, std::uint32_t sg, std::uint32_t ti, std::uint32_t tg, const char* what,
              Fn&& fn) {
    TweenNode* seq = Sys().Find(si, sg);
    if (!seq) return;
    TweenNode* child = Sys().Find(ti, tg);
    if (!child) {
        Log::Error(std::string(what) + ": the tween is gone or was never made; skipped");
        return;
    }
    fn(*seq, *child);
}

}  // namespace

Sequence& Sequence::Append(Tween tween) {
    WithPair(index_, generation_, tween.index_, tween.generation_, "Sequence.Append",
             [](TweenNode& s, TweenNode& c) { Sys().Add(s, c, TweenSystem::Place::Append, 0); });
    return *this;
}

// Starts the tween together with the item placed last, using the start time kept in lastStart,
// where Append goes to the end of the timeline.
Sequence& Sequence::Join(Tween tween) {
    WithPair(index_, generation_, tween.index_, tween.generation_, "Sequence.Join",
             [](TweenNode& s, TweenNode& c) { Sys().Add(s, c, TweenSystem::Place::Join, 0); });
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, Tween tween) {
    // Checked before the lookup, so a bad time is logged even when the sequence handle is stale;
    // AppendInterval and the callback overload check only after finding the node.
    const double at = CheckSeconds(atSeconds, "Sequence.Insert", "the time");
    WithPair(index_, generation_, tween.index_, tween.generation_, "Sequence.Insert",
             [at](TweenNode& s, TweenNode& c) { Sys().Add(s, c, TweenSystem::Place::Insert, at); });
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (TweenNode* s = Sys().Find(index_, generation_))
        Sys().AddInterval(*s, CheckSeconds(seconds, "Sequence.AppendInterval", "the interval"));
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    // Uses the timeline's length at this moment. After tweens filling 2 seconds the callback sits
    // at 2, and tweens appended later don't move it.
    if (TweenNode* s = Sys().Find(index_, generation_))
        Sys().AddCallback(*s, s->duration, std::move(callback));
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, std::function<void()> callback) {
    if (TweenNode* s = Sys().Find(index_, generation_))
        Sys().AddCallback(*s, CheckSeconds(atSeconds, "Sequence.Insert", "the time"), std::move(callback));
    return *this;
}

// ---------------------------------------------------------------------------------------------
// By target

namespace {

// Selects one of the two objects a node can be matched by: the SetOwner object when `extra` is
// true, otherwise the link. A sequence's link borrowed from its first tween is left out, so
// killing that tween's object by target doesn't select the whole sequence.
const Object* Resolved(const TweenNode& n, bool extra) {
    if (extra) return n.hasOwner ? n.owner.Get() : nullptr;
    return n.hasLink && !n.linkDefaulted ? n.link.Get() : nullptr;
}

// The object an Object stands for: itself, or a component's object.
const GameObject* ObjectOf(const Object* o) {
    if (!o) return nullptr;
    if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject();
    return static_cast<const GameObject*>(o);
}

}  // namespace

int Tweens::Kill(const GameObject* target, bool complete) {
    // Nodes without a key, link or owner yield nullptr in the comparisons below, so a null target
    // would match them.
    if (!target) return 0;
    return Sys().KillWhere(
        [target](const TweenNode& n) {
            // ObjectOf maps components to their object, so this also selects tweens linked to or
            // owned by a component on the target.
            return n.key == target || ObjectOf(Resolved(n, false)) == target ||
                   ObjectOf(Resolved(n, true)) == target;
        },
        complete);
}

int Tweens::Kill(const Transform* target, bool complete) {
    // Goes through the object overload, so it reaches beyond transform tweens: a float tween owned
    // by a component on the same object is selected too.
    return target ? Kill(static_cast<const GameObject*>(target->gameObject()), complete) : 0;
}

// Matches the component itself, not its object. A transform tween made from a component links to
// the GameObject, so it is found here only if the component was also given as its key or through
// SetOwner.
int Tweens::Kill(const Component* target, bool complete) {
    if (!target) return 0;
    return Sys().KillWhere(
        [target](const TweenNode& n) {
            const Object* self = target;
            return n.key == target || Resolved(n, false) == self || Resolved(n, true) == self;
        },
        complete);
}

int Tweens::Kill(const void* id, bool complete) {
    // An unset key is nullptr, so a null id would match the tweens that have no key.
    if (!id) return 0;
    return Sys().KillWhere([id](const TweenNode& n) { return n.key == id; }, complete);
}

int Tweens::KillAll(bool complete) {
    // Nodes inside a sequence have a nonzero parent and are not picked on their own.
    return Sys().KillWhere([](const TweenNode& n) { return n.parent == 0; }, complete);
}

int Tweens::ActiveCount() {
    return Sys().ActiveCount();
}

}  // namespace mower
