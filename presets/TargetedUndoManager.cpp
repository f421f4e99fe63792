/*
 * Only passes the two limits to juce::UndoManager, which does the pruning itself.
 */
#include "presets/TargetedUndoManager.h"

TargetedUndoManager::TargetedUndoManager() : juce::UndoManager (maxUnitsToKeep, minTransactionsToKeep) {}
