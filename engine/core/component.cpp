// Component base: identity, enable flag, routines and delayed calls (kept by the world).
#include "platform/component.h"

#include "engine/core/world.h"

namespace mower {

// Forwards a component's calls to its owner object or to the World singleton. Name, tag and
// transform are read through owner_ without a null check, so the component must already belong to
// an object. Enabling, coroutines and delayed calls go to the world along with this component's
// pointer, which tells it whose they are.
const TypeInfo& Component::StaticType() {
    static const TypeInfo info("Component", nullptr);
    return info;
}

Transform& Component::transform() const {
    return owner_->transform();
}
const std::string& Component::name() const {
    return owner_->name();
}
const std::string& Component::tag() const {
    return owner_->tag();
}
bool Component::CompareTag(std::string_view tag) const {
    return owner_->CompareTag(tag);
}

void Component::SetEnabled(bool enabled) {
    World::Get().SetEnabled(this, enabled);
}
bool Component::isActiveAndEnabled() const {
    // The component's own flag is not enough: an inactive object or ancestor, or a pending
    // destroy, also makes this false.
    return enabled_ && owner_->activeInHierarchy() && !PendingDestroy();
}

CoroutineId Component::StartCoroutine(Coroutine routine) {
    return World::Get().StartCoroutine(this, std::move(routine));
}
void Component::StopCoroutine(CoroutineId id) {
    World::Get().StopCoroutine(this, id);
}
void Component::StopAllCoroutines() {
    World::Get().StopAllCoroutines(this);
}

// The name is the handle for later, since CancelInvoke and IsInvoking pass the same component and
// name.
void Component::Invoke(std::string_view name, float delaySeconds, std::function<void()> call,
                       float repeatSeconds) {
    World::Get().Invoke(this, name, delaySeconds, std::move(call), repeatSeconds);
}
void Component::CancelInvoke(std::string_view name) {
    World::Get().CancelInvoke(this, name);
}
bool Component::IsInvoking(std::string_view name) const {
    return World::Get().IsInvoking(this, name);
}

}  // namespace mower
