// The counting global operator new and delete of the benchmark program.
#include "alloc_counter.h"

#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Replaces the global operator new and delete with malloc and free, counting allocations while a
// switch is on. Both allocation helpers test the switch and add to one shared atomic counter
// before they allocate. Only the unaligned helper can also print a backtrace, which needs the
// trace flag and the environment variable as well. Deletes change no count, so the total is of
// allocations made, not of memory still held.
std::atomic<bool> g_countAllocations{false};
std::atomic<long> g_allocations{0};
std::atomic<bool> g_traceOn{true};

// MOWER_BENCH_TRACE_ALLOCS=1: a backtrace of every counted allocation on stderr ("ALLOC <size>",
// the frames, "END"), to find what still allocates; `addr2line -f -C -e <program>` names the
// "(+0x...)" offsets.
bool TraceWanted() {
    static const bool wanted = [] {
        const char* v = std::getenv("MOWER_BENCH_TRACE_ALLOCS");
        return v && *v && *v != '0';
    }();
    return wanted;
}

void Trace(std::size_t size) {
    static thread_local bool inside = false;  // backtrace() may allocate the first time
    // An allocation made by the tracing itself comes back here through operator new; it has
    // already been counted, and returning stops endless recursion.
    if (inside) return;
    inside = true;
    void* frames[32];
    const int n = backtrace(frames, 32);
    std::fprintf(stderr, "ALLOC %zu\n", size);
    backtrace_symbols_fd(frames, n, 2);
    std::fprintf(stderr, "END\n");
    inside = false;
}

void* CountedAlloc(std::size_t size) {
    if (g_countAllocations.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        if (g_traceOn.load(std::memory_order_relaxed) && TraceWanted()) Trace(size);
    }
    // malloc(0) may return null, which the throwing operators would take for a failure, so a zero
    // size asks for one byte.
    return std::malloc(size ? size : 1);
}

void* CountedAlignedAlloc(std::size_t size, std::align_val_t align) {
    if (g_countAllocations.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = std::max(std::size_t(align), sizeof(void*));
    // The size is rounded up to a multiple of the alignment: 20 bytes at alignment 32 give (20 +
    // 31) / 32 * 32 = 32.
    return std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a);
}

}  // namespace

namespace mower::bench {

void CountAllocations(bool on) {
    g_countAllocations.store(on, std::memory_order_relaxed);
}

void TraceAllocations(bool on) {
    g_traceOn.store(on, std::memory_order_relaxed);
}

long TakeAllocations() {
    // Reading and zeroing in one atomic step loses no count that another thread adds in between.
    return g_allocations.exchange(0);
}

}  // namespace mower::bench

void* operator new(std::size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAlloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAlloc(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = CountedAlignedAlloc(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    if (void* p = CountedAlignedAlloc(size, align)) return p;
    throw std::bad_alloc();
}
// Memory from malloc and from aligned_alloc is released by free alike, so every delete overload
// can ignore size and alignment.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
