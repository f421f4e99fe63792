#pragma once

#include <juce_data_structures/juce_data_structures.h>

/*  An undo history of actions aimed at processors (TargetedUndoableAction). Every history,
    a group's shared one and an editor's private one alike, keeps up to 1000000 units and
    at least 200 transactions. Every action weighs at least one unit (a parameter edit one,
    a preset load ten), so a long session's history is bounded: the oldest transactions go
    once more than 200 are stored and their weight passes the limit.

    Thread safety: like juce::UndoManager, message thread only; the instance groups also
    clear a group's history from the thread on which its last member leaves.
*/
class TargetedUndoManager : public juce::UndoManager
{
public:
    static constexpr int maxUnitsToKeep = 1000000;
    static constexpr int minTransactionsToKeep = 200;

    TargetedUndoManager();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TargetedUndoManager)
};
