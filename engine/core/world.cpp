// The world's handles, systems, frame and reset. The rest of the world lives beside this file by
// concept: world_objects.cpp (objects, components, activation, deferred destruction),
// world_routines.cpp (coroutines), world_invokes.cpp (delayed calls), world_scenes.cpp (scenes).
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/world_pending_load.h"
#include "platform/time.h"

namespace mower {

// Room for the routines a match runs at once (bots, popups, timers), made with the world: the
// first match's busiest moment then starts its routines without allocating.
World::World() {
    ReserveRoutines();
}

World& World::Get() {
    static World world;
    return world;
}

Object* ResolveHandle(std::uint32_t index, std::uint32_t generation) {
    return World::Get().Resolve(index, generation);
}

Object* World::Resolve(std::uint32_t index, std::uint32_t generation) const {
    if (index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    return s.generation == generation ? s.object : nullptr;
}

std::uint32_t World::AllocSlot(Object* object) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(Slot{});
    }
    slots_[index].object = object;
    object->slot_ = index;
    object->generation_ = slots_[index].generation;
    return index;
}

void World::FreeSlot(Object* object) {
    object->freed_ = true;
    Slot& s = slots_[object->slot_];
    s.object = nullptr;
    // Generation 0 is reserved for "never set", so skip it on wrap-around.
    if (++s.generation == 0) s.generation = 1;
    freeSlots_.push_back(object->slot_);
}

void World::AddSystem(ISystem* system) {
    systems_.push_back(system);
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](ISystem* a, ISystem* b) { return a->Order() < b->Order(); });
}

void World::RemoveSystem(ISystem* system) {
    std::erase(systems_, system);
}

// ---------------------------------------------------------------------------------------------
// The frame

void World::FlushStarts() {
    // Starts may create objects whose Starts also belong to this pass.
    while (!pendingStart_.empty()) {
        // The batch's storage is kept between frames (a component enabled and disabled again
        // every frame queues a Start each time); a nested pass would simply make its own.
        std::vector<Ref<Component>> batch = std::move(startBatch_);
        batch.clear();
        batch.swap(pendingStart_);
        for (auto& ref : batch) {
            Component* c = ref.Get();
            if (!c || c->started_ || !c->enableCalled_ || c->PendingDestroy()) continue;
            c->started_ = true;
            c->Start();
        }
        batch.clear();
        startBatch_ = std::move(batch);
    }
}

// Components added during the pass wait for the next one; destroyed ones stay in the list
// (marked) until the end of the frame, so indices stay valid.
template <class Fn>
void World::Dispatch(std::vector<Component*>& list, Fn&& call) {
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c->started_ && c->enableCalled_ && !c->pendingDestroy_) call(c);
    }
}

void World::Frame(float realDelta) {
    ++frameCount;
    unscaledDeltaTime = realDelta;
    realTime += realDelta;
    deltaTime = realDelta * timeScale;
    gameTime += deltaTime;
    WallClock::Set(WallClock::Now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                          std::chrono::duration<double>(realDelta)));

    for (ISystem* s : systems_) s->BeginFrame();

    // Fixed steps on game time. A small tolerance keeps 60 frames of 1/60 s at exactly 50 steps.
    fixedAccumulator += deltaTime;
    const float frameDelta = deltaTime;
    while (fixedAccumulator >= kFixedStep - 1e-7) {
        fixedAccumulator -= kFixedStep;
        FlushStarts();
        inFixedStep = true;
        deltaTime = kFixedStep;
        Dispatch(fixedUpdaters_, [](Component* c) { c->FixedUpdate(); });
        for (ISystem* s : systems_) s->FixedStep(kFixedStep);
        inFixedStep = false;
        deltaTime = frameDelta;
    }
    if (fixedAccumulator < 0) fixedAccumulator = 0;

    FlushStarts();
    Dispatch(updaters_, [](Component* c) { c->Update(); });
    for (ISystem* s : systems_) s->Update();
    RunCoroutines(false);
    RunInvokes();
    Dispatch(lateUpdaters_, [](Component* c) { c->LateUpdate(); });
    for (ISystem* s : systems_) s->LateUpdate();
    RunCoroutines(true);
    for (ISystem* s : systems_) s->EndFrame();
    DestroyPending();
    ApplyPendingLoad();
}

void World::Reset() {
    for (ISystem* s : systems_) s->Reset();
    for (GameObject* root : std::vector<GameObject*>(roots_)) MarkDestroy(root);
    DestroyPending();
    for (auto& e : routines_) FinishEntry(*e);
    routines_.clear();
    invokes_.clear();
    pendingStart_.clear();
    pendingLoad_.reset();
    behaviours_.clear();
    updaters_.clear();
    lateUpdaters_.clear();
    fixedUpdaters_.clear();
    gameTime = realTime = 0;
    deltaTime = unscaledDeltaTime = 0;
    timeScale = 1;
    frameCount = 0;
    fixedAccumulator = 0;
    activeScene_ = -1;
    activeSceneName_.clear();
}

}  // namespace mower
