// The tween system: a pool of tween and sequence nodes, updated once per frame after the
// components' Update (and before UI layout). Nodes are reused; a handle's generation tells a
// live node from a reused one. Nodes that finish or are killed are freed at the end of the pass,
// never inside it, so callbacks may create and kill tweens freely. Limits: single-threaded, like
// the rest of the world; resetting the world from inside a tween callback is not supported.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/system.h"
#include "engine/core/tween/tween_node.h"

namespace mower::detail {

class TweenSystem final : public ISystem {
public:
    // The one system, registered with the world on first use.
    static TweenSystem& Get();

    int Order() const override { return 50; }  // UI layout (100) sees this frame's tweened values
    void Update() override;
    void Reset() override;

    // A live top-level node of `kind`, its creation stamped on both clocks.
    TweenNode& Create(TweenKind kind);
    // The node of a handle, or nullptr once it was freed (stale handle).
    TweenNode* Find(std::uint32_t index, std::uint32_t generation);

    bool IsActive(const TweenNode& n) const;  // it and every sequence above it still live
    void Kill(TweenNode& n, bool complete);

    enum class Place { Append, Join, Insert };
    // Puts `child` on the sequence's timeline; a log line and false when it cannot go there.
    bool Add(TweenNode& seq, TweenNode& child, Place mode, double at);
    void AddCallback(TweenNode& seq, double at, std::function<void()> callback);
    void AddInterval(TweenNode& seq, double seconds);

    // Kills every live node that `match` accepts; returns how many.
    int KillWhere(const std::function<bool(const TweenNode&)>& match, bool complete);
    int ActiveCount() const;

private:
    TweenSystem();
    // Moves the node to `t` seconds after its start (its delay included).
    void Run(TweenNode& n, double t);
    void PlaySequence(TweenNode& seq, std::int64_t loop, double p);
    // Moves a sequence's playhead within its current loop, driving the items it passes.
    void MoveTo(TweenNode& seq, double t, bool loopForward);
    void BeginLoop(TweenNode& seq, std::int64_t loop);
    void EnterLoopAtEnd(TweenNode& seq, std::int64_t loop);
    void ResetCallbacks(TweenNode& seq);
    static bool LoopForward(const TweenNode& n, std::int64_t loop) {
        return n.loopMode == LoopMode::Restart || loop % 2 == 0;
    }
    std::uint64_t NextSeed();
    void Free(std::uint32_t index);
    void Sweep();

    std::vector<std::unique_ptr<TweenNode>> nodes_;  // [0] unused: index 0 means none
    std::vector<std::uint32_t> free_;
    // Free nodes that keep a sequence's item storage: new sequences take these first, so a
    // sequence made mid-match reuses storage instead of growing a new list.
    std::vector<std::uint32_t> freeSequences_;
    std::vector<std::uint32_t> active_;  // top-level nodes in creation order (the update order)
    std::vector<std::uint32_t> dead_;
    std::uint64_t seedCounter_ = 0;
    bool sweep_ = false;  // a node ended or moved into a sequence since the last sweep
};

}  // namespace mower::detail
