// Contact start and end: a merge of two key-sorted lists, then the callbacks. The new set is
// stored before any callback runs, so a callback that queries physics sees this step's state.
#include "engine/core/physics/contact_tracker.h"

#include <algorithm>

#include "platform/physics.h"

namespace mower::physics {

void ContactTracker::DispatchObject(GameObject* go, Collider* other, bool enter) {
    if (!go) return;
    // Index loop: a callback may add components to this object.
    for (std::size_t i = 0; i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (!c->isActiveAndEnabled()) continue;
        if (enter)
            c->OnTriggerEnter(other);
        else
            c->OnTriggerExit(other);
    }
}

void ContactTracker::Dispatch(Collider* self, GameObject* bodyObject, Collider* other, bool enter) {
    DispatchObject(self->gameObject(), other, enter);
    if (bodyObject && bodyObject != self->gameObject()) DispatchObject(bodyObject, other, enter);
}

void ContactTracker::Update(std::vector<ContactPair>& current) {
    std::vector<ContactPair>& ended = ended_;
    std::vector<ContactPair>& started = started_;
    ended.clear();
    started.clear();
    std::size_t i = 0, j = 0;
    while (i < contacts_.size() || j < current.size()) {
        if (j == current.size() || (i < contacts_.size() && contacts_[i].key < current[j].key)) {
            ended.push_back(contacts_[i++]);
        } else if (i == contacts_.size() || current[j].key < contacts_[i].key) {
            started.push_back(current[j++]);
        } else {
            ++i;
            ++j;
        }
    }
    contacts_.swap(current);
    if (ended.empty() && started.empty()) return;

    for (const ContactPair& p : ended) {
        Collider* a = p.a.Get();
        Collider* b = p.b.Get();
        if (!a || !b) continue;
        Dispatch(a, p.bodyA.Get(), b, false);
        Dispatch(b, p.bodyB.Get(), a, false);
    }
    std::vector<std::uint64_t>& dropped = dropped_;
    dropped.clear();
    for (const ContactPair& p : started) {
        Collider* a = p.a.Get();
        Collider* b = p.b.Get();
        // An earlier callback of this step switched one side off: the contact never began.
        if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) {
            dropped.push_back(p.key);
            continue;
        }
        Dispatch(a, p.bodyA.Get(), b, true);
        Dispatch(b, p.bodyB.Get(), a, true);
    }
    if (!dropped.empty()) {
        ++edits_;
        std::erase_if(contacts_, [&](const ContactPair& p) {
            return std::binary_search(dropped.begin(), dropped.end(), p.key);
        });
    }
}

void ContactTracker::Forget(Collider* c) {
    // The exits below run game code, which may remove another collider and come back here.
    std::vector<ContactPair> nested;
    std::vector<ContactPair>& ended = forgetting_ == 0 ? forgotten_ : nested;
    struct Depth {
        int& n;
        explicit Depth(int& d) : n(d) { ++n; }
        ~Depth() { --n; }
    } depth(forgetting_);
    ended.clear();
    std::erase_if(contacts_, [&](const ContactPair& p) {
        if (p.a.Get() != c && p.b.Get() != c) return false;
        ended.push_back(p);
        return true;
    });
    if (!ended.empty()) ++edits_;
    for (const ContactPair& p : ended) {
        Collider* a = p.a.Get();
        Collider* b = p.b.Get();
        if (!a || !b) continue;
        // The dying side is told too; its components are pending destruction and are skipped,
        // unless only the collider itself is being removed.
        Dispatch(a, p.bodyA.Get(), b, false);
        Dispatch(b, p.bodyB.Get(), a, false);
    }
}

}  // namespace mower::physics
