// Driving tweens and sequences through time. A node is always moved to an absolute time since its
// start (the clock's value minus its creation), never stepped by the frame's delta, so frame rate
// and float rounding do not make tweens drift. A sequence's playhead passes items in time order;
// items it jumps over in one frame still get their end state and their callbacks, in order.
#include "engine/core/tween/tween_system.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/core/world.h"
#include "platform/log.h"

namespace mower::detail {

namespace {

// Clock values are sums of float frame times; this absorbs their rounding at a tween's end.
constexpr double kEps = 1e-6;
// A sequence looping faster than the frame rate skips loops beyond this many per update.
constexpr std::int64_t kMaxLoopsPerUpdate = 1000;
// Room a sequence's first item makes, for the few a sequence usually holds.
constexpr std::size_t kSequenceItems = 4;

// Copied before the call: a callback may replace the tween's own callbacks.
void Call(const std::function<void()>& f) {
    if (!f) return;
    std::function<void()> copy = f;
    copy();
}

}  // namespace

TweenSystem::TweenSystem() {
    nodes_.push_back(std::make_unique<TweenNode>());
}

TweenSystem& TweenSystem::Get() {
    static TweenSystem system;
    static const bool registered = (World::Get().AddSystem(&system), true);
    (void)registered;
    return system;
}

TweenNode& TweenSystem::Create(TweenKind kind) {
    std::uint32_t index;
    std::vector<std::uint32_t>& first = kind == TweenKind::Sequence ? freeSequences_ : free_;
    std::vector<std::uint32_t>& second = kind == TweenKind::Sequence ? free_ : freeSequences_;
    if (!first.empty()) {
        index = first.back();
        first.pop_back();
    } else if (!second.empty()) {
        index = second.back();
        second.pop_back();
    } else {
        index = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back(std::make_unique<TweenNode>());
        nodes_.back()->self = index;
    }
    TweenNode& n = *nodes_[index];
    n.state = TweenState::Live;
    n.kind = kind;
    n.ease = kind == TweenKind::Sequence ? Ease::Linear : Ease::OutQuad;
    const World& w = World::Get();
    n.createdGame = w.gameTime;
    n.createdReal = w.realTime;
    active_.push_back(index);
    return n;
}

TweenNode* TweenSystem::Find(std::uint32_t index, std::uint32_t generation) {
    if (index == 0 || index >= nodes_.size()) return nullptr;
    TweenNode* n = nodes_[index].get();
    return n->generation == generation && n->state != TweenState::Free ? n : nullptr;
}

bool TweenSystem::IsActive(const TweenNode& n) const {
    for (const TweenNode* p = &n;; p = nodes_[p->parent].get()) {
        if (p->state != TweenState::Live) return false;
        if (p->parent == 0) return true;
    }
}

std::uint64_t TweenSystem::NextSeed() {
    return ++seedCounter_ * 0x2545F4914F6CDD1Dull;
}

// ---------------------------------------------------------------------------------------------
// The frame

void TweenSystem::Update() {
    const World& w = World::Get();
    // Tweens made by callbacks during the pass start with the next one.
    const std::size_t count = active_.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenNode& n = *nodes_[active_[i]];
        if (n.parent != 0 || n.state != TweenState::Live) continue;
        Run(n, n.realTime ? w.realTime - n.createdReal : w.gameTime - n.createdGame);
    }
    Sweep();
}

