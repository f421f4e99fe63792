#pragma once

#include <cstddef>

namespace lumeno::test
{
/** Counts heap allocations (global operator new) made on the constructing thread while it
    lives. The test executable replaces the global operator new to make this work; other
    threads are never counted. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    std::size_t getCount() const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    std::size_t startCount;
    bool wasCounting;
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
