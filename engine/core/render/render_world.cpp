// Registry and visibility. A renderer counts as seen when its world box meets the view volume of
// any active, enabled camera; an object's callbacks fire on the frame its state flips, so a
// disabled, deactivated or removed renderer reads as unseen at the next pass.
#include "engine/core/render/render_world.h"

#include <algorithm>

#include "engine/core/render/frustum.h"
#include "engine/core/render/mesh_library.h"
#include "engine/core/world.h"
#include "platform/gameobject.h"

namespace mower {

RenderWorld& RenderWorld::Get() {
    static RenderWorld system;
    static bool added = (World::Get().AddSystem(&system), true);
    (void)added;
    return system;
}

// Registered before the first frame, so visibility works even if nothing asked for it yet.
[[maybe_unused]] static RenderWorld& kRegistered = RenderWorld::Get();

void RenderWorld::AddRenderer(Renderer* r) {
    if (r->registryIndex_ >= 0) return;
    r->registryIndex_ = static_cast<int>(renderers_.size());
    renderers_.push_back(r);
}

void RenderWorld::AddCamera(Camera* c) {
    if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}
void RenderWorld::RemoveCamera(Camera* c) {
    std::erase(cameras_, c);
    if (main_.Get() == c) main_.Reset();
}
void RenderWorld::AddLight(Light* l) {
    if (std::find(lights_.begin(), lights_.end(), l) == lights_.end()) lights_.push_back(l);
}
void RenderWorld::RemoveLight(Light* l) {
    std::erase(lights_, l);
}

Camera* RenderWorld::MainCamera() {
    Camera* cached = main_.Get();
    if (cached && cached->isActiveAndEnabled() && cached->CompareTag("MainCamera")) return cached;
    main_.Reset();
    for (Camera* c : cameras_) {
        if (c->CompareTag("MainCamera") && !c->PendingDestroy()) {
            main_ = c;
            return c;
        }
    }
    return nullptr;
}

RenderWorld::Entry& RenderWorld::EntryFor(GameObject* go) {
    auto [it, inserted] = entryIndex_.try_emplace(go, entries_.size());
    if (inserted) entries_.push_back(Entry{go});
    return entries_[it->second];
}

void RenderWorld::Raise(GameObject* go, bool visible) {
    // Every component hears it, enabled or not, so a behaviour enabled later knows the state.
    // Index loop: a callback may add components; destruction is deferred to the end of the frame.
    for (std::size_t i = 0; i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (c->PendingDestroy()) continue;
        if (visible)
            c->OnBecameVisible();
        else
            c->OnBecameInvisible();
    }
}

void RenderWorld::UpdateVisibility() {
    std::vector<Frustum>& views = views_;
    views.clear();
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled() && !c->PendingDestroy())
            views.push_back(Frustum::FromMatrix(c->viewProjection()));

    for (Entry& e : entries_) e.now = false;
    {
        // Nothing below moves anything until the callbacks, after this loop.
        const Transform::ReadOnlyPass readOnly;
        for (Renderer* r : renderers_) {
            bool seen = false;
            if (!views.empty() && r->isActiveAndEnabled() && !r->PendingDestroy()) {
                const Bounds b = r->bounds();
                for (const Frustum& f : views)
                    if (f.Intersects(b)) {
                        seen = true;
                        break;
                    }
            }
            r->isVisible_ = seen;
            // The entry where this renderer last found it; looked up again only after entries moved.
            GameObject* go = r->gameObject();
            std::size_t slot = r->visibilitySlot_;
            if (slot >= entries_.size() || entries_[slot].object != go || !entries_[slot].alive) {
                slot = static_cast<std::size_t>(&EntryFor(go) - entries_.data());
                r->visibilitySlot_ = slot;
            }
            Entry& e = entries_[slot];
            e.now = e.now || seen;
        }
    }
    // Callbacks may create renderers (entries_ grows): walk the ones that existed at the start.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!entries_[i].alive || entries_[i].visible == entries_[i].now) continue;
        entries_[i].visible = entries_[i].now;
        GameObject* go = entries_[i].object;
        if (!go->PendingDestroy()) Raise(go, entries_[i].now);
    }
}

void RenderWorld::OnComponentDestroyed(Component* c) {
    if (main_.Get() == c) main_.Reset();
    if (!c->typeInfo().IsA(Renderer::StaticType())) {
        if (c->typeInfo().IsA(Camera::StaticType())) RemoveCamera(static_cast<Camera*>(c));
        if (c->typeInfo().IsA(Light::StaticType())) RemoveLight(static_cast<Light*>(c));
        return;
    }
    auto* r = static_cast<Renderer*>(c);
    int i = r->registryIndex_;
    if (i < 0 || i >= static_cast<int>(renderers_.size()) || renderers_[i] != r) return;
    // Swap-remove: the order stays the same from run to run, which is what replays need.
    renderers_[i] = renderers_.back();
    renderers_[i]->registryIndex_ = i;
    renderers_.pop_back();
    r->registryIndex_ = -1;
}

void RenderWorld::OnObjectDestroyed(GameObject* go) {
    auto it = entryIndex_.find(go);
    if (it == entryIndex_.end()) return;
    entries_[it->second].alive = false;
    entryIndex_.erase(it);
    // Compact now and then; the order of the live entries is kept.
    if (++deadEntries_ > 64 && deadEntries_ * 2 > entries_.size()) {
        std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
        entryIndex_.clear();
        for (std::size_t k = 0; k < entries_.size(); ++k) entryIndex_[entries_[k].object] = k;
        deadEntries_ = 0;
    }
}

void RenderWorld::Reset() {
    for (Renderer* r : renderers_) r->registryIndex_ = -1;
    renderers_.clear();
    cameras_.clear();
    lights_.clear();
    entries_.clear();
    entryIndex_.clear();
    deadEntries_ = 0;
    main_.Reset();
    // Resources may come from another folder after a reset (tests), so forget what was loaded.
    Material::ClearCache();
    MeshLibrary::ClearCache();
}

}  // namespace mower
