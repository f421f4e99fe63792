/*
 * Counts the heap calls and message-queue posts that a thread makes while a
 * ScopedAllocationCounter lives on it. The replaced operators new and delete and the __wrap_
 * functions note each call, then pass it to the __real_ function. Totals are kept per thread and
 * per kind and are never reset: a counter copies them when it starts and reports the difference,
 * which lets counters nest. ScopedAllocationKind selects the kind that calls are booked under.
 */
#include "support/AllocationCounter.h"

#include <csignal>
#include <cstdlib>
#include <new>

#include <sys/stat.h>
#include <sys/types.h>

namespace
{
using lumeno::test::AllocationKind;

constexpr auto numKinds = (std::size_t) AllocationKind::numKinds;

// Per thread, so work on other threads does not disturb a count. These all have constant
// initialisers, so reading them inside malloc runs no initialisation code.
thread_local bool countingOnThisThread = false;
// Has an effect only while countingOnThisThread is set.
thread_local bool countingCAllocator = true;
thread_local AllocationKind currentKind = AllocationKind::unattributed;
thread_local std::size_t allocationsOnThisThread[numKinds] {};
thread_local std::size_t freesOnThisThread[numKinds] {};
thread_local std::size_t postsOnThisThread[numKinds] {};

enum class Source { operatorNew, cAllocator };

// Run a failing test under gdb with LUMENO_TRAP_ALLOCATIONS=1 to stop at the heap call or post.
const bool trapCountedAllocations = std::getenv ("LUMENO_TRAP_ALLOCATIONS") != nullptr;

bool isCounted (Source source)
{
    return countingOnThisThread && (source == Source::operatorNew || countingCAllocator);
}

// Stops only for calls that no ScopedAllocationKind accounts for. Without a debugger, SIGTRAP by
// default ends the process.
void trap()
{
    if (trapCountedAllocations && currentKind == AllocationKind::unattributed)
        std::raise (SIGTRAP);
}

void noteAllocation (Source source)
{
    if (! isCounted (source))
        return;

    ++allocationsOnThisThread[(std::size_t) currentKind];
    trap();
}

void noteFree (Source source, void* p)
{
    // Freeing null releases nothing, so it does not count.
    if (p == nullptr || ! isCounted (source))
        return;

    ++freesOnThisThread[(std::size_t) currentKind];
    trap();
}

/** What juce_linux_Messaging.cpp writes for each post: one byte 0xff into its socket pair. */
bool isMessageQueueWakeUp (int fd, const void* data, std::size_t size)
{
    // The size is tested first, so the byte is read only when there is exactly one.
    if (size != 1 || *static_cast<const unsigned char*> (data) != 0xff)
        return false;

    // The same byte written to a file or pipe is no post. If fstat fails, the write is not counted
    // either.
    struct stat status {};
    return fstat (fd, &status) == 0 && S_ISSOCK (status.st_mode);
}

// The operators call these directly; through plain malloc, one new would be counted twice, as
// operatorNew and as cAllocator.
extern "C" void* __real_malloc (std::size_t);
extern "C" void* __real_aligned_alloc (std::size_t, std::size_t);

void* allocate (std::size_t size)
{
    noteAllocation (Source::operatorNew);

    // malloc (0) may return null, which would look like a failure here, while operator new must
    // return a pointer even for size 0.
    if (auto* p = __real_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation (Source::operatorNew);
    const auto align = static_cast<std::size_t> (alignment);
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at alignment
    // 64 become 163 / 64 * 64 = 128, and 0 bytes become 64.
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
// The linker's --wrap sends calls of calloc to __wrap_calloc and binds __real_calloc to the
// library's function. It matches plain symbol names, hence the C linkage.
void* __real_calloc (std::size_t, std::size_t);
void* __real_realloc (void*, std::size_t);
void __real_free (void*);

void* __wrap_malloc (std::size_t size)                          { noteAllocation (Source::cAllocator); return __real_malloc (size); }
void* __wrap_calloc (std::size_t count, std::size_t size)       { noteAllocation (Source::cAllocator); return __real_calloc (count, size); }
// Counts as one allocation and no free, even if the block moves.
void* __wrap_realloc (void* p, std::size_t size)                { noteAllocation (Source::cAllocator); return __real_realloc (p, size); }
void* __wrap_aligned_alloc (std::size_t align, std::size_t size) { noteAllocation (Source::cAllocator); return __real_aligned_alloc (align, size); }
void __wrap_free (void* p)                                      { noteFree (Source::cAllocator, p); __real_free (p); }

ssize_t __real_write (int, const void*, std::size_t);

ssize_t __wrap_write (int fd, const void* data, std::size_t size)
{
    // The flag comes first, so a thread that is not counting makes no fstat call. Posts are
    // counted even when the C allocator is left out.
    if (countingOnThisThread && isMessageQueueWakeUp (fd, data, size))
    {
        ++postsOnThisThread[(std::size_t) currentKind];
        trap();
    }

    return __real_write (fd, data, size);
}
}

namespace
{
// Every operator delete below ends here. Blocks from malloc and aligned_alloc are both released by
// free, so the size and alignment arguments are not needed.
void release (void* p) noexcept
{
    noteFree (Source::operatorNew, p);
    __real_free (p);
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // allocate() reports failure by throwing; this form must return null instead. The attempt has
    // been counted by then.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

namespace lumeno::test
{
const char* getAllocationKindName (AllocationKind kind) noexcept
{
    // Without a default label, a compiler can warn about a kind that has no name here.
    switch (kind)
    {
        case AllocationKind::unattributed: return "unattributed";
        case AllocationKind::graphBuffers: return "JUCE graph buffers";
        case AllocationKind::filterDesign: return "filter design";
        case AllocationKind::scaleMessage: return "scale message";
        case AllocationKind::stateChange:  return "mode state change";
        case AllocationKind::numKinds:     break;
    }

    return "?";
}

// Applies to frees too: a block is booked under the kind in force when it is freed, not the one it
// was allocated under.
ScopedAllocationKind::ScopedAllocationKind (AllocationKind kind) noexcept : previous (currentKind)
{
    currentKind = kind;
}

ScopedAllocationKind::~ScopedAllocationKind()
{
    // Restoring the previous kind, rather than unattributed, keeps an enclosing scope in force.
    currentKind = previous;
}

ScopedAllocationCounter::ScopedAllocationCounter (AllocationSources sources) noexcept
    : wasCounting (countingOnThisThread), wasCountingCAllocator (countingCAllocator)
{
    // The totals are copied before counting is switched on, so they are the zero point for this
    // counter.
    for (std::size_t k = 0; k < numKinds; ++k)
    {
        startAllocations[k] = allocationsOnThisThread[k];
        startFrees[k] = freesOnThisThread[k];
        startPosts[k] = postsOnThisThread[k];
    }

    countingOnThisThread = true;
    // A nested counter that leaves out the C allocator hides those calls from the outer counter as
    // well while it lives.
    countingCAllocator = sources == AllocationSources::all;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    // Counting goes on if an outer counter had it on, and the outer one keeps what was counted in
    // between.
    countingOnThisThread = wasCounting;
    countingCAllocator = wasCountingCAllocator;
}

// Allocations and frees of all kinds together, so one new and its delete give 2. Posts are not
// included; getPosts() reports them.
std::size_t ScopedAllocationCounter::getCount() const noexcept
{
    std::size_t count = 0;

    for (std::size_t k = 0; k < numKinds; ++k)
        count += getAllocations ((AllocationKind) k) + getFrees ((AllocationKind) k);

    return count;
}

std::size_t ScopedAllocationCounter::getAllocations (AllocationKind kind) const noexcept
{
    // A total of 40 at the start and 43 now gives 3. The total is the calling thread's, so ask on
    // the thread that made the counter.
    return allocationsOnThisThread[(std::size_t) kind] - startAllocations[(std::size_t) kind];
}

std::size_t ScopedAllocationCounter::getFrees (AllocationKind kind) const noexcept
{
    // Can exceed the allocations, since blocks made before the counter started count when they are
    // freed.
    return freesOnThisThread[(std::size_t) kind] - startFrees[(std::size_t) kind];
}

std::size_t ScopedAllocationCounter::getPosts (AllocationKind kind) const noexcept
{
    return postsOnThisThread[(std::size_t) kind] - startPosts[(std::size_t) kind];
}
} // namespace lumeno::test