void TweenSystem::Run(TweenNode& n, double t) {
    if (n.state != TweenState::Live || n.running) return;
    Object* linked = nullptr;
    if (!n.LinkAlive(linked)) {
        n.state = TweenState::Killed;  // the target is gone: stop without a word
        sweep_ = true;
        return;
    }
    if (!n.captured) {
        if (t < n.delay - kEps) return;
        if (n.loops < 0 && n.duration <= kEps) {
            Log::Error("Tween: a tween that loops forever needs a duration above 0; playing it once");
            n.loops = 1;
        }
        n.Capture(linked, NextSeed());
        n.captured = true;
        if (n.kind == TweenKind::Sequence) {
            // Stable (equal starts keep insertion order) without the buffer std::stable_sort takes:
            // sequences hold a handful of items.
            const auto byStart = [](const SequenceItem& a, const SequenceItem& b) { return a.at < b.at; };
            for (auto i = n.items.begin(); i != n.items.end(); ++i)
                std::rotate(std::upper_bound(n.items.begin(), i, *i, byStart), i, std::next(i));
            BeginLoop(n, 0);
        }
    }

    const double tt = std::max(0.0, t - n.delay);
    const bool forever = n.loops < 0;
    const double total = forever ? 0.0 : n.duration * n.loops;
    const bool finished = !forever && tt >= total - kEps;
    std::int64_t loop = 0;
    double p = 1.0;
    if (finished) {
        loop = n.loops - 1;
    } else if (n.duration > 0) {
        const double q = tt / n.duration;
        loop = static_cast<std::int64_t>(std::floor(q));
        p = q - static_cast<double>(loop);
    }
    if (!LoopForward(n, loop)) p = 1.0 - p;

    n.running = true;
    if (n.kind == TweenKind::Sequence)
        PlaySequence(n, loop, p);
    else
        n.Apply(linked, EaseValue(n.ease, static_cast<float>(p)));
    n.running = false;
    if (n.state != TweenState::Live) return;

    Call(n.onUpdate);
    if (n.state != TweenState::Live) return;
    if (finished && !n.completeFired) {
        n.completeFired = true;
        // Inside a sequence a tween completes once per loop of the sequence and stays live.
        if (n.parent == 0) {
            n.state = TweenState::Completed;
            sweep_ = true;
        }
        Call(n.onComplete);
    }
}

// ---------------------------------------------------------------------------------------------
// Sequences

void TweenSystem::PlaySequence(TweenNode& seq, std::int64_t loop, double p) {
    const double dur = seq.duration;
    const double target =
        dur > 0 ? static_cast<double>(EaseValue(seq.ease, static_cast<float>(p))) * dur : 0.0;
    if (loop - seq.curLoop > kMaxLoopsPerUpdate) BeginLoop(seq, loop - kMaxLoopsPerUpdate);
    // Loops passed since the last update are played out, so each fires its callbacks once.
    while (seq.curLoop < loop) {
        const bool fwd = LoopForward(seq, seq.curLoop);
        MoveTo(seq, fwd ? dur : 0.0, fwd);
        if (seq.state != TweenState::Live) return;
        BeginLoop(seq, seq.curLoop + 1);
    }
    // Only a nested sequence played backwards by its parent's yo-yo goes back through loops.
    while (seq.curLoop > loop) {
        const bool fwd = LoopForward(seq, seq.curLoop);
        MoveTo(seq, fwd ? 0.0 : dur, !fwd);
        if (seq.state != TweenState::Live) return;
        EnterLoopAtEnd(seq, seq.curLoop - 1);
    }
    MoveTo(seq, target, LoopForward(seq, loop));
}

void TweenSystem::MoveTo(TweenNode& seq, double b, bool loopForward) {
    const double a = seq.curT;
    const bool forward = b > a || (b == a && loopForward);
    seq.curT = b;
    const std::size_t n = seq.items.size();
    if (forward) {
        for (std::size_t i = 0; i < n; ++i) {
            SequenceItem& it = seq.items[i];
            if (b < it.at) break;  // sorted by start: nothing later is reached
            if (it.node == 0) {
                if (it.fired) continue;
                it.fired = true;
                Call(it.callback);
            } else {
                const double local = std::min(b - it.at, it.span);
                if (local == it.last) continue;
                it.last = local;
                Run(*nodes_[it.node], local);
            }
            if (seq.state != TweenState::Live) return;
        }
        return;
    }
    // Backwards (a yo-yo's return, or an ease that dips): latest items first.
    for (std::size_t i = n; i-- > 0;) {
        SequenceItem& it = seq.items[i];
        if (it.node == 0) {
            if (it.fired || b > it.at) continue;
            it.fired = true;
            Call(it.callback);
        } else {
            if (b >= it.at + it.span) continue;
            const double local = std::max(0.0, b - it.at);
            if (local == it.last) continue;
            it.last = local;
            Run(*nodes_[it.node], local);
        }
        if (seq.state != TweenState::Live) return;
    }
}

