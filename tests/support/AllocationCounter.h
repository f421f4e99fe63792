#pragma once

#include <cstddef>

namespace lumeno::test
{
/** Counts heap allocations (operator new, malloc, calloc, realloc, aligned_alloc) made on
    the constructing thread while it lives. The test executable replaces the global operator
    new and wraps the C allocator at link time to make this work; other threads are never
    counted. */
enum class AllocationSources
{
    all,
    /** Leaves the C allocator out: for stretches in which a JUCE AudioProcessorGraph meets
        a block of another length than the one before. JUCE 7.0.5's graph reallocates its
        output buffer (with malloc) on every change of the block length, which no code of
        ours can avoid. */
    operatorNewOnly
};

class ScopedAllocationCounter
{
public:
    explicit ScopedAllocationCounter (AllocationSources sources = AllocationSources::all) noexcept;
    ~ScopedAllocationCounter();

    std::size_t getCount() const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    std::size_t startCount;
    bool wasCounting, wasCountingCAllocator;
};

/** Stops the calling thread's counting while it lives: for a step that is allowed to
    allocate inside a counted stretch. */
class ScopedAllocationCounterPause
{
public:
    ScopedAllocationCounterPause() noexcept;
    ~ScopedAllocationCounterPause();

    ScopedAllocationCounterPause (const ScopedAllocationCounterPause&) = delete;
    ScopedAllocationCounterPause& operator= (const ScopedAllocationCounterPause&) = delete;

private:
    bool wasCounting;
};
} // namespace lumeno::test
