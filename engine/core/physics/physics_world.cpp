// The physics step and queries. Order within a step: debris motion, proxy refresh (poses,
// shapes, grid), pair search, push-out (a few passes so a body wedged between two solids
// settles), then contacts and their events. Nothing here calls game code before the events,
// so the grid is never changed under a running query.
#include "engine/core/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/physics/body_motion.h"
#include "engine/core/world.h"
#include "platform/log.h"
#include "platform/transform.h"

namespace mower::physics {

namespace {

constexpr std::uint32_t kNoProxy = 0xffffffffu;
constexpr int kPushPasses = 4;

// World pose straight from the local values up the chain: the same composition as
// Transform::localToWorld without building matrices (this runs for every shape every step).
Pose WorldPose(const GameObject* go) {
    const Transform& t = go->transform();
    Pose p{t.localPosition(), t.localRotation(), t.localScale()};
    for (const GameObject* up = go->parent(); up; up = up->parent()) {
        const Transform& u = up->transform();
        p.position = u.localPosition() + u.localRotation() * (u.localScale() * p.position);
        p.rotation = u.localRotation() * p.rotation;
        p.scale = u.localScale() * p.scale;
    }
    return p;
}

bool Finite(const Shape& s) {
    return std::isfinite(s.center.x) && std::isfinite(s.center.y) && std::isfinite(s.axis.x) &&
           std::isfinite(s.axis.y) && std::isfinite(s.half.x) && std::isfinite(s.half.y) &&
           std::isfinite(s.radius);
}

}  // namespace

PhysicsWorld& PhysicsWorld::Get() {
    static PhysicsWorld instance;
    static const bool registered = [] {
        World::Get().AddSystem(&instance);
        return true;
    }();
    (void)registered;
    return instance;
}

// Registered before main, so no system list is ever grown while the World walks it.
[[maybe_unused]] static PhysicsWorld& gEarlyPhysics = PhysicsWorld::Get();

void PhysicsWorld::Reset() {
    for (Proxy& p : proxies_)
        if (p.collider) p.collider->proxy_ = kNoProxy;
    for (Rigidbody* rb : bodies_) rb->registered_ = false;
    proxies_.clear();
    freeProxies_.clear();
    moving_.clear();
    bodies_.clear();
    candidates_.clear();
    fresh_.clear();
    merged_.clear();
    changed_.clear();
    changedBodies_.clear();
    changedStatics_.clear();
    bodyChanged_ = false;
    contactsChanged_ = false;
    contactsDirty_ = false;
    trackerEdits_ = tracker_.edits();
    moved_.clear();
    contactsNow_.clear();
    grid_.Clear();
    grid_.SetCellSize(4.0f);
    tracker_.Clear();
    gravity_ = {0.0f, -9.81f, 0.0f};
    ++bodyEpoch_;
    live_ = 0;
    bruteForce_ = false;
    crossCheck_ = false;
    check_ = {};
    stats_ = {};
}

void PhysicsWorld::SetCellSize(float size) {
    if (!std::isfinite(size) || size <= 0.0f) {
        Log::Error("Physics cell size must be a positive number, got " + std::to_string(size) + "; kept " +
                   std::to_string(grid_.cellSize()));
        return;
    }
    grid_.SetCellSize(size);
}

// ---------------------------------------------------------------------------------------------
// Colliders and bodies

void PhysicsWorld::ResolveBody(Proxy& p) {
    p.body = nullptr;
    p.bodyObject = nullptr;
    p.bodyEpoch = bodyEpoch_;
    for (GameObject* go = p.collider->gameObject(); go; go = go->parent()) {
        Rigidbody* rb = go->GetComponent<Rigidbody>();
        if (rb && rb->isActiveAndEnabled()) {
            p.body = rb;
            p.bodyObject = go;
            return;
        }
    }
}

bool PhysicsWorld::Rebuild(std::uint32_t id, const Pose& pose) {
    Proxy& p = proxies_[id];
    p.pose = pose;
    const Shape before = p.shape;
    p.collider->BuildShape(pose, p.shape);
    ++p.shapeRevision;
    if (p.shapeRevision == 1 || !SameForm(before, p.shape)) ++p.formRevision;
    p.collider->dirty_ = false;
    if (!Finite(p.shape)) {
        p.collider->ReportBadData("its world position or size is not a finite number; left out");
        if (p.placed) grid_.Remove(id);
        p.placed = false;
        return false;
    }
    p.box = BoundsOf(p.shape);
    grid_.Place(id, p.box);
    p.placed = true;
    ++stats_.refiled;
    return true;
}

void PhysicsWorld::AddCollider(Collider* c) {
    if (c->proxy_ != kNoProxy) return;
    std::uint32_t id;
    if (!freeProxies_.empty()) {
        id = freeProxies_.back();
        freeProxies_.pop_back();
    } else {
        id = static_cast<std::uint32_t>(proxies_.size());
        proxies_.emplace_back();
    }
    c->proxy_ = id;
    MarkChanged(id);
    Proxy& p = proxies_[id];
    p = Proxy{};
    p.collider = c;
    p.serial = c->serial_;
    p.trigger = c->isTrigger_;
    ResolveBody(p);
    // Filed at once so that queries see it before the next step.
    p.poseStamp = c->gameObject()->transform().worldStamp();
    Rebuild(id, WorldPose(c->gameObject()));
    ++live_;
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    if (c->proxy_ == kNoProxy || c->proxy_ >= proxies_.size()) return;
    std::uint32_t id = c->proxy_;
    if (proxies_[id].placed) grid_.Remove(id);
    proxies_[id] = Proxy{};
    MarkChanged(id);
    freeProxies_.push_back(id);
    c->proxy_ = kNoProxy;
    --live_;
}

void PhysicsWorld::ForgetCollider(Collider* c) {
    RemoveCollider(c);
    tracker_.Forget(c);
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
    if (rb->registered_) return;
    rb->registered_ = true;
    bodies_.push_back(rb);
    ++bodyEpoch_;
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    if (!rb->registered_) return;
    rb->registered_ = false;
    std::erase(bodies_, rb);
    // Proxies pointing at it re-resolve at the next step; until then nobody follows the pointer.
    for (Proxy& p : proxies_) {
        if (p.body != rb) continue;
        p.body = nullptr;
        p.bodyObject = nullptr;
    }
    ++bodyEpoch_;
}

Rigidbody* PhysicsWorld::BodyOf(const Collider* c) const {
    return c->proxy_ < proxies_.size() ? proxies_[c->proxy_].body : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::FixedStep(float dt) {
    stats_ = {};
    if (live_ == 0 && bodies_.empty() && tracker_.contacts().empty()) return;
    for (Rigidbody* rb : bodies_) BodyMotion::Step(*rb, dt, gravity_);
    RefreshProxies();
    FindCandidates();
    PushOut();
    CollectContacts();
    if (contactsChanged_) tracker_.Update(contactsNow_);
}

void PhysicsWorld::RefreshProxies() {
    moving_.clear();
    changedBodies_.clear();
    changedStatics_.clear();
    bodyChanged_ = false;
    if (changed_.size() < proxies_.size()) changed_.resize(proxies_.size(), 0);
    // Reads only: every shape's transform chain is checked once (the push-out moves bodies later).
    const Transform::ReadOnlyPass readOnly;
    for (std::uint32_t id = 0; id < proxies_.size(); ++id) {
        Proxy& p = proxies_[id];
        Collider* c = p.collider;
        if (!c) continue;
        // Destroyed this frame: out of the step now, freed at the end of the frame.
        if (c->PendingDestroy()) {
            if (p.placed) grid_.Remove(id), MarkChanged(id);
            p.placed = false;
            p.searched = false;
            continue;
        }
        // The pose is read again only when something on the transform chain changed.
        const std::uint64_t stamp = c->gameObject()->transform().worldStamp();
        bool moved = false;
        const bool restamped = stamp != p.poseStamp;
        if (restamped) {
            p.poseStamp = stamp;
            const Pose pose = WorldPose(c->gameObject());
            moved = !(pose == p.pose);
            if (moved) p.pose = pose;
        }
        // Which body a shape moves with changes only when a body comes or goes (the epoch) or the
        // shape's chain of parents changed (its stamp).
        if (restamped || p.bodyEpoch != bodyEpoch_) ResolveBody(p);
        if (p.body && p.body->PendingDestroy()) p.body = nullptr, p.bodyObject = nullptr;
        if (moved || c->dirty_) {
            if (!Rebuild(id, p.pose)) {
                MarkChanged(id);
                p.searched = false;
                continue;
            }
        }
        if (!p.placed) continue;
        p.trigger = c->isTrigger_;
        if (p.body) moving_.push_back(id);
        if (changed_[id] == kNew || !p.searched || p.body != p.searchedBody ||
            p.trigger != p.searchedTrigger || Dynamic(p) != p.searchedDynamic) {
            changed_[id] = kNew;
            bodyChanged_ = bodyChanged_ || p.body != p.searchedBody;
        } else if (p.shapeRevision != p.searchedRevision) {
            changed_[id] = kMoved;
        }
        if (changed_[id] != kSame) (p.body ? changedBodies_ : changedStatics_).push_back(id);
    }
    stats_.proxies = live_;
    stats_.moving = moving_.size();
}

bool PhysicsWorld::Dynamic(const Proxy& p) {
    return p.body && !p.body->isKinematic();
}

bool PhysicsWorld::Classify(const Proxy& a, const Proxy& b, bool& event, bool& push) {
    if (!a.body && !b.body) return false;
    if (a.body == b.body) return false;
    event = a.trigger || b.trigger;
    // Walls (static solids) hold back every moving body, whatever its own shape is: a mower
    // senses the field through a trigger and must still stop at the hedge.
    const bool wallA = !a.body && !a.trigger, wallB = !b.body && !b.trigger;
    push = (!event && (Dynamic(a) || Dynamic(b))) || (wallA && Dynamic(b)) || (wallB && Dynamic(a));
    return event || push;
}

void PhysicsWorld::Consider(std::uint32_t i, std::uint32_t j) {
    ++stats_.pairsTested;
    const Proxy& a = proxies_[i];
    const Proxy& b = proxies_[j];
    if (!a.box.Overlaps(b.box)) return;
    bool event, push;
    if (!Classify(a, b, event, push)) return;
    if (a.serial < b.serial)
        candidates_.push_back({PairKey(a.serial, b.serial), i, j, event, push});
    else
        candidates_.push_back({PairKey(b.serial, a.serial), j, i, event, push});
}

void PhysicsWorld::FindCandidates() {
    if (!bruteForce_) {
        FindChangedCandidates();
        if (crossCheck_) CheckCandidates();
        NoteSearched();
        return;
    }
    // The last step's answers carry over, as the grid's kept pairs keep theirs. The contacts are
    // compared with the tracker's as a whole.
    contactsDirty_ = true;
    merged_.swap(candidates_);
    candidates_.clear();
    ConsiderAllPairs();
    std::sort(candidates_.begin(), candidates_.end(),
              [](const Candidate& x, const Candidate& y) { return x.key < y.key; });
    std::size_t old = 0;
    for (Candidate& c : candidates_) {
        while (old < merged_.size() && merged_[old].key < c.key) ++old;
        if (old == merged_.size()) break;
        const Candidate& was = merged_[old];
        if (was.key != c.key || was.a != c.a || was.b != c.b) continue;
        c.overlap = was.overlap;
        c.revisionA = was.revisionA;
        c.revisionB = was.revisionB;
    }
    stats_.candidates = candidates_.size();
    NoteSearched();
}

void PhysicsWorld::ConsiderAllPairs() {
    std::vector<std::uint32_t>& all = allScratch_;
    all.clear();
    for (std::uint32_t id = 0; id < proxies_.size(); ++id)
        if (proxies_[id].collider && proxies_[id].placed) all.push_back(id);
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) Consider(all[i], all[j]);
}

void PhysicsWorld::CheckCandidates() {
    const Stats kept = stats_;
    candidates_.swap(checkScratch_);
    candidates_.clear();
    ConsiderAllPairs();
    std::sort(candidates_.begin(), candidates_.end(),
              [](const Candidate& x, const Candidate& y) { return x.key < y.key; });
    candidates_.swap(checkScratch_);
    stats_ = kept;
    ++check_.steps;
    check_.pairs += checkScratch_.size();
    const auto same = [](const Candidate& x, const Candidate& y) {
        return x.key == y.key && x.a == y.a && x.b == y.b && x.event == y.event && x.push == y.push;
    };
    if (!std::equal(candidates_.begin(), candidates_.end(), checkScratch_.begin(), checkScratch_.end(), same))
        ++check_.pairMismatches;
}

void PhysicsWorld::NoteSearched() {
    // The others are as last seen (or unfiled: a proxy is filed again only by a rebuild, which
    // moves its revision on).
    auto note = [&](std::uint32_t id) {
        Proxy& p = proxies_[id];
        p.searchedRevision = p.shapeRevision;
        p.searchedBody = p.body;
        p.searchedTrigger = p.trigger;
        p.searchedDynamic = Dynamic(p);
        p.searchedBox = p.box;
        p.searched = true;
    };
    for (std::uint32_t id : changedBodies_) note(id);
    for (std::uint32_t id : changedStatics_) note(id);
    std::fill(changed_.begin(), changed_.end(), kSame);
}

// A pair's candidacy depends only on the two proxies' boxes, bodies, trigger flags and whether
// their bodies are dynamic. While neither proxy changed, last step's answer stands. When only
// boxes moved (kMoved), a kept pair stays while the boxes still overlap (the rest of the rule
// gives what it gave), and the grid is asked only for pairs whose boxes did not overlap at the
// last search. A proxy that changed otherwise (kNew) has all its pairs searched afresh: a changed
// body against everything near it, a changed static shape against the unchanged bodies near it
// (changed bodies find it themselves).
namespace {

// Rectangles covering the part of `now` outside `was` (up to four), or `now` itself when they do
// not meet; edges are shared, so nothing on a border is missed.
int OutsideOf(const Aabb& now, const Aabb& was, Aabb out[4]) {
    if (!now.Overlaps(was)) {
        out[0] = now;
        return 1;
    }
    int n = 0;
    if (now.min.x < was.min.x) out[n++] = {now.min, {std::min(was.min.x, now.max.x), now.max.y}};
    if (now.max.x > was.max.x) out[n++] = {{std::max(was.max.x, now.min.x), now.min.y}, now.max};
    const float x0 = std::max(now.min.x, was.min.x), x1 = std::min(now.max.x, was.max.x);
    if (now.min.y < was.min.y) out[n++] = {{x0, now.min.y}, {x1, std::min(was.min.y, now.max.y)}};
    if (now.max.y > was.max.y) out[n++] = {{x0, std::max(was.max.y, now.min.y)}, {x1, now.max.y}};
    return n;
}

}  // namespace

void PhysicsWorld::FindChangedCandidates() {
    fresh_.clear();
    contactsDirty_ = false;
    // Consider files into candidates_; the fresh pairs go to their own list.
    candidates_.swap(fresh_);
    const std::size_t changed = changedBodies_.size() + changedStatics_.size();
    if (changed <= kFewChanged) {
        // Against unchanged neighbours: a moved proxy needs only those its box reaches now and
        // did not at the last search (the others' pairs are kept), so the grid is asked only for
        // the part of its box that is new; a new proxy needs all of them.
        auto againstUnchanged = [&](std::uint32_t m, bool staticSide) {
            const Proxy& self = proxies_[m];
            const Aabb& box = self.box;
            Aabb areas[4];
            const int count = changed_[m] == kMoved ? OutsideOf(box, self.searchedBox, areas) : 1;
            if (changed_[m] != kMoved) areas[0] = box;
            grid_.Query(areas, count, [&](std::uint32_t o) {
                if (changed_[o] != kSame) return;
                if (!grid_.BoxOf(o).Overlaps(box)) {
                    ++stats_.pairsTested;
                    return;
                }
                const Proxy& other = proxies_[o];
                if (!other.collider || !other.placed || (staticSide && !other.body)) return;
                // Overlapping at the last search too: the pair was a candidate then exactly when
                // it is one now, and is kept below.
                if (changed_[m] == kMoved && self.searchedBox.Overlaps(other.box)) return;
                Consider(m, o);
            });
        };
        for (std::uint32_t m : changedBodies_) againstUnchanged(m, false);
        for (std::uint32_t s : changedStatics_) againstUnchanged(s, true);
        // Changed against changed, directly: they are few.
        changedAll_.assign(changedBodies_.begin(), changedBodies_.end());
        changedAll_.insert(changedAll_.end(), changedStatics_.begin(), changedStatics_.end());
        for (std::size_t i = 0; i < changedAll_.size(); ++i) {
            const std::uint32_t m = changedAll_[i];
            const Proxy& self = proxies_[m];
            for (std::size_t j = i + 1; j < changedAll_.size(); ++j) {
                const std::uint32_t o = changedAll_[j];
                const Proxy& other = proxies_[o];
                if (!self.body && !other.body) continue;
                if (!self.box.Overlaps(other.box)) continue;
                if (changed_[m] == kMoved && changed_[o] == kMoved &&
                    self.searchedBox.Overlaps(other.searchedBox))
                    continue;
                Consider(m, o);
            }
        }
    } else {
        // Many changed (a scene coming in): each changed proxy asks the grid for all it meets.
        auto near = [&](std::uint32_t m, bool staticSide) {
            const Proxy& self = proxies_[m];
            const Aabb& box = self.box;
            const bool moved = changed_[m] == kMoved;
            grid_.Query(box, [&](std::uint32_t o) {
                if (o == m) return;
                // The grid holds each placed proxy's current box: most neighbours part here.
                if (!grid_.BoxOf(o).Overlaps(box)) {
                    ++stats_.pairsTested;
                    return;
                }
                const Proxy& other = proxies_[o];
                if (!other.collider || !other.placed) return;
                const std::uint8_t state = changed_[o];
                if (staticSide) {
                    if (!other.body || state != kSame) return;
                } else if (other.body && state != kSame && other.serial < self.serial) {
                    return;  // two changed bodies meet from both sides; the lower serial's search keeps it
                }
                // Both only moved (or one did): overlapping at the last search too, the pair was
                // a candidate then exactly when it is one now, and is kept below.
                if (moved && state != kNew && self.searchedBox.Overlaps(other.searchedBox)) return;
                Consider(m, o);
            });
        };
        for (std::uint32_t m : changedBodies_) near(m, false);
        for (std::uint32_t s : changedStatics_) near(s, true);
    }
    candidates_.swap(fresh_);
    std::sort(fresh_.begin(), fresh_.end(),
              [](const Candidate& x, const Candidate& y) { return x.key < y.key; });
    // The kept pairs merged with the fresh ones, all in key order. Most steps bring no fresh
    // pair: the list is then only thinned where it stands.
    auto dropped = [&](const Candidate& c) {
        const std::uint8_t sa = changed_[c.a], sb = changed_[c.b];
        if ((sa | sb) == kSame) return false;
        if (sa != kNew && sb != kNew && proxies_[c.a].box.Overlaps(proxies_[c.b].box)) return false;
        contactsDirty_ = contactsDirty_ || (c.event && c.overlap);  // a contact went away
        return true;
    };
    if (fresh_.empty()) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < candidates_.size(); ++i) {
            if (dropped(candidates_[i])) continue;
            if (kept != i) candidates_[kept] = candidates_[i];
            ++kept;
        }
        candidates_.resize(kept);
    } else {
        merged_.resize(candidates_.size() + fresh_.size());
        Candidate* out = merged_.data();
        std::size_t f = 0;
        for (const Candidate& c : candidates_) {
            if (dropped(c)) continue;
            while (f < fresh_.size() && fresh_[f].key < c.key) *out++ = fresh_[f++];
            *out++ = c;
        }
        while (f < fresh_.size()) *out++ = fresh_[f++];
        merged_.resize(static_cast<std::size_t>(out - merged_.data()));
        candidates_.swap(merged_);
    }
    stats_.candidates = candidates_.size();
}

