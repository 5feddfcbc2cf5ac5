// Heap allocations counted by the benchmark program's replaced global operator new. Counting is
// off until a benchmark turns it on, so set-up and the library's own work do not count. Another
// global operator new in this program would clash with it at link time.
#pragma once

namespace mower::bench {

void CountAllocations(bool on);
// Allocations counted since the last call; resets the count.
long TakeAllocations();
// With MOWER_BENCH_TRACE_ALLOCS=1, backtraces are printed only while this is on (on by default);
// the match benchmark turns it off outside its steady frames.
void TraceAllocations(bool on);

// Counts the allocations of one scope.
class AllocationScope {
public:
    AllocationScope() { CountAllocations(true); }
    ~AllocationScope() { CountAllocations(false); }
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;
};

}  // namespace mower::bench
