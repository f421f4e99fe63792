#pragma once

#include <juce_core/juce_core.h>

namespace kelp
{
/*  What a node needs of the processor that owns its graph: the lock that guards every
    node's state against the other threads. The plug-in processor holds it for each block,
    preparation and reset; a node takes it through its parent pointer (Processor::setParent),
    so the graph library never needs to know the processor above it.
*/
class NodeParent
{
public:
    virtual ~NodeParent() = default;

    /** The recursive state lock. Any thread; the object lives as long as the parent. */
    virtual const juce::CriticalSection& getStateLock() const noexcept = 0;
};
} // namespace kelp
