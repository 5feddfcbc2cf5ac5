// Reading start values and writing curve points for each kind of property tween.
#include "engine/core/tween/tween_node.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/tween/shake_path.h"
#include "platform/component.h"
#include "platform/gameobject.h"
#include "platform/transform.h"

namespace mower::detail {

namespace {

// a·(1 − e) + b·e lands exactly on a at 0 and exactly on b at 1, which a + (b − a)·e does not.
inline float Mix(float a, float b, float e) {
    return a * (1.0f - e) + b * e;
}
inline glm::vec3 Mix(const glm::vec3& a, const glm::vec3& b, float e) {
    return a * (1.0f - e) + b * e;
}
inline glm::vec4 Mix(const glm::vec4& a, const glm::vec4& b, float e) {
    return a * (1.0f - e) + b * e;
}

inline glm::quat ToQuat(const glm::vec4& v) {
    // glm's constructor takes w first, while the vector keeps it last.
    return glm::quat(v.w, v.x, v.y, v.z);
}
inline glm::vec4 FromQuat(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::vec4 FromColor(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}
inline Color ToColor(const glm::vec4& v) {
    return {v.x, v.y, v.z, v.w};
}

// Returns the inputs themselves at both ends, so rounding in slerp can't shift the start or the
// final rotation.
glm::quat Turn(const glm::quat& a, const glm::quat& b, float e) {
    if (e <= 0.0f) return a;
    // Tests for exactly 1 because OutBack passes values above 1, which have to reach slerp to turn
    // beyond b.
    if (e == 1.0f) return b;
    return glm::normalize(glm::slerp(a, b, e));  // glm takes the short way
}

}  // namespace

// Resets a node for reuse. `self` and `generation` survive because handles are looked up by them.
void TweenNode::Clear() {
    const std::uint32_t keepSelf = self, keepGeneration = generation;
    // Both buffers must be moved out before the assignment below, which would replace them with
    // empty vectors.
    std::vector<glm::vec3> keepPath = std::move(path);
    std::vector<SequenceItem> keepItems = std::move(items);
    *this = TweenNode{};
    self = keepSelf;
    generation = keepGeneration;
    // Keep the buffers' capacity: nodes are reused and shakes and sequences are common.
    path = std::move(keepPath);
    path.clear();
    items = std::move(keepItems);
    items.clear();
}

// A node with neither link nor owner counts as alive and gives a null `linked`. `linked` may also
// be set when the result is false, if the link lives but the owner doesn't, so check the result
// first.
bool TweenNode::LinkAlive(Object*& linked) const {
    linked = nullptr;
    if (hasLink) {
        linked = link.Get();
        if (!linked || linked->PendingDestroy()) return false;
    }
    if (hasOwner) {
        const Object* o = owner.Get();
        if (!o || o->PendingDestroy()) return false;
    }
    return true;
}

void TweenNode::Capture(Object* linked, std::uint64_t seed) {
    const bool moves = kind != TweenKind::Float && kind != TweenKind::Color && kind != TweenKind::Sequence;
    // Cast only for transform kinds, whose link MakeTransform sets to a GameObject; a float or
    // colour tween may be linked to a component.
    GameObject* go = moves ? static_cast<GameObject*>(linked) : nullptr;
    if (moves && !go) return;
    Transform* tr = go ? &go->transform() : nullptr;
    switch (kind) {
        case TweenKind::Sequence:
            break;
        case TweenKind::Scale:
            from = glm::vec4(tr->localScale(), 0);
            break;
        case TweenKind::Move:
        case TweenKind::Jump:
            from = glm::vec4(tr->position(), 0);
            break;
        case TweenKind::LocalMove:
        case TweenKind::LocalJump:
            from = glm::vec4(tr->localPosition(), 0);
            break;
        case TweenKind::MoveAxis:
            from.x = tr->position()[axis];
            break;
        case TweenKind::LocalMoveAxis:
            from.x = tr->localPosition()[axis];
            break;
        case TweenKind::Rotate:
            from = FromQuat(tr->rotation());
            // The end rotation is needed only for absolute turns; relative ones are worked out
            // from `arg` in Apply.
            if (!relative) to = FromQuat(QuatFromEuler(arg));
            break;
        case TweenKind::LocalRotate:
            from = FromQuat(tr->localRotation());
            if (!relative) to = FromQuat(QuatFromEuler(arg));
            break;
        case TweenKind::ShakePosition:
            from = glm::vec4(tr->localPosition(), 0);
            // Built once here, so each later Apply samples the same path instead of drawing new
            // random offsets.
            BuildShakePath(path, seed, static_cast<float>(duration), arg, vibrato, randomness, fadeOut);
            break;
        case TweenKind::ShakeScale:
            from = glm::vec4(tr->localScale(), 0);
            BuildShakePath(path, seed, static_cast<float>(duration), arg, vibrato, randomness, fadeOut);
            break;
        case TweenKind::Float:
            from.x = getFloat ? getFloat() : 0.0f;
            break;
        case TweenKind::Color:
            from = getColor ? FromColor(getColor()) : glm::vec4(1.0f);
            break;
    }
    const bool turns = kind == TweenKind::Rotate || kind == TweenKind::LocalRotate;
    const bool shakes = kind == TweenKind::ShakePosition || kind == TweenKind::ShakeScale;
    // A start of 2 with a relative value of 3 ends at 5. `to` is changed in place, so a second
    // Capture would add the start again. Turns use `arg` and shakes return to their start, so both
    // are left out.
    if (relative && !turns && !shakes) to += from;
}

void TweenNode::Apply(Object* linked, float e) {
    // Float and colour tweens are handled before the cast below, since their link may be a
    // component or missing.
    if (kind == TweenKind::Float) {
        if (setFloat) setFloat(Mix(from.x, to.x, e));
        return;
    }
    if (kind == TweenKind::Color) {
        if (setColor) setColor(ToColor(Mix(from, to, e)));
        return;
    }
    if (kind == TweenKind::Sequence) return;
    auto* go = static_cast<GameObject*>(linked);  // transform tweens always have their object
    if (!go) return;
    Transform& tr = go->transform();
    const glm::vec3 a(from), b(to);
    switch (kind) {
        case TweenKind::Scale:
            tr.SetLocalScale(Mix(a, b, e));
            break;
        case TweenKind::Move:
            tr.SetPosition(Mix(a, b, e));
            break;
        case TweenKind::LocalMove:
            tr.SetLocalPosition(Mix(a, b, e));
            break;
        case TweenKind::MoveAxis: {
            // Reads the current position each time and replaces one component, so MoveX and MoveY
            // tweens can run on the same object without undoing each other.
            glm::vec3 p = tr.position();
            p[axis] = Mix(from.x, to.x, e);
            tr.SetPosition(p);
            break;
        }
        case TweenKind::LocalMoveAxis: {
            glm::vec3 p = tr.localPosition();
            p[axis] = Mix(from.x, to.x, e);
            tr.SetLocalPosition(p);
            break;
        }
        case TweenKind::Rotate:
            // Scaling the angles lets a relative turn of 360 degrees go all the way round, where
            // slerp would see equal start and end rotations. The turn is multiplied on the left
            // here, about the world axes; LocalRotate puts it on the right, about the object's own
            // axes.
            tr.SetRotation(relative ? glm::normalize(QuatFromEuler(arg * e) * ToQuat(from))
                                    : Turn(ToQuat(from), ToQuat(to), e));
            break;
        case TweenKind::LocalRotate:
            tr.SetLocalRotation(relative ? glm::normalize(ToQuat(from) * QuatFromEuler(arg * e))
                                         : Turn(ToQuat(from), ToQuat(to), e));
            break;
        case TweenKind::Jump:
        case TweenKind::LocalJump: {
            glm::vec3 p = Mix(a, b, e);
            // The hop is added only strictly between the ends, so the last step lands on the end
            // point and an OutBack overshoot gets no extra height.
            if (e > 0.0f && e < 1.0f) {
                // One parabola per hop, peaking at `power` halfway through it.
                const float phase = e * static_cast<float>(jumps);
                // With 2 jumps at e = 0.25, phase and f are both 0.5, and the line below adds the
                // full `power`.
                const float f = phase - std::floor(phase);
                p.y += power * 4.0f * f * (1.0f - f);
            }
            if (kind == TweenKind::Jump)
                tr.SetPosition(p);
            else
                tr.SetLocalPosition(p);
            break;
        }
        case TweenKind::ShakePosition: {
            // Adds to the captured start, not the current position, so offsets don't pile up from
            // one update to the next.
            glm::vec3 p = a + ShakeOffset(path, e);
            if (snapping) p = glm::round(p);
            tr.SetLocalPosition(p);
            break;
        }
        case TweenKind::ShakeScale:
            tr.SetLocalScale(a + ShakeOffset(path, e));
            break;
        default:
            break;
    }
}

}  // namespace mower::detail
