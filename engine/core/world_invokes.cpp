// The world's delayed and repeating calls, on game time.
#include <algorithm>

#include "engine/core/world.h"

namespace mower {

// Keeps delayed calls in invokes_, timed on gameTime. Invoke appends an entry unless the owner is
// null or inactive, CancelInvoke marks entries, and RunInvokes, run once a frame between Update
// and LateUpdate, makes the due calls and then erases marked entries.
void World::Invoke(Component* owner, std::string_view name, float delay, std::function<void()> call,
                   float repeat) {
    if (!owner || !owner->owner_->activeInHierarchy_) return;
    invokes_.push_back({Ref<Component>(owner), owner, std::string(name), gameTime + std::max(0.0f, delay),
                        repeat, std::move(call)});
}

void World::CancelInvoke(Component* owner, std::string_view name) {
    // Only marked, because a running call may cancel while RunInvokes is still indexing the
    // vector.
    for (auto& inv : invokes_)
        if (inv.ownerRaw == owner && (name.empty() || inv.name == name)) inv.cancelled = true;
}

bool World::IsInvoking(const Component* owner, std::string_view name) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeEntry& inv) {
        return !inv.cancelled && inv.ownerRaw == owner && (name.empty() || inv.name == name);
    });
}

void World::RunInvokes() {
    const std::size_t n = invokes_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (invokes_[i].cancelled || gameTime < invokes_[i].due - 1e-9) continue;
        if (!invokes_[i].owner) {
            invokes_[i].cancelled = true;
            continue;
        }
        // Copy out: the call may add invokes and move the vector.
        std::function<void()> call = invokes_[i].call;
        // Stepped from due, not from the current time, so repeats do not drift. Updated before the
        // call, so a cancel made inside it holds.
        if (invokes_[i].repeat > 0)
            invokes_[i].due += invokes_[i].repeat;
        else
            invokes_[i].cancelled = true;
        call();
    }
    std::erase_if(invokes_, [](const InvokeEntry& inv) { return inv.cancelled; });
}

}  // namespace mower
