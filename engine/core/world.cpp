// The world's objects, lifecycle and frame. Destruction is deferred to the end of the frame so a
// component can destroy itself or its contact partner from inside a callback; iteration over
// components survives additions (new ones wait for the next pass) and removals (slots go null).
#include "engine/core/world.h"

#include <algorithm>
#include <cassert>

#include "engine/core/scene_data.h"
#include "platform/log.h"
#include "platform/time.h"

namespace mower {

struct World::PendingLoad {
    std::string name;
    std::shared_ptr<AsyncLoad> async;  // null for a direct load
    std::shared_ptr<const SceneData> data;
    int framesWaited = 0;
};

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

void World::RemoveSystem(ISystem* system) { std::erase(systems_, system); }

// ---------------------------------------------------------------------------------------------
// Objects and components

GameObject* World::NewObject(std::string_view name, GameObject* parent, int scene) {
    auto owned = std::unique_ptr<GameObject>(new GameObject());
    GameObject* go = owned.get();
    go->name_ = name;
    go->scene_ = parent ? parent->scene_ : scene;
    AllocSlot(go);
    objects_.push_back(std::move(owned));
    if (parent) {
        go->parent_ = parent;
        parent->children_.push_back(go);
    } else {
        roots_.push_back(go);
    }
    // Not live until ActivateNewTree or SetActive runs the callbacks.
    go->activeInHierarchy_ = false;
    return go;
}

Component* World::NewComponent(GameObject* owner, const TypeInfo& type) {
    Component* c = type.Create();
    if (!c) {
        Log::Error("cannot create component of type " + type.name());
        return nullptr;
    }
    c->owner_ = owner;
    c->order_ = nextOrder_++;
    AllocSlot(c);
    owner->components_.emplace_back(c);
    behaviours_.push_back(c);
    if (type.Overrides(TypeInfo::kUpdate)) updaters_.push_back(c);
    if (type.Overrides(TypeInfo::kLateUpdate)) lateUpdaters_.push_back(c);
    if (type.Overrides(TypeInfo::kFixedUpdate)) fixedUpdaters_.push_back(c);
    return c;
}

void World::ComponentBecameLive(Component* c) {
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    // Awake may have disabled the component or deactivated the object.
    if (c->enabled_ && c->owner_->activeInHierarchy_ && !c->enableCalled_ && !c->PendingDestroy()) {
        c->enableCalled_ = true;
        c->OnEnable();
        if (!c->started_) pendingStart_.push_back(Ref<Component>(c));
    }
}

void World::ComponentWentIdle(Component* c) {
    if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
    }
}

void World::ActivateNewTree(GameObject* root) {
    bool parentActive = !root->parent_ || root->parent_->activeInHierarchy_;
    PropagateActive(root, parentActive);
}

// Recomputes activeInHierarchy below `go` and raises the callbacks of each change, parents first.
void World::PropagateActive(GameObject* go, bool parentActive) {
    bool now = parentActive && go->activeSelf_ && !go->PendingDestroy();
    bool was = go->activeInHierarchy_;
    if (now != was) {
        go->activeInHierarchy_ = now;
        for (ISystem* s : systems_) s->OnActiveChanged(go, now);
        if (now) {
            go->awakeDone_ = true;
            // Index loop: a callback may add components to this object.
            for (std::size_t i = 0; i < go->components_.size(); ++i) {
                if (!go->activeInHierarchy_) break;
                ComponentBecameLive(go->components_[i].get());
            }
        } else {
            for (std::size_t i = 0; i < go->components_.size(); ++i) {
                Component* c = go->components_[i].get();
                ComponentWentIdle(c);
                KillRoutinesOf(c);
                CancelInvoke(c, {});
            }
        }
    }
    // Children see the state as it stands after this object's callbacks.
    for (std::size_t i = 0; i < go->children_.size(); ++i)
        PropagateActive(go->children_[i], go->activeInHierarchy_);
}

void World::SetActive(GameObject* go, bool active) {
    if (go->activeSelf_ == active) return;
    go->activeSelf_ = active;
    PropagateActive(go, !go->parent_ || go->parent_->activeInHierarchy_);
}

