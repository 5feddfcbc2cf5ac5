// Engine subsystems (physics, tweens, camera visibility, UI, audio) hook into the frame here.
// The game never sees this interface; backends and core services register with the World.
#pragma once

namespace mower {

class GameObject;
class Component;

class ISystem {
public:
    virtual ~ISystem() = default;
    // Order among systems in each phase (lower first).
    virtual int Order() const { return 0; }
    virtual void BeginFrame() {}             // before the fixed steps (input is read here)
    virtual void FixedStep(float /*dt*/) {}  // after the components' FixedUpdate
    virtual void Update() {}                 // after the components' Update
    virtual void LateUpdate() {}             // after the components' LateUpdate
    virtual void EndFrame() {}               // after end-of-frame routines, before destruction
    // An object or component is about to be freed (its callbacks have run).
    virtual void OnComponentDestroyed(Component* /*c*/) {}
    virtual void OnObjectDestroyed(GameObject* /*go*/) {}
    // An object's activeInHierarchy changed.
    virtual void OnActiveChanged(GameObject* /*go*/, bool /*active*/) {}
    // Everything is being cleared (engine reset between runs).
    virtual void Reset() {}
};

}  // namespace mower
