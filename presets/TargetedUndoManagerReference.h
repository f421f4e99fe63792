#pragma once

#include "presets/TargetedUndoManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

class PluginInstance;

/*  An editor's handle on its current undo history: its instance group's shared history,
    or a private one that the reference owns. The editor and its controls reach the history
    only through it, so that the editor can switch histories when its instance joins or
    leaves a group.

    As a broadcaster it tells its listeners (the editor) when the history is replaced
    (asynchronously) and, synchronously, whenever the history itself reports a change: a
    perform, undo, redo or clearing, made through this editor or another one sharing the
    history.

    Every action created through the reference is aimed at its processor. Message thread.
*/
class TargetedUndoManagerReference : public juce::ChangeBroadcaster,
                                     public juce::ChangeListener
{
public:
    explicit TargetedUndoManagerReference (PluginInstance& editorProcessor);
    ~TargetedUndoManagerReference() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Replaces the current history (null for none); an owned history is deleted when it
        is replaced or when the reference goes. */
    void setUndoManager (TargetedUndoManager* manager, bool owned);

    /** The current history; null until the editor sets one. */
    TargetedUndoManager* getUndoManager() const noexcept { return undoManager; }

    /** Performs and records, in the current history, the change of the parameter to the
        normalised value (clamped to 0..1). Ignored without a history or parameter, and
        for a value that is not finite. */
    void changeParameter (juce::RangedAudioParameter* parameter, float newValue);

    PluginInstance& processor;

private:
    void releaseUndoManager();

    TargetedUndoManager* undoManager = nullptr;
    bool ownsUndoManager = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TargetedUndoManagerReference)
};