void World::SetEnabled(Component* c, bool enabled) {
    if (c->enabled_ == enabled) return;
    c->enabled_ = enabled;
    if (!c->owner_->activeInHierarchy_) return;
    if (enabled)
        ComponentBecameLive(c);
    else
        ComponentWentIdle(c);
}

void World::SetParent(GameObject* child, GameObject* parent, bool worldPositionStays) {
    if (child->parent_ == parent) return;
    for (GameObject* p = parent; p; p = p->parent_) {
        if (p == child) {
            Log::Error("SetParent: cannot parent " + child->name_ + " under its own child");
            return;
        }
    }
    glm::vec3 worldPos = child->transform_.position();
    glm::quat worldRot = child->transform_.rotation();
    glm::vec3 worldScale = child->transform_.lossyScale();
    if (child->parent_)
        std::erase(child->parent_->children_, child);
    else
        std::erase(roots_, child);
    child->parent_ = parent;
    if (parent) {
        parent->children_.push_back(child);
        child->scene_ = parent->scene_;
    } else {
        roots_.push_back(child);
    }
    if (worldPositionStays) {
        child->transform_.SetPosition(worldPos);
        child->transform_.SetRotation(worldRot);
        glm::vec3 ps = parent ? parent->transform_.lossyScale() : glm::vec3(1.0f);
        child->transform_.localScale = worldScale / glm::max(glm::abs(ps), glm::vec3(1e-6f)) * glm::sign(ps);
    }
    PropagateActive(child, !parent || parent->activeInHierarchy_);
}

void World::MarkDestroy(GameObject* go) {
    if (!go || go->PendingDestroy()) return;
    // The whole subtree reads as destroyed for the rest of the frame's bookkeeping.
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->pendingDestroy_ = true;
        for (auto& c : g->components_) c->pendingDestroy_ = true;
        for (GameObject* ch : g->children_) stack.push_back(ch);
    }
    destroyQueue_.push_back(go);
}

void World::MarkDestroy(Component* c) {
    if (!c || c->PendingDestroy()) return;
    c->pendingDestroy_ = true;
    destroyComponentQueue_.push_back(c);
}

void World::DestroyPending() {
    destroying_ = true;
    // Callbacks may destroy more; loop until nothing is left.
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        auto comps = std::move(destroyComponentQueue_);
        destroyComponentQueue_.clear();
        for (Component* c : comps) {
            if (Resolve(c->slot_, c->generation_) == c) DestroyComponentNow(c);
        }
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (GameObject* go : queue) {
            if (Resolve(go->slot_, go->generation_) == go) DestroyNow(go);
        }
    }
    destroying_ = false;
    CompactLists();
}

void World::CompactLists() {
    if (deadComponents_.empty() && deadObjects_.empty()) return;
    auto gone = [](Component* c) { return c->freed_; };
    std::erase_if(behaviours_, gone);
    std::erase_if(updaters_, gone);
    std::erase_if(lateUpdaters_, gone);
    std::erase_if(fixedUpdaters_, gone);
    deadComponents_.clear();
    deadObjects_.clear();
}

void World::DestroyComponentNow(Component* c) {
    ComponentWentIdle(c);
    if (c->awoken_) c->OnDestroy();
    KillRoutinesOf(c);
    CancelInvoke(c, {});
    for (ISystem* s : systems_) s->OnComponentDestroyed(c);
    FreeSlot(c);
    GameObject* owner = c->owner_;
    auto& list = owner->components_;
    auto pos = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (pos != list.end()) {
        deadComponents_.push_back(std::move(*pos));
        list.erase(pos);
    }
}

void World::DestroyNow(GameObject* go) {
    // Callbacks first, for the whole subtree, while every object in it still resolves.
    std::vector<GameObject*> order;
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        order.push_back(g);
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(*it);
    }
    for (GameObject* g : order) {
        bool wasActive = g->activeInHierarchy_;
        g->activeInHierarchy_ = false;
        if (wasActive)
            for (ISystem* s : systems_) s->OnActiveChanged(g, false);
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            c->pendingDestroy_ = true;
            ComponentWentIdle(c);
        }
    }
    for (GameObject* g : order) {
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->awoken_) c->OnDestroy();
            KillRoutinesOf(c);
            CancelInvoke(c, {});
        }
    }
    for (GameObject* g : order) {
        for (auto& c : g->components_) {
            for (ISystem* s : systems_) s->OnComponentDestroyed(c.get());
            FreeSlot(c.get());
        }
        for (ISystem* s : systems_) s->OnObjectDestroyed(g);
    }
    if (go->parent_)
        std::erase(go->parent_->children_, go);
    else
        std::erase(roots_, go);
    for (GameObject* g : order) FreeSlot(g);
    // Free children before parents so no destructor walks a dangling parent.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* g = *it;
        auto pos = std::find_if(objects_.begin(), objects_.end(), [g](auto& p) { return p.get() == g; });
        if (pos != objects_.end()) {
            pos->swap(objects_.back());
            deadObjects_.push_back(std::move(objects_.back()));
            objects_.pop_back();
        }
    }
}

