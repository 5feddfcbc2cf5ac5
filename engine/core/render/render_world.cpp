// Registry and visibility. A renderer counts as seen when its world box meets the view volume of
// any active, enabled camera; an object's callbacks fire on the frame its state flips, so a
// disabled, deactivated or removed renderer reads as unseen at the next pass.
#include "engine/core/render/render_world.h"

#include <algorithm>
#include <cmath>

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
    r->isMeshRenderer_ = r->typeInfo().IsA(MeshRenderer::StaticType());
    r->hasEntry_ = false;
    r->staticCell_ = -1;
    r->settledPasses_ = 0;
    r->settledRevision_ = 0;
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

std::size_t RenderWorld::SlotOf(Renderer* r) {
    if (!r->hasEntry_) {
        r->visibilitySlot_ = static_cast<std::size_t>(&EntryFor(r->gameObject()) - entries_.data());
        r->hasEntry_ = true;
    }
    return r->visibilitySlot_;
}

void RenderWorld::Touch(std::size_t slot, int change) {
    Entry& e = entries_[slot];
    e.seenRenderers += change;
    if (!e.touched) {
        e.touched = true;
        touched_.push_back(slot);
    }
}

void RenderWorld::Settle(Renderer* r, const Bounds& box) {
    const glm::vec3 c = box.center();
    const float half = kCellSize * kGridSide * 0.5f;
    const float gx = std::floor((c.x + half) / kCellSize), gz = std::floor((c.z + half) / kCellSize);
    if (!(gx >= 0.0f && gz >= 0.0f && gx < float(kGridSide) && gz < float(kGridSide))) return;
    if (cellAt_.empty()) cellAt_.assign(std::size_t(kGridSide) * kGridSide, -1);
    int& at = cellAt_[std::size_t(gz) * kGridSide + std::size_t(gx)];
    if (at < 0) {
        at = static_cast<int>(cells_.size());
        cells_.emplace_back();
    }
    Cell& cell = cells_[std::size_t(at)];
    if (cell.members++ == 0) liveCells_.push_back(at);
    cell.box.Encapsulate(box);
    // Sorted at the next pass; until then it can decide nothing.
    cell.side = Frustum::Side::Across;
    r->staticCell_ = at;
}

void RenderWorld::Unsettle(Renderer* r) {
    if (r->staticCell_ < 0) return;
    Cell& cell = cells_[std::size_t(r->staticCell_)];
    if (--cell.members == 0) {
        cell.box = Bounds{};
        cell.side = Frustum::Side::Outside;
        std::erase(liveCells_, r->staticCell_);
    }
    r->staticCell_ = -1;
    r->settledPasses_ = 0;
}

void RenderWorld::SortCells() {
    for (int i : liveCells_) {
        Cell& cell = cells_[std::size_t(i)];
        // Seen by any view decides it; so does missing every view; else each member is tested.
        Frustum::Side side = Frustum::Side::Outside;
        for (const Frustum& f : views_) {
            const Frustum::Side s = f.Classify(cell.box);
            if (s == Frustum::Side::Inside) {
                side = s;
                break;
            }
            if (s == Frustum::Side::Across) side = s;
        }
        cell.side = side;
    }
}

