#include "support/AllocationCounter.h"

#include <csignal>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool countingOnThisThread = false;
thread_local bool countingCAllocator = true;
thread_local std::size_t allocationsOnThisThread = 0;

enum class Source { operatorNew, cAllocator };

// Run a failing test under gdb with LUMENO_TRAP_ALLOCATIONS=1 to stop at the allocation.
const bool trapCountedAllocations = std::getenv ("LUMENO_TRAP_ALLOCATIONS") != nullptr;

void noteAllocation (Source source)
{
    if (! countingOnThisThread || (source == Source::cAllocator && ! countingCAllocator))
        return;

    ++allocationsOnThisThread;

    if (trapCountedAllocations)
        std::raise (SIGTRAP);
}

extern "C" void* __real_malloc (std::size_t);
extern "C" void* __real_aligned_alloc (std::size_t, std::size_t);

void* allocate (std::size_t size)
{
    noteAllocation (Source::operatorNew);

    if (auto* p = __real_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation (Source::operatorNew);
    const auto align = static_cast<std::size_t> (alignment);
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;

    if (auto* p = __real_aligned_alloc (align, rounded))
        return p;

    throw std::bad_alloc();
}
} // namespace

/*  The test executable is linked with --wrap for the C allocator, so that JUCE's buffers and
    arrays (HeapBlock: malloc, calloc, realloc) are counted as well as operator new. */
extern "C"
{
void* __real_calloc (std::size_t, std::size_t);
void* __real_realloc (void*, std::size_t);

void* __wrap_malloc (std::size_t size)                          { noteAllocation (Source::cAllocator); return __real_malloc (size); }
void* __wrap_calloc (std::size_t count, std::size_t size)       { noteAllocation (Source::cAllocator); return __real_calloc (count, size); }
void* __wrap_realloc (void* p, std::size_t size)                { noteAllocation (Source::cAllocator); return __real_realloc (p, size); }
void* __wrap_aligned_alloc (std::size_t align, std::size_t size) { noteAllocation (Source::cAllocator); return __real_aligned_alloc (align, size); }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace lumeno::test
{
ScopedAllocationCounter::ScopedAllocationCounter (AllocationSources sources) noexcept
    : startCount (allocationsOnThisThread), wasCounting (countingOnThisThread), wasCountingCAllocator (countingCAllocator)
{
    countingOnThisThread = true;
    countingCAllocator = sources == AllocationSources::all;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    countingOnThisThread = wasCounting;
    countingCAllocator = wasCountingCAllocator;
}

std::size_t ScopedAllocationCounter::getCount() const noexcept
{
    return allocationsOnThisThread - startCount;
}

ScopedAllocationCounterPause::ScopedAllocationCounterPause() noexcept
    : wasCounting (countingOnThisThread)
{
    countingOnThisThread = false;
}

ScopedAllocationCounterPause::~ScopedAllocationCounterPause()
{
    countingOnThisThread = wasCounting;
}
} // namespace lumeno::test
