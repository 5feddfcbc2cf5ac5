// The world: every game object and component, their slots and handles, the lifecycle, the frame,
// coroutines, delayed calls and scenes. One per process; Reset() empties it between runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/system.h"
#include "platform/component.h"
#include "platform/coroutine.h"
#include "platform/gameobject.h"
#include "platform/scene.h"

namespace mower {

namespace detail {
struct CoroutineEntry {
    CoroutineId id = 0;
    Ref<Component> owner;
    Component* ownerRaw = nullptr;
    std::coroutine_handle<> root;
    std::coroutine_handle<> leaf;
    WaitKind wait = WaitKind::Ready;
    double until = 0;         // clock value (game or real seconds) at which a timed wait ends
    std::uint64_t frame = 0;  // frame of suspension, for next-frame waits
    std::function<bool()> condition;
    bool done = false;
    bool stopped = false;
    bool running = false;
};
}  // namespace detail

class World {
public:
    static World& Get();

    // Clears every object, routine and scene (survivors too) and resets the clocks.
    void Reset();
    void AddSystem(ISystem* system);
    void RemoveSystem(ISystem* system);

    // One frame of `realDelta` real seconds (see platform/component.h for the order).
    void Frame(float realDelta);

    // Objects.
    GameObject* NewObject(std::string_view name, GameObject* parent, int scene);
    Component* NewComponent(GameObject* owner, const TypeInfo& type);
    Object* Resolve(std::uint32_t index, std::uint32_t generation) const;
    void MarkDestroy(GameObject* go);
    void MarkDestroy(Component* c);
    void SetActive(GameObject* go, bool active);
    void SetEnabled(Component* c, bool enabled);
    void SetParent(GameObject* child, GameObject* parent, bool worldPositionStays);
    // Flags of objects being built, before they go live.
    static void SetActiveFlag(GameObject* go, bool active) { go->activeSelf_ = active; }
    static void SetEnabledFlag(Component* c, bool enabled) { c->enabled_ = enabled; }
    // Awake/OnEnable of a component added to a live object.
    void GoLive(Component* c) { ComponentBecameLive(c); }
    // Runs Awake/OnEnable down a freshly built tree whose objects are active.
    void ActivateNewTree(GameObject* root);
    const std::vector<GameObject*>& Roots() const { return roots_; }
    // Changes whenever an object or component is made, marked for destruction or freed, or an
    // object is re-parented or re-ordered among its siblings: what a kept list of objects or
    // looked-up components compares to know it still holds. Activation, names and tags do not
    // change it (kept lists check those as they walk).
    std::uint64_t structureStamp() const { return structureStamp_; }
    void StructureChanged() { ++structureStamp_; }
    std::vector<GameObject*> AllObjects() const;
    std::size_t LiveComponentCount() const;
    // Objects and components marked for destruction and not yet destroyed (at the frame's end).
    const std::vector<GameObject*>& MarkedObjects() const { return destroyQueue_; }
    const std::vector<Component*>& MarkedComponents() const { return destroyComponentQueue_; }

    // Coroutines and delayed calls.
    CoroutineId StartCoroutine(Component* owner, Coroutine routine);
    void StopCoroutine(Component* owner, CoroutineId id);
    void StopAllCoroutines(Component* owner);
    std::size_t RunningCoroutines() const;
    void Invoke(Component* owner, std::string_view name, float delay, std::function<void()> call,
                float repeat);
    void CancelInvoke(Component* owner, std::string_view name);
    bool IsInvoking(const Component* owner, std::string_view name) const;

    // Scenes.
    int activeScene() const { return activeScene_; }
    const std::string& activeSceneName() const { return activeSceneName_; }
    void RequestLoad(std::string name, std::shared_ptr<AsyncLoad> async);
    bool LoadPending() const { return pendingLoad_ != nullptr; }
    // Applies a requested direct load now instead of at the end of the frame (runner, start-up).
    void ApplyLoadNow();
    void MarkSurvivor(GameObject* root);

    // Clocks.
    double gameTime = 0, realTime = 0;
    float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
    std::uint64_t frameCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
    static constexpr float kFixedStep = 0.02f;

    // Engine-assigned component type for transforms-less lookups of behaviours.
    std::vector<ISystem*>& systems() { return systems_; }

private:
    World();
    void ReserveRoutines();
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };
    struct PendingLoad;

    std::uint32_t AllocSlot(Object* object);
    void FreeSlot(Object* object);
    void PropagateActive(GameObject* go, bool parentActive);
    void ComponentBecameLive(Component* c);
    void ComponentWentIdle(Component* c);
    void FlushStarts();
    template <class Fn>
    void Dispatch(std::vector<Component*>& list, Fn&& call);
    void CompactLists();
    void RunCoroutines(bool endOfFrame);
    void RunInvokes();
    void DestroyPending();
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void KillRoutinesOf(Component* c);
    void FinishEntry(detail::CoroutineEntry& e);
    // Moves finished entries to the spares.
    void RecycleFinished();
    void ApplyPendingLoad();
    void UnloadScenes();

    std::vector<Slot> slots_{Slot{}};  // slot 0 is never used, so a zero handle is empty
    std::vector<std::uint32_t> freeSlots_;
    std::vector<std::unique_ptr<GameObject>> objects_;  // owner of every object
    std::vector<GameObject*> roots_;
    std::vector<Component*> behaviours_;  // every live component in creation order
    // Only the components whose type overrides the callback, in creation order.
    std::vector<Component*> updaters_, lateUpdaters_, fixedUpdaters_;
    // Destroyed objects and components wait here until the lists are compacted.
    std::vector<std::unique_ptr<GameObject>> deadObjects_;
    std::vector<std::unique_ptr<Component>> deadComponents_;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Component>> startBatch_;  // FlushStarts' storage
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> destroyComponentQueue_;
    // The queues' storage while DestroyPending works through a taken queue, and MarkDestroy's
    // walk: kept, so destroying makes no list each time.
    std::vector<GameObject*> spareDestroyQueue_, markStack_;
    std::vector<Component*> spareComponentQueue_;
    std::vector<std::unique_ptr<detail::CoroutineEntry>> routines_;
    std::vector<std::unique_ptr<detail::CoroutineEntry>> spareRoutines_;  // finished, for reuse
    struct InvokeEntry {
        Ref<Component> owner;
        const Component* ownerRaw;
        std::string name;
        double due;
        float repeat;
        std::function<void()> call;
        bool cancelled = false;
    };
    std::vector<InvokeEntry> invokes_;
    std::vector<ISystem*> systems_;
    std::uint32_t nextOrder_ = 1;
    CoroutineId nextRoutine_ = 1;
    int activeScene_ = -1;
    int sceneCounter_ = 0;
    std::string activeSceneName_;
    std::unique_ptr<PendingLoad> pendingLoad_;
    bool destroying_ = false;
    // DestroyNow's subtree walk, kept between calls.
    std::vector<GameObject*> destroyOrder_, destroyStack_;
    bool destroyListsBusy_ = false;
    std::uint64_t structureStamp_ = 1;
};

}  // namespace mower