void PhysicsWorld::MoveBody(Rigidbody* rb, glm::vec2 delta, glm::vec2 normal) {
    auto it = std::find_if(moved_.begin(), moved_.end(), [rb](const Moved& m) { return m.body == rb; });
    if (it == moved_.end())
        moved_.push_back({rb, delta});
    else
        it->delta += delta;
    for (std::uint32_t id : moving_) {
        Proxy& p = proxies_[id];
        if (p.body != rb) continue;
        Translate(p.shape, delta);
        ++p.shapeRevision;
        p.box.min += delta;
        p.box.max += delta;
    }
    // No speed into the solid any more (debris sliding along a wall keeps the rest).
    glm::vec3& v = rb->velocity_;
    float into = v.x * normal.x + v.z * normal.y;
    if (into < 0.0f) {
        v.x -= into * normal.x;
        v.z -= into * normal.y;
    }
}

void PhysicsWorld::PushOut() {
    moved_.clear();
    bool anyPush =
        std::any_of(candidates_.begin(), candidates_.end(), [](const Candidate& c) { return c.push; });
    if (!anyPush) return;
    for (int pass = 0; pass < kPushPasses; ++pass) {
        bool pushed = false;
        for (const Candidate& c : candidates_) {
            if (!c.push) continue;
            Proxy& a = proxies_[c.a];
            Proxy& b = proxies_[c.b];
            Separation s;
            if (!Overlap(a.shape, b.shape, &s)) continue;
            float wa = Dynamic(a) ? 1.0f / std::max(a.body->mass, 1e-4f) : 0.0f;
            float wb = Dynamic(b) ? 1.0f / std::max(b.body->mass, 1e-4f) : 0.0f;
            float total = wa + wb;
            if (total <= 0.0f) continue;
            glm::vec2 move = s.normal * s.depth;
            if (wa > 0.0f) MoveBody(a.body, move * (wa / total), s.normal);
            if (wb > 0.0f) MoveBody(b.body, -move * (wb / total), -s.normal);
            pushed = true;
        }
        if (!pushed) break;
    }
    for (const Moved& m : moved_) {
        Transform& t = m.body->transform();
        t.SetPosition(t.position() + glm::vec3(m.delta.x, 0.0f, m.delta.y));
    }
    for (std::uint32_t id : moving_) {
        Proxy& p = proxies_[id];
        for (const Moved& m : moved_) {
            if (p.body != m.body) continue;
            // The stamp goes with the pose: it must describe the state the pose was read in.
            p.pose = WorldPose(p.collider->gameObject());
            p.poseStamp = p.collider->gameObject()->transform().worldStamp();
            grid_.Place(id, p.box);
        }
    }
}

