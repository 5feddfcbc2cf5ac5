// Handles to engine objects. Game code keeps `Ref<T>` values across frames, never raw pointers:
// a Ref reads as empty once its target is destroyed (the slot's generation moved on), so a
// stale reference fails its check instead of reaching a reused slot.
#pragma once

#include <cstdint>
#include <string>

#include "platform/check.h"

namespace mower {

// What an engine-owned thing (game object or component) has in common: a slot in the world.
class Object {
public:
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::uint32_t SlotIndex() const { return slot_; }
    std::uint32_t SlotGeneration() const { return generation_; }
    // True between Destroy() and the end of the frame, when destruction takes effect.
    bool PendingDestroy() const { return pendingDestroy_; }

protected:
    Object() = default;

private:
    friend class World;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
    bool pendingDestroy_ = false;
    bool freed_ = false;  // out of the world; memory kept until the end of the destruction pass
};

// Looks a handle up in the world: the live object, or nullptr once it is destroyed.
Object* ResolveHandle(std::uint32_t index, std::uint32_t generation);

template <class T>
class Ref {
public:
    using element_type = T;
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit from a live pointer is the common case
        if (target) {
            index_ = target->SlotIndex();
            generation_ = target->SlotGeneration();
        }
    }
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return generation_ ? static_cast<T*>(ResolveHandle(index_, generation_)) : nullptr; }
    // Dereferencing an empty or stale handle is a bug of the caller: it stops with a log line
    // that says so, where it would otherwise crash on a null pointer. Test with Get() or bool.
    T* operator->() const {
        T* target = Get();
        MOWER_CHECK(target, "a Ref to a destroyed or never set object was dereferenced");
        return target;
    }
    T& operator*() const {
        T* target = Get();
        MOWER_CHECK(target, "a Ref to a destroyed or never set object was dereferenced");
        return *target;
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { index_ = generation_ = 0; }

private:
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;  // 0 = never set
};

}  // namespace mower
