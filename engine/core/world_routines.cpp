// The world's routine scheduler: coroutines owned by components, resumed by their waits.
#include <algorithm>

#include "engine/core/world.h"
#include "platform/log.h"

namespace mower {

namespace detail {
// Runs coroutines on behalf of components. StartCoroutine puts a routine into an entry and runs it
// to its first wait; RunCoroutines later resumes the entries whose wait, recorded by SetWait, is
// over. An entry keeps the root handle, used to destroy the routine, and the leaf, the innermost
// routine to resume, which the two awaiters move into a child and back. Ended entries are marked
// done and stay in place until RecycleFinished moves them to a spare list. AllocateFrame and
// FreeFrame serve frame memory from free lists by size class.
void SetWait(CoroutineEntry* entry, WaitKind kind, double amount, std::function<bool()> until) {
    World& w = World::Get();
    entry->wait = kind;
    entry->frame = w.frameCount;
    entry->condition = std::move(until);
    // The wait is stored as a deadline: at gameTime 10 with amount 0.5, until becomes 10.5.
    if (kind == WaitKind::GameTime) entry->until = w.gameTime + amount;
    if (kind == WaitKind::RealTime) entry->until = w.realTime + amount;
}
void SetLeaf(CoroutineEntry* entry, std::coroutine_handle<> leaf) {
    entry->leaf = leaf;
}
void MarkDone(CoroutineEntry* entry) {
    entry->done = true;
}

namespace {
constexpr std::size_t kFrameStep = 64;
// kPooledFrameMax must be a multiple of kFrameStep; otherwise the largest pooled sizes would
// compute a class index past the end of the free array.
constexpr std::size_t kFrameClasses = kPooledFrameMax / kFrameStep;
// The link is stored inside the free block itself, so the free lists need no memory of their own.
struct FreeBlock {
    FreeBlock* next;
};
// Blocks are never given back: a class holds as many as were ever alive at once.
struct FramePoolState {
    FreeBlock* free[kFrameClasses] = {};
    FramePoolStats stats;
};
FramePoolState& Pool() {
    static FramePoolState pool;
    return pool;
}
}  // namespace

void* AllocateFrame(std::size_t size) {
    FramePoolState& pool = Pool();
    ++pool.stats.taken;
    if (size == 0 || size > kPooledFrameMax) {
        ++pool.stats.fromHeap;
        return ::operator new(size);
    }
    // Rounds up to a 64-byte class: sizes 1 to 64 give class 0, and size 100 gives 99 / 64 = 1, a
    // block of 128 bytes.
    const std::size_t cls = (size - 1) / kFrameStep;
    if (FreeBlock* f = pool.free[cls]) {
        pool.free[cls] = f->next;
        return f;
    }
    ++pool.stats.fromHeap;
    pool.stats.pooledBytes += (cls + 1) * kFrameStep;
    return ::operator new((cls + 1) * kFrameStep);
}

// The size must be the one passed to AllocateFrame, since it alone decides whether the block goes
// to the heap and which class list receives it.
void FreeFrame(void* frame, std::size_t size) noexcept {
    if (!frame) return;
    if (size == 0 || size > kPooledFrameMax) {
        ::operator delete(frame);
        return;
    }
    FramePoolState& pool = Pool();
    const std::size_t cls = (size - 1) / kFrameStep;
    auto* f = static_cast<FreeBlock*>(frame);
    f->next = pool.free[cls];
    pool.free[cls] = f;
}

FramePoolStats FramePool() {
    return Pool().stats;
}

void ReserveFrames(std::size_t maxSize, int perClass) {
    FramePoolState& pool = Pool();
    // Rounds maxSize up to whole classes: 256 gives (256 + 63) / 64 = 4, the classes of 64, 128,
    // 192 and 256 bytes.
    const std::size_t classes =
        std::min(kFrameClasses, (std::min(maxSize, kPooledFrameMax) + kFrameStep - 1) / kFrameStep);
    for (std::size_t cls = 0; cls < classes; ++cls) {
        for (int i = 0; i < perClass; ++i) {
            auto* f = static_cast<FreeBlock*>(::operator new((cls + 1) * kFrameStep));
            f->next = pool.free[cls];
            pool.free[cls] = f;
            pool.stats.pooledBytes += (cls + 1) * kFrameStep;
        }
    }
}
}  // namespace detail

void World::ReserveRoutines() {
    constexpr int kRoutines = 96;
    routines_.reserve(kRoutines);
    spareRoutines_.reserve(kRoutines);
    for (int i = 0; i < kRoutines; ++i) spareRoutines_.push_back(std::make_unique<detail::CoroutineEntry>());
    // Small frames (most routines) are the common ones: more of those.
    detail::ReserveFrames(256, 32);
    // This adds to the call above: with kPooledFrameMax at 512 or more, the four smallest classes
    // end up with 48 blocks each and the next four with 16.
    detail::ReserveFrames(512, 16);
}

std::coroutine_handle<> Coroutine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        // A finished child hands the leaf back to its parent and continues it at once, within the
        // same resume.
        detail::SetLeaf(p.entry, p.continuation);
        return p.continuation;
    }
    // The root has ended but stays suspended at its final point, so FinishEntry can still destroy
    // its frame; control returns to whoever called resume.
    if (p.entry) detail::MarkDone(p.entry);
    return std::noop_coroutine();
}

