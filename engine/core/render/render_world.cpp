// Registry and visibility. A renderer counts as seen when its world box meets the view volume of
// any active, enabled camera; an object's callbacks fire on the frame its state flips, so a
// disabled, deactivated or removed renderer reads as unseen at the next pass.
#include "engine/core/render/render_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    r->track_ = kIdle;
    r->trackIndex_ = -1;
    r->dirtyIndex_ = -1;
    r->cellPrev_ = r->cellNext_ = nullptr;
    r->lookedAt_ = 0;
    r->registryIndex_ = static_cast<int>(renderers_.size());
    renderers_.push_back(r);
    // The per-pass lists hold each renderer at most once: sized with the registry, they never
    // grow in the middle of a match.
    if (work_.capacity() < renderers_.capacity()) {
        for (auto* list : {&work_, &moving_, &watched_, &changed_, &fresh_})
            list->reserve(renderers_.capacity());
        Transform::moved().reserve(renderers_.capacity());
    }
    fresh_.push_back(r);
    MarkChanged(r);
    Transform& t = r->gameObject()->transform();
    r->nextOnObject_ = t.renderers();
    t.SetRenderers(r);
}

void RenderWorld::MarkChanged(Renderer* r) {
    if (r->registryIndex_ < 0 || r->dirtyIndex_ >= 0) return;
    r->dirtyIndex_ = static_cast<int>(changed_.size());
    changed_.push_back(r);
}

void RenderWorld::MeshChanged(GameObject* go) {
    for (const auto& c : go->components())
        if (c->typeInfo().IsA(MeshRenderer::StaticType())) MarkChanged(static_cast<Renderer*>(c.get()));
}

void RenderWorld::SetTrack(Renderer* r, Track t) {
    if (r->track_ == t) return;
    auto leave = [r](std::vector<Renderer*>& list) {
        Renderer* last = list.back();
        list[std::size_t(r->trackIndex_)] = last;
        last->trackIndex_ = r->trackIndex_;
        list.pop_back();
        r->trackIndex_ = -1;
    };
    if (r->track_ == kMoving) leave(moving_);
    if (r->track_ == kWatched) leave(watched_);
    r->track_ = t;
    std::vector<Renderer*>* join = t == kMoving ? &moving_ : t == kWatched ? &watched_ : nullptr;
    if (join) {
        r->trackIndex_ = static_cast<int>(join->size());
        join->push_back(r);
    }
}

void RenderWorld::DropFromLists(Renderer* r) {
    SetTrack(r, kIdle);
    if (r->dirtyIndex_ >= 0) {
        Renderer* last = changed_.back();
        changed_[std::size_t(r->dirtyIndex_)] = last;
        last->dirtyIndex_ = r->dirtyIndex_;
        changed_.pop_back();
        r->dirtyIndex_ = -1;
    }
    std::erase(fresh_, r);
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
        // At most one entry per cell; liveCells_ already grows with the cells in the same way.
        if (recheck_.capacity() < cells_.capacity()) recheck_.reserve(cells_.capacity());
    }
    Cell& cell = cells_[std::size_t(at)];
    if (cell.members++ == 0) liveCells_.push_back(at);
    cellsRadius_ = std::max(cellsRadius_, glm::length(glm::max(glm::abs(box.min), glm::abs(box.max))));
    r->cellPrev_ = nullptr;
    r->cellNext_ = cell.first;
    if (cell.first) cell.first->cellPrev_ = r;
    cell.first = r;
    cell.box.Encapsulate(box);
    // Sorted at the next pass; until then it can decide nothing.
    cell.side = Frustum::Side::Across;
    cell.across = 0x3f;
    cell.grown = true;
    r->staticCell_ = at;
}

