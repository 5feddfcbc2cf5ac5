// The world's objects and components: creation, activation and deferred destruction. Destruction
// waits for the end of the frame so a component can destroy itself or its contact partner from
// inside a callback; iteration over components survives additions (new ones wait for the next
// pass) and removals (slots go null).
#include <algorithm>

#include "engine/core/world.h"
#include "platform/log.h"

namespace mower {

// Creates, activates, reparents and destroys objects and components. Live objects are owned by
// objects_ and components by their object, while roots_, children_ and the update lists hold raw
// pointers. ActivateNewTree, SetActive and SetParent send activity changes through
// PropagateActive, which calls ComponentBecameLive and ComponentWentIdle. MarkDestroy only flags
// and queues; DestroyPending later runs the callbacks and moves the dead into holding lists.
// CompactLists empties those last, so the raw pointers stay readable until the update lists have
// dropped them.
GameObject* World::NewObject(std::string_view name, GameObject* parent, int scene) {
    auto owned = std::unique_ptr<GameObject>(new GameObject());
    GameObject* go = owned.get();
    go->name_ = name;
    go->scene_ = parent ? parent->scene_ : scene;
    AllocSlot(go);
    objects_.push_back(std::move(owned));
    StructureChanged();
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

// Registers a component without running any callback; Awake waits for ComponentBecameLive. Returns
// null, with nothing registered, when the type cannot create one.
Component* World::NewComponent(GameObject* owner, const TypeInfo& type) {
    Component* c = type.Create();
    if (!c) {
        Log::Error("cannot create component of type " + type.name());
        return nullptr;
    }
    c->owner_ = owner;
    c->order_ = nextOrder_++;
    AllocSlot(c);
    // The owner's list takes ownership here; behaviours_ and the update lists below only borrow
    // the pointer until CompactLists removes it.
    owner->components_.emplace_back(c);
    StructureChanged();
    behaviours_.push_back(c);
    if (type.Overrides(TypeInfo::kUpdate)) updaters_.push_back(c);
    if (type.Overrides(TypeInfo::kLateUpdate)) lateUpdaters_.push_back(c);
    if (type.Overrides(TypeInfo::kFixedUpdate)) fixedUpdaters_.push_back(c);
    return c;
}

// Runs Awake once in a component's life, even for a disabled one, then OnEnable if it is still
// enabled on an active object.
void World::ComponentBecameLive(Component* c) {
    if (!c->awoken_) {
        // Set before the call, so an Awake that toggles its own component and comes back here does
        // not run a second time.
        c->awoken_ = true;
        c->Awake();
    }
    // Awake may have disabled the component or deactivated the object.
    if (c->enabled_ && c->owner_->activeInHierarchy_ && !c->enableCalled_ && !c->PendingDestroy()) {
        // enableCalled_ pairs each OnEnable with one OnDisable. If Awake already led to a nested
        // OnEnable, the flag stops the outer call from repeating it.
        c->enableCalled_ = true;
        c->OnEnable();
        // Disabling and re-enabling before the start queues the component again, so the list can
        // hold it twice.
        if (!c->started_) pendingStart_.push_back(Ref<Component>(c));
    }
}

void World::ComponentWentIdle(Component* c) {
    if (c->enableCalled_) {
        // Cleared first, so a nested call from OnDisable finds nothing left to do.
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
    // An object pending destruction counts as inactive whatever its own flag says.
    bool now = parentActive && go->activeSelf_ && !go->PendingDestroy();
    bool was = go->activeInHierarchy_;
    // Callbacks are raised only on a change, but the children are walked either way, since one of
    // them may still differ from its computed state.
    if (now != was) {
        go->activeInHierarchy_ = now;
        for (ISystem* s : systems_) s->OnActiveChanged(go, now);
        if (now) {
            go->awakeDone_ = true;
            // Index loop: a callback may add components to this object.
            for (std::size_t i = 0; i < go->components_.size(); ++i) {
                // A callback may have deactivated this object, and the nested call has then
                // already idled its components. Those not yet awoken wait for the next activation.
                if (!go->activeInHierarchy_) break;
                ComponentBecameLive(go->components_[i].get());
            }
        } else {
            for (std::size_t i = 0; i < go->components_.size(); ++i) {
                Component* c = go->components_[i].get();
                ComponentWentIdle(c);
                // Deactivating the object ends its components' routines; SetEnabled(false) on a
                // single component leaves them running.
                KillRoutinesOf(c);
                CancelInvoke(c, {});
            }
        }
    }
    // Children see the state as it stands after this object's callbacks.
    for (std::size_t i = 0; i < go->children_.size(); ++i)
        PropagateActive(go->children_[i], go->activeInHierarchy_);
}

// Under an inactive parent only activeSelf_ changes: SetActive(true) raises nothing now, and the
// object goes live when the walk from its parent reaches it.
void World::SetActive(GameObject* go, bool active) {
    if (go->activeSelf_ == active) return;
    go->activeSelf_ = active;
    PropagateActive(go, !go->parent_ || go->parent_->activeInHierarchy_);
}

void World::SetEnabled(Component* c, bool enabled) {
    if (c->enabled_ == enabled) return;
    c->enabled_ = enabled;
    // On an inactive object the flag is only recorded; ComponentBecameLive reads it when the
    // object is activated.
    if (!c->owner_->activeInHierarchy_) return;
    if (enabled)
        ComponentBecameLive(c);
    else
        ComponentWentIdle(c);
}

void World::SetParent(GameObject* child, GameObject* parent, bool worldPositionStays) {
    if (child->parent_ == parent) return;
    // The walk starts at the new parent itself, so parenting an object to itself is refused along
    // with any cycle.
    for (GameObject* p = parent; p; p = p->parent_) {
        if (p == child) {
            Log::Error("SetParent: cannot parent " + child->name_ + " under its own child");
            return;
        }
    }
    // The world pose must be read before the links change, because afterwards it would be computed
    // from the new parent.
    glm::vec3 worldPos = child->transform_.position();
    glm::quat worldRot = child->transform_.rotation();
    glm::vec3 worldScale = child->transform_.lossyScale();
    if (child->parent_)
        std::erase(child->parent_->children_, child);
    else
        std::erase(roots_, child);
    child->parent_ = parent;
    StructureChanged();
    child->transform_.ParentChanged();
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
        // Divides by the parent's size and puts its sign back: world scale 2 under a parent scale
        // of -4 gives 2 / 4 * -1 = -0.5, and -0.5 * -4 is 2 again. On an axis where the parent's
        // scale is 0, sign gives 0, so the local scale becomes 0 and not infinite.
        child->transform_.SetLocalScale(worldScale / glm::max(glm::abs(ps), glm::vec3(1e-6f)) *
                                        glm::sign(ps));
    }
    // Moving between an active and an inactive parent raises the same callbacks as SetActive
    // would.
    PropagateActive(child, !parent || parent->activeInHierarchy_);
}

void World::MarkDestroy(GameObject* go) {
    // Repeated requests are dropped, and so are requests for a descendant of an object already
    // marked.
    if (!go || go->PendingDestroy()) return;
    StructureChanged();
    // The whole subtree reads as destroyed for the rest of the frame's bookkeeping.
    std::vector<GameObject*>& stack = markStack_;  // nothing called from here re-enters
    stack.clear();
    stack.push_back(go);
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->pendingDestroy_ = true;
        for (auto& c : g->components_) c->pendingDestroy_ = true;
        for (GameObject* ch : g->children_) stack.push_back(ch);
    }
    // Only the top object is queued; DestroyNow collects the subtree again, including children
    // added in between.
    destroyQueue_.push_back(go);
}

void World::MarkDestroy(Component* c) {
    if (!c || c->PendingDestroy()) return;
    StructureChanged();
    c->pendingDestroy_ = true;
    destroyComponentQueue_.push_back(c);
}

void World::DestroyPending() {
    destroying_ = true;
    // Callbacks may destroy more; loop until nothing is left.
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        // The queue is moved out before the loop, because callbacks may push to
        // destroyComponentQueue_ and that would invalidate the iteration. The spare vector takes
        // its place, so capacity is reused from round to round.
        std::vector<Component*> comps = std::move(destroyComponentQueue_);
        destroyComponentQueue_ = std::move(spareComponentQueue_);
        destroyComponentQueue_.clear();
        for (Component* c : comps) {
            // An earlier callback may already have destroyed this entry. Its memory is still held
            // by the dead lists, so reading the slot is valid and the lookup simply no longer
            // returns it.
            if (Resolve(c->slot_, c->generation_) == c) DestroyComponentNow(c);
        }
        comps.clear();
        if (comps.capacity() > spareComponentQueue_.capacity()) spareComponentQueue_ = std::move(comps);
        std::vector<GameObject*> queue = std::move(destroyQueue_);
        destroyQueue_ = std::move(spareDestroyQueue_);
        destroyQueue_.clear();
        for (GameObject* go : queue) {
            if (Resolve(go->slot_, go->generation_) == go) DestroyNow(go);
        }
        queue.clear();
        if (queue.capacity() > spareDestroyQueue_.capacity()) spareDestroyQueue_ = std::move(queue);
    }
    destroying_ = false;
    CompactLists();
}