void TweenSystem::BeginLoop(TweenNode& seq, std::int64_t loop) {
    const bool fwd = LoopForward(seq, loop);
    seq.curLoop = loop;
    seq.curT = fwd ? 0.0 : seq.duration;
    for (SequenceItem& it : seq.items) {
        it.fired = false;
        it.last = -1;
        if (it.node == 0) continue;
        TweenNode& child = *nodes_[it.node];
        child.completeFired = false;
        if (child.kind != TweenKind::Sequence || !child.captured) continue;
        // Forwards a nested sequence starts over; backwards it is played back from where it stands.
        if (fwd)
            BeginLoop(child, 0);
        else
            ResetCallbacks(child);
    }
}

void TweenSystem::EnterLoopAtEnd(TweenNode& seq, std::int64_t loop) {
    const bool fwd = LoopForward(seq, loop);
    seq.curLoop = loop;
    seq.curT = fwd ? seq.duration : 0.0;
    for (SequenceItem& it : seq.items) {
        it.fired = true;
        it.last = fwd ? it.span : 0.0;
    }
}

void TweenSystem::ResetCallbacks(TweenNode& seq) {
    for (SequenceItem& it : seq.items) {
        if (it.node == 0) {
            it.fired = false;
        } else if (nodes_[it.node]->kind == TweenKind::Sequence) {
            ResetCallbacks(*nodes_[it.node]);
        }
    }
}

bool TweenSystem::Add(TweenNode& seq, TweenNode& child, Place mode, double at) {
    const char* why = nullptr;
    if (seq.captured)
        why = "the sequence already plays (add items in the frame it is made)";
    else if (child.state != TweenState::Live)
        why = "the tween was killed or has completed";
    else if (child.parent != 0)
        why = "the tween is already in a sequence";
    else if (child.captured)
        why = "the tween already plays";
    for (const TweenNode* p = &seq; !why; p = nodes_[p->parent].get()) {
        if (p == &child) why = "a sequence cannot hold itself";
        if (p->parent == 0) break;
    }
    if (why) {
        Log::Error(std::string("Sequence: cannot add a tween: ") + why + "; skipped");
        return false;
    }
    if (child.loops < 0) {
        Log::Error("Sequence: a tween in a sequence cannot loop forever; playing it once");
        child.loops = 1;
    }
    const double start = mode == Place::Append ? seq.duration : mode == Place::Join ? seq.lastStart : at;
    SequenceItem it;
    it.node = child.self;
    it.at = start + child.delay;
    it.span = child.duration * child.loops;
    const double end = it.at + it.span;
    child.delay = 0;  // now part of its place on the timeline
    child.parent = seq.self;
    sweep_ = true;  // off the top-level list
    if (seq.items.capacity() == 0) seq.items.reserve(kSequenceItems);
    seq.items.push_back(std::move(it));
    seq.lastStart = start;
    seq.duration = std::max(seq.duration, end);
    if (!seq.hasLink && child.hasLink) {
        seq.link = child.link;
        seq.hasLink = true;
        seq.linkIsComponent = child.linkIsComponent;
        seq.linkDefaulted = true;
    }
    return true;
}

void TweenSystem::AddCallback(TweenNode& seq, double at, std::function<void()> callback) {
    if (seq.captured) {
        Log::Error(
            "Sequence: the sequence already plays (add items in the frame it is made); callback skipped");
        return;
    }
    SequenceItem it;
    it.at = at;
    it.callback = std::move(callback);
    if (seq.items.capacity() == 0) seq.items.reserve(kSequenceItems);
    seq.items.push_back(std::move(it));
    seq.duration = std::max(seq.duration, at);
}