std::vector<GameObject*> World::AllObjects() const {
    std::vector<GameObject*> out;
    std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        out.push_back(g);
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

std::size_t World::LiveComponentCount() const {
    return behaviours_.size();
}

// ---------------------------------------------------------------------------------------------
// The frame

void World::FlushStarts() {
    // Starts may create objects whose Starts also belong to this pass.
    while (!pendingStart_.empty()) {
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto& ref : batch) {
            Component* c = ref.Get();
            if (!c || c->started_ || !c->enableCalled_ || c->PendingDestroy()) continue;
            c->started_ = true;
            c->Start();
        }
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

// ---------------------------------------------------------------------------------------------
// Coroutines

namespace detail {
void SetWait(CoroutineEntry* entry, WaitKind kind, double amount, std::function<bool()> until) {
    World& w = World::Get();
    entry->wait = kind;
    entry->frame = w.frameCount;
    entry->condition = std::move(until);
    if (kind == WaitKind::GameTime) entry->until = w.gameTime + amount;
    if (kind == WaitKind::RealTime) entry->until = w.realTime + amount;
}
void SetLeaf(CoroutineEntry* entry, std::coroutine_handle<> leaf) { entry->leaf = leaf; }
void MarkDone(CoroutineEntry* entry) { entry->done = true; }
}  // namespace detail

std::coroutine_handle<> Coroutine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        detail::SetLeaf(p.entry, p.continuation);
        return p.continuation;
    }
    if (p.entry) detail::MarkDone(p.entry);
    return std::noop_coroutine();
}

std::coroutine_handle<> Coroutine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    promise_type& cp = child.promise();
    cp.entry = parent.promise().entry;
    cp.continuation = parent;
    detail::SetLeaf(cp.entry, child);
    if (cp.entry) cp.entry->wait = detail::WaitKind::Ready;
    return child;
}

void Coroutine::promise_type::unhandled_exception() {
    Log::Error("a routine threw; the game does not use exceptions");
    std::terminate();
}

CoroutineId World::StartCoroutine(Component* owner, Coroutine routine) {
    Coroutine::Handle h = routine.Release();
    if (!h || !owner) return 0;
    if (!owner->owner_->activeInHierarchy_ || owner->PendingDestroy()) {
        // As the common engines do: routines cannot start on an inactive object.
        Log::Error("StartCoroutine on inactive object " + owner->owner_->name_);
        h.destroy();
        return 0;
    }
    auto entry = std::make_unique<detail::CoroutineEntry>();
    entry->id = nextRoutine_++;
    entry->owner = Ref<Component>(owner);
    entry->ownerRaw = owner;
    entry->root = h;
    entry->leaf = h;
    h.promise().entry = entry.get();
    detail::CoroutineEntry* e = entry.get();
    routines_.push_back(std::move(entry));
    // Run to the first wait now.
    e->running = true;
    e->leaf.resume();
    e->running = false;
    CoroutineId id = e->id;
    if (e->done || e->stopped) FinishEntry(*e);
    return id;
}

void World::FinishEntry(detail::CoroutineEntry& e) {
    if (e.root) {
        e.root.destroy();
        e.root = {};
        e.leaf = {};
    }
    e.done = true;
}

void World::StopCoroutine(Component* owner, CoroutineId id) {
    for (auto& e : routines_) {
        if (e->id != id || e->ownerRaw != owner || e->done) continue;
        e->stopped = true;
        if (!e->running) FinishEntry(*e);
    }
}

void World::StopAllCoroutines(Component* owner) { KillRoutinesOf(owner); }

