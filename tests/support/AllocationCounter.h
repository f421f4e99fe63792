#pragma once

#include <cstddef>

namespace lumeno::test
{
/** Counts heap calls, allocations (operator new, malloc, calloc, realloc, aligned_alloc)
    and frees (operator delete, free), made on the constructing thread while it lives, and
    the messages that thread posts to JUCE's message queue. The test executable replaces
    the global operator new and delete and wraps the C allocator at link time to make this
    work; other threads are never counted.

    A post is seen by the one-byte wake-up that JUCE's Linux message queue writes into its
    socket (write is wrapped at link time as well). The queue writes none while 128 wake-ups
    wait unread, so a test that counts posts keeps the message loop running. */
enum class AllocationSources
{
    all,
    /** Leaves the C allocator out: for stretches in which a JUCE AudioProcessorGraph meets
        a block of another length than the one before. JUCE 7.0.5's graph reallocates its
        output buffer (with malloc) on every change of the block length, which no code of
        ours can avoid. */
    operatorNewOnly
};

/** What the heap calls made on a thread are put down to, while a ScopedAllocationKind
    says so: the places where the audio path allocates by design. */
enum class AllocationKind
{
    unattributed,
    /** JUCE's AudioProcessorGraph reallocating its buffers for a block of a new length. */
    graphBuffers,
    /** The design and installation of new filter sections when a filter's parameter
        changes (the shifter's formant filters follow pitch and formant shift). */
    filterDesign,
    /** The message posted to the message thread when the key, scale or a note changes. */
    scaleMessage,
    /** The state change of a pitch-shift mode change: queued, and its apply step posted
        when the fade-out ends. */
    stateChange,
    numKinds
};

const char* getAllocationKindName (AllocationKind kind) noexcept;

/** Puts the calling thread's heap calls down to a kind while it lives. */
class ScopedAllocationKind
{
public:
    explicit ScopedAllocationKind (AllocationKind kind) noexcept;
    ~ScopedAllocationKind();

    ScopedAllocationKind (const ScopedAllocationKind&) = delete;
    ScopedAllocationKind& operator= (const ScopedAllocationKind&) = delete;

private:
    AllocationKind previous;
};

class ScopedAllocationCounter
{
public:
    explicit ScopedAllocationCounter (AllocationSources sources = AllocationSources::all) noexcept;
    ~ScopedAllocationCounter();

    /** Allocations and frees, of every kind. */
    std::size_t getCount() const noexcept;

    std::size_t getAllocations (AllocationKind kind) const noexcept;
    std::size_t getFrees (AllocationKind kind) const noexcept;

    /** Messages posted to JUCE's message queue (callAsync, an AsyncUpdater, a change
        message); not part of getCount. */
    std::size_t getPosts (AllocationKind kind) const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    static constexpr auto numKinds = (std::size_t) AllocationKind::numKinds;
    std::size_t startAllocations[numKinds], startFrees[numKinds], startPosts[numKinds];
    bool wasCounting, wasCountingCAllocator;
};

} // namespace lumeno::test