void TweenSystem::AddInterval(TweenNode& seq, double seconds) {
    if (seq.captured) {
        Log::Error(
            "Sequence: the sequence already plays (add items in the frame it is made); interval skipped");
        return;
    }
    seq.lastStart = seq.duration;
    seq.duration += seconds;
}

// ---------------------------------------------------------------------------------------------
// Stopping and freeing

void TweenSystem::Kill(TweenNode& n, bool complete) {
    if (n.state != TweenState::Live) return;
    if (complete && !n.running) {
        if (n.loops < 0) {
            // Forever: end the current pass, going forwards (one more loop for a yo-yo's way back).
            const World& w = World::Get();
            const double t = (n.realTime ? w.realTime - n.createdReal : w.gameTime - n.createdGame) - n.delay;
            std::int64_t loop =
                n.duration > 0 ? static_cast<std::int64_t>(std::floor(std::max(0.0, t) / n.duration)) : 0;
            if (!LoopForward(n, loop)) ++loop;
            n.loops = static_cast<int>(std::min<std::int64_t>(loop + 1, 1 << 30));
        }
        Run(n, n.delay + n.duration * n.loops + kEps);
    }
    if (n.state == TweenState::Live) n.state = TweenState::Killed;
    sweep_ = true;
}

int TweenSystem::KillWhere(const std::function<bool(const TweenNode&)>& match, bool complete) {
    int killed = 0;
    const std::size_t count = nodes_.size();  // callbacks of completed tweens may add more
    for (std::size_t i = 1; i < count; ++i) {
        TweenNode& n = *nodes_[i];
        if (n.state != TweenState::Live || !match(n)) continue;
        Kill(n, complete);
        ++killed;
    }
    return killed;
}

int TweenSystem::ActiveCount() const {
    int live = 0;
    for (std::uint32_t index : active_) {
        const TweenNode& n = *nodes_[index];
        if (n.parent == 0 && n.state == TweenState::Live) ++live;
    }
    return live;
}

void TweenSystem::Free(std::uint32_t index) {
    TweenNode& n = *nodes_[index];
    if (n.state == TweenState::Free) return;
    for (const SequenceItem& it : n.items)
        if (it.node != 0) Free(it.node);
    // Generation 0 means "never set" in handles, so skip it on wrap-around.
    if (++n.generation == 0) n.generation = 1;
    n.Clear();
    (n.items.capacity() > 0 ? freeSequences_ : free_).push_back(index);
}

void TweenSystem::Sweep() {
    if (!sweep_) return;  // most frames nothing ends
    sweep_ = false;
    // Drop moved-into-a-sequence entries before any node is freed, so a reused node is never
    // listed twice.
    std::size_t keep = 0;
    for (std::uint32_t index : active_) {
        TweenNode& n = *nodes_[index];
        if (n.parent != 0) continue;
        if (n.state == TweenState::Live)
            active_[keep++] = index;
        else
            dead_.push_back(index);
    }
    active_.resize(keep);
    for (std::uint32_t index : dead_) Free(index);
    dead_.clear();
}

void TweenSystem::Reset() {
    for (std::size_t i = 1; i < nodes_.size(); ++i) {
        TweenNode& n = *nodes_[i];
        if (n.state == TweenState::Free) continue;
        if (++n.generation == 0) n.generation = 1;
        n.Clear();
    }
    free_.clear();
    freeSequences_.clear();
    for (std::size_t i = nodes_.size(); i-- > 1;)
        (nodes_[i]->items.capacity() > 0 ? freeSequences_ : free_).push_back(static_cast<std::uint32_t>(i));
    active_.clear();
    dead_.clear();
    seedCounter_ = 0;
    sweep_ = false;
}

}  // namespace mower::detail