void World::KillRoutinesOf(Component* c) {
    for (auto& e : routines_) {
        if (e->ownerRaw != c || e->done) continue;
        e->stopped = true;
        // A routine stopping itself finishes after it suspends.
        if (!e->running) FinishEntry(*e);
    }
}

std::size_t World::RunningCoroutines() const {
    return std::count_if(routines_.begin(), routines_.end(), [](auto& e) { return !e->done; });
}

void World::RunCoroutines(bool endOfFrame) {
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        detail::CoroutineEntry* e = routines_[i].get();
        if (e->done) continue;
        if (!e->owner) {  // owner freed without passing through the world: drop quietly
            FinishEntry(*e);
            continue;
        }
        bool ready = false;
        switch (e->wait) {
            case detail::WaitKind::Ready: ready = !endOfFrame; break;
            case detail::WaitKind::GameTime: ready = !endOfFrame && gameTime >= e->until - 1e-9; break;
            case detail::WaitKind::RealTime: ready = !endOfFrame && realTime >= e->until - 1e-9; break;
            case detail::WaitKind::NextFrame: ready = !endOfFrame && frameCount > e->frame; break;
            // Each entry is visited once per pass, so a wait taken in this pass ends next frame.
            case detail::WaitKind::EndOfFrame: ready = endOfFrame; break;
            case detail::WaitKind::Until: ready = !endOfFrame && (!e->condition || e->condition()); break;
        }
        if (!ready) continue;
        e->wait = detail::WaitKind::Ready;
        e->condition = nullptr;
        e->running = true;
        e->leaf.resume();
        e->running = false;
        if (e->done || e->stopped) FinishEntry(*e);
    }
    std::erase_if(routines_, [](auto& e) { return e->done; });
}

void World::Invoke(Component* owner, std::string_view name, float delay, std::function<void()> call,
                   float repeat) {
    if (!owner || !owner->owner_->activeInHierarchy_) return;
    invokes_.push_back({Ref<Component>(owner), owner, std::string(name), gameTime + std::max(0.0f, delay),
                        repeat, std::move(call)});
}

void World::CancelInvoke(Component* owner, std::string_view name) {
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
        if (invokes_[i].repeat > 0)
            invokes_[i].due += invokes_[i].repeat;
        else
            invokes_[i].cancelled = true;
        call();
    }
    std::erase_if(invokes_, [](const InvokeEntry& inv) { return inv.cancelled; });
}

// ---------------------------------------------------------------------------------------------
// Scenes

void World::MarkSurvivor(GameObject* root) {
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->scene_ = -1;
        for (GameObject* c : g->children_) stack.push_back(c);
    }
}

void World::RequestLoad(std::string name, std::shared_ptr<AsyncLoad> async) {
    std::string error;
    auto data = LoadSceneData(name, &error);
    if (!data) {
        Log::Error("LoadScene: " + error);
        if (async) {
            async->failed = true;
            async->isDone = true;
        }
        return;
    }
    if (pendingLoad_ && pendingLoad_->async) {
        // A newer request replaces a background load that has not finished.
        pendingLoad_->async->isDone = true;
        pendingLoad_->async->failed = true;
    }
    pendingLoad_ = std::make_unique<PendingLoad>();
    pendingLoad_->name = std::move(name);
    pendingLoad_->async = std::move(async);
    pendingLoad_->data = std::move(data);
}

void World::UnloadScenes() {
    for (GameObject* root : std::vector<GameObject*>(roots_))
        if (root->scene_ != -1) MarkDestroy(root);
    DestroyPending();
}

void World::ApplyPendingLoad() {
    if (!pendingLoad_) return;
    PendingLoad& p = *pendingLoad_;
    if (p.async) {
        // A background load takes at least one frame and then waits for permission.
        ++p.framesWaited;
        p.async->progress = 0.9f;
        if (p.framesWaited < 2 || !p.async->allowSceneActivation) return;
    }
    auto load = std::move(pendingLoad_);
    UnloadScenes();
    activeScene_ = ++sceneCounter_;
    activeSceneName_ = load->name;
    InstantiateScene(*load->data, activeScene_);
    if (load->async) {
        load->async->progress = 1.0f;
        load->async->isDone = true;
    }
}

void World::ApplyLoadNow() {
    if (pendingLoad_ && !pendingLoad_->async) ApplyPendingLoad();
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