void PhysicsWorld::CollectContacts() {
    // Most pairs are of shapes that did not change since their answer was found (bodies at
    // rest, walls): the pair keeps it. The set of contacts changes only where a pair that was one
    // went away (noted by the search), a new pair is one, or an answer turned; or where the
    // tracker's set is no longer the one it was given.
    bool changed = contactsDirty_ || bodyChanged_ || tracker_.edits() != trackerEdits_;
    std::size_t count = 0;
    for (Candidate& c : candidates_) {
        if (!c.event) continue;
        const Proxy& a = proxies_[c.a];
        const Proxy& b = proxies_[c.b];
        if (c.revisionA != a.shapeRevision || c.revisionB != b.shapeRevision) {
            // Shapes that only moved, by less than the slack of the last answer, keep it: a big
            // shape sliding over the field (the camera's capsule) keeps most of its answers.
            const glm::vec2 offset = b.shape.center - a.shape.center;
            const glm::vec2 drift = offset - c.offset;
            if (!(c.slack > 0.0f && c.formA == a.formRevision && c.formB == b.formRevision &&
                  glm::dot(drift, drift) < c.slack * c.slack)) {
                const bool known = c.revisionA != 0, was = c.overlap;
                c.overlap = Overlap(a.shape, b.shape);
                if (known ? c.overlap != was : c.overlap) changed = true;
                c.slack = OverlapSlack(a.shape, b.shape, c.overlap);
                c.offset = offset;
                c.formA = a.formRevision;
                c.formB = b.formRevision;
            }
            c.revisionA = a.shapeRevision;
            c.revisionB = b.shapeRevision;
        }
        if (crossCheck_) {
            // The separation path never takes the quick answers.
            Separation unused;
            ++check_.answers;
            if (c.overlap != Overlap(a.shape, b.shape, &unused)) ++check_.answerMismatches;
        }
        count += c.overlap;
    }
    stats_.contacts = count;
    contactsChanged_ = changed;
    trackerEdits_ = tracker_.edits();
    if (crossCheck_ && !changed) {
        // Nothing to tell: the tracker must hold exactly these contacts.
        const std::vector<ContactPair>& held = tracker_.contacts();
        std::size_t n = 0;
        bool same = true;
        for (const Candidate& c : candidates_) {
            if (!c.event || !c.overlap) continue;
            same = same && n < held.size() && held[n].key == c.key;
            ++n;
        }
        if (!same || n != held.size()) ++check_.contactMismatches;
    }
    if (!changed) return;
    std::vector<ContactPair>& current = contactsNow_;
    current.resize(count);
    std::size_t n = 0;
    for (const Candidate& c : candidates_) {
        if (!c.event || !c.overlap) continue;
        const Proxy& a = proxies_[c.a];
        const Proxy& b = proxies_[c.b];
        ContactPair& pair = current[n++];
        pair.key = c.key;
        pair.a = a.collider;
        pair.b = b.collider;
        pair.bodyA = a.bodyObject;
        pair.bodyB = b.bodyObject;
    }
}