void World::CompactLists() {
    if (deadComponents_.empty() && deadObjects_.empty()) return;
    auto gone = [](Component* c) { return c->freed_; };
    // These passes read freed_ through the raw pointers, so they must come before the clears below
    // release the memory.
    std::erase_if(behaviours_, gone);
    std::erase_if(updaters_, gone);
    std::erase_if(lateUpdaters_, gone);
    std::erase_if(fixedUpdaters_, gone);
    deadComponents_.clear();
    deadObjects_.clear();
}

// Runs OnDisable and OnDestroy while the component still holds its slot, then tells the systems
// and frees the slot.
void World::DestroyComponentNow(Component* c) {
    StructureChanged();
    ComponentWentIdle(c);
    // A component that never had Awake gets no OnDestroy either.
    if (c->awoken_) c->OnDestroy();
    KillRoutinesOf(c);
    CancelInvoke(c, {});
    for (ISystem* s : systems_) s->OnComponentDestroyed(c);
    FreeSlot(c);
    GameObject* owner = c->owner_;
    auto& list = owner->components_;
    auto pos = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (pos != list.end()) {
        // Ownership is parked, not released, because the update lists still point at the component
        // until CompactLists.
        deadComponents_.push_back(std::move(*pos));
        list.erase(pos);
    }
}