void RenderWorld::UpdateVisibility() {
    std::vector<Frustum>& views = views_;
    views.clear();
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled() && !c->PendingDestroy())
            views.push_back(Frustum::FromMatrix(c->viewProjection()));
    SortCells();

    {
        // Nothing below moves anything until the callbacks, after this loop.
        const Transform::ReadOnlyPass readOnly;
        auto test = [&views](const Bounds& b) {
            for (const Frustum& f : views)
                if (f.Intersects(b)) return true;
            return false;
        };
        for (Renderer* r : renderers_) {
            bool seen = false;
            if (!views.empty() && r->enabled() && r->gameObject()->activeInHierarchy() &&
                !r->PendingDestroy()) {
                if (r->isMeshRenderer_) {
                    const auto* mr = static_cast<MeshRenderer*>(r);
                    const Bounds& b = mr->CachedBounds();
                    const std::uint32_t revision = mr->cache_.revision;
                    if (revision != r->settledRevision_) {
                        // Its box changed: out of the grid until it holds again.
                        Unsettle(r);
                        r->settledRevision_ = revision;
                        r->settledPasses_ = 0;
                        seen = test(b);
                    } else if (r->staticCell_ >= 0) {
                        switch (cells_[std::size_t(r->staticCell_)].side) {
                            case Frustum::Side::Inside:
                                seen = !b.IsEmpty();
                                break;
                            case Frustum::Side::Outside:
                                break;
                            case Frustum::Side::Across:
                                seen = test(b);
                                break;
                        }
                    } else {
                        seen = test(b);
                        if (++r->settledPasses_ >= kSettlePasses && !b.IsEmpty()) Settle(r, b);
                    }
                } else {
                    seen = test(r->bounds());
                }
            }
            // Entries are made in this loop's order on a renderer's first pass, as callbacks
            // run in entry order; a renderer whose state holds touches nothing else.
            const std::size_t slot = SlotOf(r);
            if (seen == r->isVisible_) continue;
            r->isVisible_ = seen;
            Touch(slot, seen ? 1 : -1);
        }
    }
    // In entry order, for a repeatable run. Callbacks may create renderers (entries_ grows) and
    // change others; what they change is seen at the next pass.
    std::sort(touched_.begin(), touched_.end());
    std::vector<std::size_t>& touched = touched_;
    const std::size_t count = touched.size();
    for (std::size_t k = 0; k < count; ++k) {
        Entry& e = entries_[touched[k]];
        e.touched = false;
        const bool now = e.seenRenderers > 0;
        if (!e.alive || e.visible == now) continue;
        e.visible = now;
        GameObject* go = e.object;
        if (!go->PendingDestroy()) Raise(go, now);
    }
    touched.erase(touched.begin(), touched.begin() + static_cast<std::ptrdiff_t>(count));
}

void RenderWorld::OnComponentDestroyed(Component* c) {
    if (main_.Get() == c) main_.Reset();
    if (!c->typeInfo().IsA(Renderer::StaticType())) {
        if (c->typeInfo().IsA(Camera::StaticType())) RemoveCamera(static_cast<Camera*>(c));
        if (c->typeInfo().IsA(Light::StaticType())) RemoveLight(static_cast<Light*>(c));
        if (c->typeInfo().IsA(MeshFilter::StaticType()))
            for (const auto& other : c->gameObject()->components())
                if (other->typeInfo().IsA(MeshRenderer::StaticType())) {
                    auto* mr = static_cast<MeshRenderer*>(other.get());
                    if (mr->filter_ == c) mr->filter_ = nullptr;
                }
        return;
    }
    auto* r = static_cast<Renderer*>(c);
    int i = r->registryIndex_;
    if (i < 0 || i >= static_cast<int>(renderers_.size()) || renderers_[i] != r) return;
    // A seen renderer that goes leaves its object unseen unless another of its renderers is.
    if (r->isVisible_ && r->hasEntry_) Touch(r->visibilitySlot_, -1);
    r->isVisible_ = false;
    r->hasEntry_ = false;
    Unsettle(r);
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
        touched_.clear();
        for (std::size_t k = 0; k < entries_.size(); ++k) {
            entryIndex_[entries_[k].object] = k;
            if (entries_[k].touched) touched_.push_back(k);
        }
        deadEntries_ = 0;
        for (Renderer* r : renderers_) {
            if (!r->hasEntry_) continue;
            auto found = entryIndex_.find(r->gameObject());
            r->hasEntry_ = found != entryIndex_.end();
            if (r->hasEntry_) r->visibilitySlot_ = found->second;
        }
    }
}

void RenderWorld::Reset() {
    for (Renderer* r : renderers_) {
        r->registryIndex_ = -1;
        r->staticCell_ = -1;
    }
    renderers_.clear();
    cellAt_.clear();
    cells_.clear();
    liveCells_.clear();
    cameras_.clear();
    lights_.clear();
    entries_.clear();
    entryIndex_.clear();
    touched_.clear();
    deadEntries_ = 0;
    main_.Reset();
    // Resources may come from another folder after a reset (tests), so forget what was loaded.
    Material::ClearCache();
    MeshLibrary::ClearCache();
}

}  // namespace mower