void RenderWorld::Unsettle(Renderer* r) {
    if (r->staticCell_ < 0) return;
    Cell& cell = cells_[std::size_t(r->staticCell_)];
    if (r->cellPrev_)
        r->cellPrev_->cellNext_ = r->cellNext_;
    else
        cell.first = r->cellNext_;
    if (r->cellNext_) r->cellNext_->cellPrev_ = r->cellPrev_;
    r->cellPrev_ = r->cellNext_ = nullptr;
    if (--cell.members == 0) {
        cell.box = Bounds{};
        cell.side = Frustum::Side::Outside;
        cell.grown = false;
        cell.slackEpoch = 0;
        std::erase(liveCells_, r->staticCell_);
    }
    r->staticCell_ = -1;
    r->settledPasses_ = 0;
}

namespace {
// Seen by any view decides it; so does missing every view; else what lies inside is tested.
// With one view, `across` gets the planes an Across box reaches past and `margin` how far an
// Inside or Outside answer holds (0 otherwise).
Frustum::Side SideOf(const std::vector<Frustum>& views, const Bounds& box, std::uint8_t& across,
                     float& margin) {
    across = 0x3f;
    margin = 0.0f;
    if (views.size() == 1) return views[0].Classify(box, &across, &margin);
    Frustum::Side side = Frustum::Side::Outside;
    for (const Frustum& f : views) {
        const Frustum::Side s = f.Classify(box);
        if (s == Frustum::Side::Inside) return s;
        if (s == Frustum::Side::Across) side = s;
    }
    return side;
}
}  // namespace

void RenderWorld::SortCells(bool viewsChanged) {
    recheck_.clear();
    for (int i : liveCells_) {
        Cell& cell = cells_[std::size_t(i)];
        if (!viewsChanged && !cell.grown) continue;  // same box, same views: same side
        // Wholly inside or outside, far from every plane the views' drift could bring near.
        if (!cell.grown && cell.slackEpoch == slackEpoch_ && drift_ - cell.slackAt < double(cell.slack))
            continue;
        float margin;
        const Frustum::Side side = SideOf(views_, cell.box, cell.across, margin);
        cell.slack = margin - slackTolerance_;
        cell.slackAt = drift_;
        cell.slackEpoch = margin > 0.0f ? slackEpoch_ : 0;
        // A member's result is its own box against the views, which the cell's side only
        // short-cuts: it can change only when the views did, and then only where the side
        // changed or the cell lies across an edge.
        if (viewsChanged && (side != cell.side || side == Frustum::Side::Across)) recheck_.push_back(i);
        cell.side = side;
        cell.grown = false;
    }
}

void RenderWorld::Look(Renderer* r) {
    r->lookedAt_ = pass_;
    ++lookedAtCount_;
    const std::vector<Frustum>& views = views_;
    auto test = [&views](const Bounds& b) {
        for (const Frustum& f : views)
            if (f.Intersects(b)) return true;
        return false;
    };
    bool seen = false;
    Track track = kIdle;
    r->lookEligible_ = r->enabled() && r->gameObject()->activeInHierarchy() && !r->PendingDestroy();
    if (!views.empty() && r->lookEligible_) {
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
            if (r->staticCell_ < 0) {
                track = kMoving;
            } else {
                // A mesh of its own may be edited in place; shared ones are counted.
                const Mesh* m = mr->filter_ ? mr->filter_->sharedMesh().get() : nullptr;
                track = m && m->shared() ? kSettled : kWatched;
            }
        } else {
            seen = test(r->bounds());
            track = kMoving;
        }
    }
    SetTrack(r, track);
    // Entries are made on a renderer's first pass, in registry order (see UpdateVisibility), as
    // callbacks run in entry order; a renderer whose state holds touches nothing else.
    const std::size_t slot = SlotOf(r);
    if (seen == r->isVisible_) return;
    r->isVisible_ = seen;
    Touch(slot, seen ? 1 : -1);
}

void RenderWorld::TakeMoves() {
    std::vector<Transform*>& moved = Transform::moved();
    for (Transform* t : moved) {
        t->MoveHandled();
        for (Renderer* r = t->renderers(); r; r = r->nextOnObject_) MarkChanged(r);
    }
    moved.clear();
}

