/*
 * Keeps this object registered as a listener on the current history and moves the registration
 * when the history is replaced or released. Edits enter that history as actions; its change
 * messages come back through changeListenerCallback and are passed on.
 */
#include "presets/TargetedUndoManagerReference.h"

#include "presets/ChangeParameterAction.h"

#include <cmath>

TargetedUndoManagerReference::TargetedUndoManagerReference (PluginInstance& editorProcessor)
    : processor (editorProcessor)
{
}

TargetedUndoManagerReference::~TargetedUndoManagerReference()
{
    releaseUndoManager();
}

void TargetedUndoManagerReference::releaseUndoManager()
{
    if (undoManager == nullptr)
        return;

    // Must precede the delete, which leaves no history to call; one that is not owned lives on and
    // must not keep a pointer to this listener.
    undoManager->removeChangeListener (this);

    if (ownsUndoManager)
        delete undoManager;

    undoManager = nullptr;
    ownsUndoManager = false;
}

void TargetedUndoManagerReference::setUndoManager (TargetedUndoManager* manager, bool owned)
{
    // Handing back the history already held must not delete it on the way.
    if (manager != undoManager)
        releaseUndoManager();

    undoManager = manager;
    ownsUndoManager = owned && manager != nullptr;

    // After the same history is handed back this is a repeat, which JUCE's listener list ignores.
    if (undoManager != nullptr)
        undoManager->addChangeListener (this);

    sendChangeMessage();
}

void TargetedUndoManagerReference::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != nullptr && source == undoManager)
        sendSynchronousChangeMessage();
}

void TargetedUndoManagerReference::changeParameter (juce::RangedAudioParameter* parameter, float newValue)
{
    // A NaN has to stop here: it compares false with both bounds, so jlimit would pass it on.
    if (undoManager == nullptr || parameter == nullptr || ! std::isfinite (newValue))
        return;

    // The current value is read before the action runs; a newValue of 1.3 goes in as 1.0.
    undoManager->perform (new ChangeParameterAction (ActionTarget (&processor), parameter->getParameterIndex(),
                                                     parameter->getValue(), juce::jlimit (0.0f, 1.0f, newValue)));
}
