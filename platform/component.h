// The base of every behaviour on a scene object, with the callbacks the engine drives.
// Order per component: Awake when its object is first active, OnEnable, Start before its first
// Update; then each frame Update, coroutines and delayed calls, LateUpdate; FixedUpdate at the
// fixed 50 Hz step, followed by trigger callbacks; OnDisable, OnDestroy at the end of the frame
// the object was destroyed in. Deactivating the object stops its coroutines and delayed calls.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/coroutine.h"
#include "platform/object.h"
#include "platform/reflect.h"

namespace mower {

class GameObject;
class Transform;
class Collider;

class Component : public Object {
public:
    using BaseType = Component;
    static const TypeInfo& StaticType();
    virtual const TypeInfo& typeInfo() const { return StaticType(); }

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Lifecycle callbacks (all optional).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Contact start and end with another collider on the ground plane, after the fixed step.
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    // A renderer on this object entered or left a camera's view (raised once per change).
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Timed routines (platform/coroutine.h). The routine runs until its first wait at once.
    CoroutineId StartCoroutine(Coroutine routine);
    void StopCoroutine(CoroutineId id);
    void StopAllCoroutines();

    // Delayed calls on game time, by name so they can be cancelled. `repeatSeconds` > 0 repeats.
    void Invoke(std::string_view name, float delaySeconds, std::function<void()> call,
                float repeatSeconds = 0);
    void CancelInvoke(std::string_view name = {});
    bool IsInvoking(std::string_view name = {}) const;

protected:
    Component() = default;

private:
    friend class World;
    friend class GameObject;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    std::uint32_t order_ = 0;    // creation order, the dispatch order
};

// Registers `self` as the class's Instance unless a live one exists; true when it did.
template <class T>
bool RegisterInstance(T* self) {
    if (T::Instance) return T::Instance.Get() == self;
    T::Instance = self;
    return true;
}

}  // namespace mower

#include "platform/gameobject.h"

namespace mower {
template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
}  // namespace mower