// ---------------------------------------------------------------------------------------------
// Queries

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                           float maxDistance, const RaycastFilter& filter) {
    hit = RaycastHit{};
    glm::vec2 o = Plane(origin), d = Plane(direction);
    float len = glm::length(d);
    if (!(len > 1e-6f) || !std::isfinite(len) || !std::isfinite(o.x) || !std::isfinite(o.y) ||
        std::isnan(maxDistance) || maxDistance < 0.0f)
        return false;
    d /= len;
    struct Hit {
        float t;
        std::uint32_t serial;
        std::uint32_t id;
        glm::vec2 normal;
    };
    std::vector<Hit> hits;
    float best = maxDistance;
    // With a game filter the whole ray is gathered first: the filter is game code and must not
    // run while the grid is being walked.
    const bool gatherAll = static_cast<bool>(filter.accept);
    grid_.Walk(o, d, maxDistance, [&](std::uint32_t id, float tCell) {
        if (!gatherAll && tCell > best) return false;
        const Proxy& p = proxies_[id];
        if (!p.collider || !p.placed || p.collider->PendingDestroy()) return true;
        if (!filter.hitTriggers && p.collider->isTrigger()) return true;
        float t;
        glm::vec2 n;
        if (!RayHit(p.shape, o, d, gatherAll ? maxDistance : best, t, n)) return true;
        hits.push_back({t, p.serial, id, n});
        if (!gatherAll) best = std::min(best, t);
        return true;
    });
    std::sort(hits.begin(), hits.end(),
              [](const Hit& x, const Hit& y) { return x.t != y.t ? x.t < y.t : x.serial < y.serial; });
    for (const Hit& h : hits) {
        Collider* c = proxies_[h.id].collider;
        if (!c || c->serial_ != h.serial) continue;  // the filter of an earlier hit removed it
        if (filter.accept && !filter.accept(*c)) continue;
        hit.collider = c;
        hit.distance = h.t;
        glm::vec2 p = o + d * h.t;
        hit.point = {p.x, 0.0f, p.y};
        hit.normal = {h.normal.x, 0.0f, h.normal.y};
        return true;
    }
    return false;
}

}  // namespace mower::physics
