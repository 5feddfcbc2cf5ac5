// The physics system: every enabled collider as a proxy (world shape, bounds, body), the
// broadphase grid, the fixed step (debris motion, shape refresh, pair search, push-out, contact
// events) and ray casts. One per process, registered with the World before main runs; World
// Reset clears it and it stays registered.
//
// Per step, static proxies cost one check of their transform's world stamp each (the pose is read
// again only when the stamp moved) and are re-filed only when they moved. The pair list is kept
// between steps: pairs are searched again only around proxies that changed, and never between
// two static shapes. A brute-force mode tests every pair instead: the baseline of the benchmark
// and the reference the tests compare the grid with (also every step, with the cross-check).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/physics/broadphase_grid.h"
#include "engine/core/physics/contact_tracker.h"
#include "engine/core/physics/geometry.h"
#include "engine/core/system.h"
#include "platform/physics.h"

namespace mower::physics {

class PhysicsWorld final : public ISystem {
public:
    static PhysicsWorld& Get();

    // After the other systems' fixed steps, so everything moved in the step is seen.
    int Order() const override { return 100; }
    void FixedStep(float dt) override;
    void Reset() override;

    // Collider and body lifecycle (called from their OnEnable, OnDisable, OnDestroy).
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);  // contacts end at the next step
    void ForgetCollider(Collider* c);  // contacts end now (destruction)
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    Rigidbody* BodyOf(const Collider* c) const;

    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                 const RaycastFilter& filter);

    glm::vec3 gravity() const { return gravity_; }
    void SetGravity(const glm::vec3& g) { gravity_ = g; }
    float cellSize() const { return grid_.cellSize(); }
    void SetCellSize(float size);
    // Tests every pair of proxies instead of using the grid.
    void SetBruteForce(bool on) { bruteForce_ = on; }
    // For tests: every step also tests every pair and every contact answer with the general
    // overlap test, and counts where the step's own answers differ (nothing else changes).
    struct CrossCheck {
        std::size_t steps = 0, pairs = 0, answers = 0, pairMismatches = 0, answerMismatches = 0;
        std::size_t contactMismatches = 0;  // steps that told nothing while the tracker held other contacts
    };
    // Switching it on starts the counts afresh.
    void SetCrossCheck(bool on) {
        if (on && !crossCheck_) check_ = {};
        crossCheck_ = on;
    }
    const CrossCheck& crossCheck() const { return check_; }

    // This step's contacts (sorted by key), for tests and debugging.
    const std::vector<ContactPair>& contacts() const { return tracker_.contacts(); }
    struct Stats {
        std::size_t proxies = 0, moving = 0, pairsTested = 0, candidates = 0, contacts = 0, refiled = 0;
    };
    const Stats& stats() const { return stats_; }

