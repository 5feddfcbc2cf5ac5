// Contact start and end between colliders: keeps the last step's contact set, compares it with
// each new one and raises OnTriggerExit (ended pairs) then OnTriggerEnter (new pairs), each list
// in key order. A key is the pair's creation serials, lower first, so the order does not depend
// on where shapes sit in the broadphase. Per-step events are not stored anywhere else.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/object.h"

namespace mower {
class Collider;
class GameObject;
}  // namespace mower

namespace mower::physics {

// One contact. Built while both colliders are live; the handles are checked before each call so
// that no event ever reaches a freed collider.
struct ContactPair {
    std::uint64_t key = 0;  // (serial of a) << 32 | serial of b, a's serial the lower
    Ref<Collider> a, b;
    // The body's object when the body sits above the collider's own object (told as well).
    Ref<GameObject> bodyA, bodyB;
};

inline std::uint64_t PairKey(std::uint32_t lo, std::uint32_t hi) {
    return (static_cast<std::uint64_t>(lo) << 32) | hi;
}

class ContactTracker {
public:
    // Room for a busy match's contacts and one step's changes, so the lists do not grow in play.
    ContactTracker() {
        contacts_.reserve(512);
        ended_.reserve(128);
        started_.reserve(128);
        dropped_.reserve(128);
        forgotten_.reserve(64);
    }
    // `current` sorted by key and unique. Raises the events; the set is kept for the next step
    // (swapped in: `current` comes back holding the previous set, as storage for the next one).
    void Update(std::vector<ContactPair>& current);
    // The collider is going away now: its contacts end at once, exits to the other sides.
    void Forget(Collider* c);
    void Clear() {
        contacts_.clear();
        ++edits_;
    }
    const std::vector<ContactPair>& contacts() const { return contacts_; }
    // Counts the changes of the set other than taking a step's set in Update (contacts dropped
    // there or forgotten), so a caller knows the set still is the one it gave.
    std::uint64_t edits() const { return edits_; }

private:
    // Raises OnTriggerEnter/Exit(other) on the active components of `self`'s object and of its
    // body's object.
    static void Dispatch(Collider* self, GameObject* bodyObject, Collider* other, bool enter);
    static void DispatchObject(GameObject* go, Collider* other, bool enter);

    std::vector<ContactPair> contacts_;
    std::vector<ContactPair> ended_, started_;  // one step's changes, kept for their storage
    std::vector<std::uint64_t> dropped_;
    std::vector<ContactPair> forgotten_;  // Forget's storage (a nested Forget uses its own)
    int forgetting_ = 0;
    std::uint64_t edits_ = 0;
};

}  // namespace mower::physics