std::coroutine_handle<> Coroutine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    promise_type& cp = child.promise();
    // The child shares its parent's entry, so a wait taken at any depth is recorded where
    // RunCoroutines looks for it.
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

// Returns 0 when nothing was started. A routine that ends before its first wait still returns its
// id, and its entry stays in routines_ until the next pass recycles it.
CoroutineId World::StartCoroutine(Component* owner, Coroutine routine) {
    Coroutine::Handle h = routine.Release();
    if (!h || !owner) return 0;
    if (!owner->owner_->activeInHierarchy_ || owner->PendingDestroy()) {
        // As the common engines do: routines cannot start on an inactive object.
        Log::Error("StartCoroutine on inactive object " + owner->owner_->name_);
        h.destroy();
        return 0;
    }
    // Finished entries are kept for the next routines, so starting one allocates nothing.
    std::unique_ptr<detail::CoroutineEntry> entry;
    if (spareRoutines_.empty()) {
        entry = std::make_unique<detail::CoroutineEntry>();
    } else {
        entry = std::move(spareRoutines_.back());
        spareRoutines_.pop_back();
        *entry = detail::CoroutineEntry{};
    }
    entry->id = nextRoutine_++;
    entry->owner = Ref<Component>(owner);
    entry->ownerRaw = owner;
    entry->root = h;
    entry->leaf = h;
    h.promise().entry = entry.get();
    // The raw pointer stays valid while the routine runs: if it starts others, routines_ may
    // reallocate, but the entries themselves do not move.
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

// Destroys the frame, so it must not be called while the routine is executing; callers check
// running first or wait until resume has returned.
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
        // For a running routine this flag is all that happens here; the code that resumed it sees
        // the flag once it suspends and finishes the entry then.
        e->stopped = true;
        if (!e->running) FinishEntry(*e);
    }
}

void World::StopAllCoroutines(Component* owner) {
    KillRoutinesOf(owner);
}

void World::KillRoutinesOf(Component* c) {
    for (auto& e : routines_) {
        // ownerRaw serves only as an identity to compare. It is not dereferenced, so the test also
        // works for an owner being destroyed.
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
    // Routines started during this pass are appended past n. They have already run to their first
    // wait and are first checked in the next pass.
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
            case detail::WaitKind::Ready:
                ready = !endOfFrame;
                break;
            case detail::WaitKind::GameTime:
                // The small tolerance keeps rounding in summed frame times from delaying the
                // resume by a whole frame.
                ready = !endOfFrame && gameTime >= e->until - 1e-9;
                break;
            case detail::WaitKind::RealTime:
                ready = !endOfFrame && realTime >= e->until - 1e-9;
                break;
            case detail::WaitKind::NextFrame:
                ready = !endOfFrame && frameCount > e->frame;
                break;
            // Each entry is visited once per pass, so a wait taken in this pass ends next frame.
            case detail::WaitKind::EndOfFrame:
                ready = endOfFrame;
                break;
            case detail::WaitKind::Until:
                ready = !endOfFrame && (!e->condition || e->condition());
                break;
        }
        if (!ready) continue;
        // Wait and condition are reset before resuming, because the routine records its next wait
        // during resume and a later reset would erase it.
        e->wait = detail::WaitKind::Ready;
        e->condition = nullptr;
        e->running = true;
        e->leaf.resume();
        e->running = false;
        if (e->done || e->stopped) FinishEntry(*e);
    }
    RecycleFinished();
}

void World::RecycleFinished() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        if (routines_[i]->done) {
            // A spare entry may lie unused for long, so the owner reference and whatever the
            // condition captured are released now.
            routines_[i]->owner = {};
            routines_[i]->condition = nullptr;
            spareRoutines_.push_back(std::move(routines_[i]));
        } else {
            // Closes the gaps while keeping the order: with A and C done in A, B, C, D, B moves to
            // slot 0 and D to slot 1, and the list is cut to 2.
            if (kept != i) routines_[kept] = std::move(routines_[i]);
            ++kept;
        }
    }
    routines_.resize(kept);
}

}  // namespace mower