private:
    // Room for more moving bodies and freed shapes than a match has, so none grows mid-match.
    PhysicsWorld() {
        moved_.reserve(32);
        freeProxies_.reserve(1024);
        contactsNow_.reserve(512);  // swapped with the tracker's list every step
        candidates_.reserve(512);
        fresh_.reserve(512);
        merged_.reserve(512);
        changed_.reserve(1024);
        changedBodies_.reserve(64);
        changedStatics_.reserve(64);
        changedAll_.reserve(128);
    }

    struct Proxy {
        Collider* collider = nullptr;  // nullptr: free slot
        Rigidbody* body = nullptr;
        GameObject* bodyObject = nullptr;
        std::uint32_t serial = 0;
        std::uint32_t bodyEpoch = 0;
        Shape shape;
        Aabb box;
        Pose pose;
        std::uint64_t poseStamp = 0;  // the transform's world stamp when `pose` was read
        bool placed = false;          // filed in the grid
        bool trigger = false;
        std::uint32_t shapeRevision = 0;  // changes with every change of `shape`
        std::uint32_t formRevision = 0;   // changes when anything but the centre changes
        // What the last pair search saw of this proxy: its pairs are searched again only when
        // one of these differs (or the slot was filled or freed since).
        std::uint32_t searchedRevision = 0;
        Rigidbody* searchedBody = nullptr;
        bool searchedTrigger = false;
        bool searchedDynamic = false;
        bool searched = false;  // filed at the last pair search
        Aabb searchedBox;
    };
    struct Candidate {
        std::uint64_t key;
        std::uint32_t a, b;  // proxies, a with the lower serial
        bool event, push;
        // An event pair's overlap as last found, kept while neither shape changed (revision 0:
        // never asked; a filed shape's revision is at least 1).
        bool overlap = false;
        std::uint32_t revisionA = 0, revisionB = 0;
        // The answer also holds while the forms stay and b moves against a by less than `slack`
        // from `offset` (b's centre less a's when it was found).
        float slack = 0.0f;
        glm::vec2 offset{0.0f};
        std::uint32_t formA = 0, formB = 0;
    };

    void ResolveBody(Proxy& p);
    // Rebuilds the shape from `pose`; false (and unfiled) when the result is unusable.
    bool Rebuild(std::uint32_t id, const Pose& pose);
    void RefreshProxies();
    void Consider(std::uint32_t i, std::uint32_t j);
    void FindCandidates();
    // Every pair of filed proxies, into candidates_ (unsorted).
    void ConsiderAllPairs();
    void CheckCandidates();
    // The pair search for proxies that changed since the last step; the other pairs are kept.
    void FindChangedCandidates();
    // Notes what the pair search saw of each proxy and clears the changed marks.
    void NoteSearched();
    // A slot's state since the last pair search: the same, only its shape moved or changed (its
    // box with it), or anything else (filled, freed, unfiled, another body, trigger or kind).
    static constexpr std::uint8_t kSame = 0, kMoved = 1, kNew = 2;
    void MarkChanged(std::uint32_t id) {
        if (id >= changed_.size()) changed_.resize(std::max<std::size_t>(id + 1, proxies_.size()), kSame);
        changed_[id] = kNew;
    }
    // The rule on everything but the boxes: whether the pair counts, and as what.
    static bool Classify(const Proxy& a, const Proxy& b, bool& event, bool& push);
    void PushOut();
    void MoveBody(Rigidbody* rb, glm::vec2 delta, glm::vec2 normal);
    // Fills contacts_ with this step's contacts (in key order).
    void CollectContacts();
    static bool Dynamic(const Proxy& p);

    std::vector<Proxy> proxies_;
    std::vector<std::uint32_t> freeProxies_;
    std::vector<std::uint32_t> moving_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Candidate> candidates_;      // sorted by key; kept between steps
    std::vector<Candidate> fresh_, merged_;  // the changed proxies' pairs, and the merge's room
    std::vector<std::uint8_t> changed_;      // per slot: changed since the last pair search
    std::vector<std::uint32_t> changedBodies_, changedStatics_;  // this step's, placed ones only
    std::vector<std::uint32_t> changedAll_;
    // Up to this many changed proxies, changed pairs are found directly (not through the grid).
    static constexpr std::size_t kFewChanged = 64;
    struct Moved {
        Rigidbody* body;
        glm::vec2 delta;
    };
    std::vector<Moved> moved_;
    std::vector<ContactPair> contactsNow_;   // this step's contacts; the tracker swaps its old ones in
    std::vector<std::uint32_t> allScratch_;  // the all-pairs mode's proxy list
    BroadphaseGrid grid_;
    ContactTracker tracker_;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::uint32_t bodyEpoch_ = 1;
    std::size_t live_ = 0;
    bool bruteForce_ = false;
    bool bodyChanged_ = false;        // this step, some filed proxy's body is another than last step's
    bool contactsChanged_ = false;    // this step's contacts may differ from the tracker's
    bool contactsDirty_ = false;      // the search dropped a pair that was a contact
    std::uint64_t trackerEdits_ = 0;  // the tracker's edits() when it was last given a set
    bool crossCheck_ = false;
    CrossCheck check_;
    std::vector<Candidate> checkScratch_;
    Stats stats_;
};

}  // namespace mower::physics
