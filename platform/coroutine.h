// Timed routines of components, as C++20 coroutines. A routine is a member function returning
// `Coroutine`; it is started with Component::StartCoroutine and runs until its first wait at once.
// Waits: game seconds (scaled time; never ends while the time scale is 0), real seconds
// (unscaled), end of the frame, the next frame, or until a condition holds (checked once a frame).
// `co_await OtherRoutine()` runs a nested routine to its end. Routines die with their component
// and when its object is deactivated; their locals are destroyed then.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
// The browser toolchain's library still has the coroutine support under std::experimental; its
// compiler finds the traits in std first, so naming them there is enough.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace mower {

struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct WaitForEndOfFrame {};
struct WaitNextFrame {};
// GCC 12 destroys the temporaries of a co_await expression twice, so a condition may only capture
// what is safe to destroy twice: plain values and pointers (keep an owning object in a local of
// the routine and capture a pointer to it).
struct WaitUntil {
    template <class F>
    WaitUntil(F f) : condition(std::move(f)) {  // NOLINT: implicit from a lambda is the point
        static_assert(std::is_trivially_copyable_v<F>, "WaitUntil: capture only plain values and pointers");
    }
    std::function<bool()> condition;
};

using CoroutineId = std::uint32_t;  // 0 = none

namespace detail {
struct CoroutineEntry;
enum class WaitKind : std::uint8_t { Ready, GameTime, RealTime, EndOfFrame, NextFrame, Until };
// Records what the routine now waits for in its scheduler entry.
void SetWait(CoroutineEntry* entry, WaitKind kind, double amount, std::function<bool()> until);
void SetLeaf(CoroutineEntry* entry, std::coroutine_handle<> leaf);
void MarkDone(CoroutineEntry* entry);
// Routine frames come from the engine's pool: a free list per size class (64-byte steps up to
// kPooledFrameMax), refilled from the heap only when more frames of a class are alive at once
// than ever before; larger frames go to the heap directly. Main thread only, like routines.
inline constexpr std::size_t kPooledFrameMax = 2048;
void* AllocateFrame(std::size_t size);
void FreeFrame(void* frame, std::size_t size) noexcept;
struct FramePoolStats {
    std::uint64_t taken = 0;      // frames handed out
    std::uint64_t fromHeap = 0;   // of them, new blocks (pool misses and large frames)
    std::size_t pooledBytes = 0;  // bytes the pool holds in its blocks, in use or free
};
FramePoolStats FramePool();
// Puts `perClass` free blocks into every class up to `maxSize` bytes (made once, with the world).
void ReserveFrames(std::size_t maxSize, int perClass);
}  // namespace detail

class [[nodiscard]] Coroutine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct WaitAwaiter {
        detail::CoroutineEntry* entry;
        detail::WaitKind kind;
        double amount;
        std::function<bool()> until;
        bool await_ready() noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) noexcept {
            detail::SetWait(entry, kind, amount, std::move(until));
        }
        void await_resume() noexcept {}
    };

    struct ChildAwaiter {
        Handle child;
        bool await_ready() noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        detail::CoroutineEntry* entry = nullptr;
        Handle continuation;

        static void* operator new(std::size_t size) { return detail::AllocateFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            detail::FreeFrame(frame, size);
        }

        Coroutine get_return_object() { return Coroutine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        WaitAwaiter await_transform(WaitForSeconds w) {
            return {entry, detail::WaitKind::GameTime, w.seconds, {}};
        }
        WaitAwaiter await_transform(WaitForSecondsRealtime w) {
            return {entry, detail::WaitKind::RealTime, w.seconds, {}};
        }
        WaitAwaiter await_transform(WaitForEndOfFrame) {
            return {entry, detail::WaitKind::EndOfFrame, 0, {}};
        }
        WaitAwaiter await_transform(WaitNextFrame) { return {entry, detail::WaitKind::NextFrame, 0, {}}; }
        WaitAwaiter await_transform(WaitUntil w) {
            return {entry, detail::WaitKind::Until, 0, std::move(w.condition)};
        }
        ChildAwaiter await_transform(Coroutine&& child) { return {child.handle_}; }
        ChildAwaiter await_transform(Coroutine& child) { return {child.handle_}; }
    };

    Coroutine() = default;
    Coroutine(Coroutine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Coroutine& operator=(Coroutine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Coroutine() { Reset(); }

    // Hands the frame over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Coroutine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

}  // namespace mower