void RenderWorld::TakeDestroyed() {
    World& world = World::Get();
    for (Component* c : world.MarkedComponents())
        if (c->typeInfo().IsA(Renderer::StaticType())) MarkChanged(static_cast<Renderer*>(c));
    const std::vector<GameObject*>& marked = world.MarkedObjects();
    if (marked.empty()) return;
    std::vector<GameObject*>& stack = walk_;
    if (stack.capacity() < 256) stack.reserve(256);  // a destroyed tree rarely walks past it
    stack.assign(marked.begin(), marked.end());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        for (const auto& c : g->components())
            if (c->typeInfo().IsA(Renderer::StaticType())) MarkChanged(static_cast<Renderer*>(c.get()));
        for (GameObject* ch : g->children()) stack.push_back(ch);
    }
}

void RenderWorld::UpdateVisibility() {
    std::vector<Frustum>& views = views_;
    views.clear();
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled() && !c->PendingDestroy())
            views.push_back(Frustum::FromMatrix(c->viewProjection()));
    const bool viewsChanged =
        views.size() != lastViews_.size() ||
        (!views.empty() && std::memcmp(views.data(), lastViews_.data(), views.size() * sizeof(Frustum)) != 0);
    if (views.size() == 1) {
        // Room for the rounding of the plane tests themselves, far above it (the grid can only
        // grow during the pass, by little).
        float farthest = 0.0f;
        for (const glm::vec4& p : views[0].planes) farthest = std::max(farthest, std::abs(p.w));
        slackTolerance_ = 1e-3f * (1.0f + 2.0f * cellsRadius_ + farthest);
    }
    if (viewsChanged && views.size() == 1 && lastViews_.size() == 1) {
        // A plane's value at a point p changes by dot(dn, p) + dw: at most |dn| |p| + |dw|.
        float worst = 0.0f;
        for (std::size_t i = 0; i < 6; ++i) {
            const glm::vec4 d = views[0].planes[i] - lastViews_[0].planes[i];
            worst = std::max(worst, glm::length(glm::vec3(d)) * cellsRadius_ + std::abs(d.w));
        }
        drift_ += double(worst);
    } else if (viewsChanged) {
        ++slackEpoch_;
    }
    lastViews_.assign(views.begin(), views.end());
    // What the lists cannot follow: a new name in a filter (code or data), an edit of a shared
    // mesh, the views coming or going (every renderer's answer changes at once).
    bool full = full_ || views.empty() != lastViewsEmpty_ || MeshName::writes != seenNameWrites_ ||
                detail::reflectedStringWrites != seenStringWrites_ || Mesh::sharedEdits() != seenSharedEdits_;
    full_ = false;
    if (full) ++slackEpoch_;
    lastViewsEmpty_ = views.empty();
    seenNameWrites_ = MeshName::writes;
    seenStringWrites_ = detail::reflectedStringWrites;
    seenSharedEdits_ = Mesh::sharedEdits();
    if (++pass_ == 0) {
        // Wrapped: no renderer may look as if it was seen in this pass already.
        for (Renderer* r : renderers_) r->lookedAt_ = 0;
        pass_ = 1;
    }
    SortCells(viewsChanged || full);

    {
        // Nothing below moves anything until the callbacks, after this loop.
        const Transform::ReadOnlyPass readOnly;
        TakeMoves();
        TakeDestroyed();
        // New renderers get their objects' entries in registry order, as a walk over the
        // registry would make them.
        if (!fresh_.empty()) {
            std::sort(fresh_.begin(), fresh_.end(), [](const Renderer* a, const Renderer* b) {
                return a->registryIndex_ < b->registryIndex_;
            });
            for (Renderer* r : fresh_) SlotOf(r);
            fresh_.clear();
        }
        if (full) {
            ++fullPasses_;
            for (Renderer* r : renderers_) Look(r);
        } else {
            for (Renderer* r : watched_) {
                const auto* mr = static_cast<MeshRenderer*>(r);
                const Mesh* m = mr->filter_ ? mr->filter_->sharedMesh().get() : nullptr;
                if (!m || m->id() != mr->cache_.meshId || m->version() != mr->cache_.meshVersion)
                    MarkChanged(r);
            }
            // Looking at a renderer never adds to changed_, but may move it between the other
            // lists: those are copied first.
            for (Renderer* r : changed_)
                if (r->lookedAt_ != pass_) Look(r);
            std::vector<Renderer*>& work = work_;
            work.assign(moving_.begin(), moving_.end());
            for (Renderer* r : work)
                if (r->lookedAt_ != pass_) Look(r);
            // The members of cells whose answer may have changed: nothing about them changed
            // (else they were looked at above), so their kept box and state stand.
            for (int i : recheck_) {
                const Cell& cell = cells_[std::size_t(i)];
                for (Renderer* m = cell.first; m; m = m->cellNext_) {
                    if (m->lookedAt_ == pass_) continue;
                    ++lookedAtCount_;
                    bool seen = false;
                    if (m->lookEligible_) {
                        const Bounds& b = static_cast<const MeshRenderer*>(m)->cache_.box;
                        if (cell.side == Frustum::Side::Inside) {
                            seen = !b.IsEmpty();
                        } else if (cell.side == Frustum::Side::Across) {
                            if (views.size() == 1) {
                                seen = views[0].IntersectsPlanes(b, cell.across);
                            } else {
                                for (const Frustum& f : views)
                                    if (f.Intersects(b)) {
                                        seen = true;
                                        break;
                                    }
                            }
                        }
                    }
                    if (seen == m->isVisible_) continue;
                    m->isVisible_ = seen;
                    Touch(m->visibilitySlot_, seen ? 1 : -1);
                }
            }
        }
        for (Renderer* r : changed_) r->dirtyIndex_ = -1;
        changed_.clear();
    }
    if (check_) CheckAgainstFull();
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
                    MarkChanged(mr);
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
    DropFromLists(r);
    Transform& t = r->gameObject()->transform();
    if (t.renderers() == r) {
        t.SetRenderers(r->nextOnObject_);
    } else {
        for (Renderer* o = t.renderers(); o; o = o->nextOnObject_)
            if (o->nextOnObject_ == r) {
                o->nextOnObject_ = r->nextOnObject_;
                break;
            }
    }
    r->nextOnObject_ = nullptr;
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
        full_ = true;  // a renderer that lost its entry gets a new one in registry order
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
        r->cellPrev_ = r->cellNext_ = nullptr;
        r->track_ = kIdle;
        r->trackIndex_ = -1;
        r->dirtyIndex_ = -1;
        r->gameObject()->transform().SetRenderers(nullptr);
        r->nextOnObject_ = nullptr;
    }
    renderers_.clear();
    moving_.clear();
    watched_.clear();
    changed_.clear();
    fresh_.clear();
    recheck_.clear();
    lastViews_.clear();
    full_ = true;
    lastViewsEmpty_ = true;
    cellAt_.clear();
    ++slackEpoch_;
    cellsRadius_ = 0.0f;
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

void RenderWorld::CheckAgainstFull() {
    // From scratch: each renderer's box now, against this pass's views, with no cache or cell.
    for (Renderer* r : renderers_) {
        bool seen = false;
        if (!views_.empty() && r->enabled() && r->gameObject()->activeInHierarchy() && !r->PendingDestroy()) {
            Bounds b;
            if (r->isMeshRenderer_) {
                const MeshFilter* filter = r->GetComponent<MeshFilter>();
                const Mesh* mesh = filter ? filter->sharedMesh().get() : nullptr;
                if (mesh) b = mesh->bounds().Transformed(r->gameObject()->transform().localToWorld());
            } else {
                b = r->bounds();
            }
            for (const Frustum& f : views_) seen = seen || f.Intersects(b);
        }
        if (seen != r->isVisible_) ++checkMismatches_;
    }
}

}  // namespace mower