void World::DestroyNow(GameObject* go) {
    // Callbacks first, for the whole subtree, while every object in it still resolves. The walk's
    // lists are the world's kept ones, unless a callback got here again while they are in use.
    std::vector<GameObject*> ownOrder, ownStack;
    // A nested call from a callback must not overwrite the list the outer call is iterating, so it
    // uses its own vectors.
    const bool useKept = !destroyListsBusy_;
    std::vector<GameObject*>& order = useKept ? destroyOrder_ : ownOrder;
    std::vector<GameObject*>& stack = useKept ? destroyStack_ : ownStack;
    destroyListsBusy_ = true;
    StructureChanged();
    order.clear();
    stack.assign(1, go);
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        order.push_back(g);
        // Pushed in reverse so the first child is popped first: A with children B and C gives the
        // order A, B, C.
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(*it);
    }
    for (GameObject* g : order) {
        bool wasActive = g->activeInHierarchy_;
        g->activeInHierarchy_ = false;
        if (wasActive)
            for (ISystem* s : systems_) s->OnActiveChanged(g, false);
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            // Repeated here for components that were added after MarkDestroy flagged the subtree.
            c->pendingDestroy_ = true;
            ComponentWentIdle(c);
        }
    }
    // A separate pass, so every OnDisable in the subtree has run before the first OnDestroy.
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
    // Only the top object is unlinked from outside; links inside the subtree die with it.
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
            // Swapping with the last element avoids shifting the rest but changes the order:
            // removing B from A, B, C, D leaves A, D, C.
            pos->swap(objects_.back());
            deadObjects_.push_back(std::move(objects_.back()));
            objects_.pop_back();
        }
    }
    // Only the call that took the kept lists releases them; a nested call leaves the flag set for
    // the outer one.
    if (useKept) destroyListsBusy_ = false;
}

// Lists the tree parents first, siblings in order. Inactive objects are included, as are marked
// ones until DestroyNow unlinks them.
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

// Counts disabled and never awoken components too, and destroyed ones until CompactLists has run.
std::size_t World::LiveComponentCount() const {
    return behaviours_.size();
}

}  // namespace mower
