#pragma once

#include "presets/ActionTarget.h"
#include "ui/ComponentWithControlParameter.h"
#include "ui/ParameterWatcher.h"

#include <juce_audio_processors/juce_audio_processors.h>

class TargetedUndoManagerReference;

/*  What every control bound to one host parameter shares: the binding, the mirror of the
    parameter's value, and the edit road through the editor's undo history.

    Binding. The control watches the parameter while bound. It holds the parameter only
    while the processor that owns it (the processor of the undo reference given with it)
    lives: deleting that processor before the control is safe, the control then counts as
    unbound. Without an undo reference the caller keeps the parameter alive. The undo
    reference is not owned: it must outlive the control (the editor holds both).

    Mirror. A change made on any thread refreshes the control on the message thread at the
    next tick of the parameter watcher (the editor's, found through the undo reference's
    processor or, without one, the processor that lists the parameter; else the control's
    own), once however many changes came. The refresh reads
    the parameter's current value and sends nothing back. The thread that changes the
    parameter only marks the watcher's row, never reaching the control, whose derived parts
    may be going while a host automates and the window closes.

    Edits. beginEdit starts the parameter's change gesture and names a new transaction in the
    current history (prefix + the parameter's name); performEdit sends one value, undoably
    through the reference when there is one, directly otherwise, and nothing at all when the
    value equals the parameter's; endEdit ends the gesture on the parameter it began on.
    Unbinding ends an open gesture.

    Message thread.
*/
class ParameterControl : public ComponentWithControlParameter
{
public:
    ParameterControl();
    ~ParameterControl() override;

    /** The bound parameter. */
    juce::AudioProcessorParameter* getControlParameter() override { return getParameter(); }

    /** The bound parameter; null when none, or once the processor that owns it is gone. */
    juce::RangedAudioParameter* getParameter() const;
    TargetedUndoManagerReference* getUndoManagerReference() const noexcept { return undoManagerReference; }

    /** Equal within float precision: exactly, when either is not finite; otherwise within
        the smallest normal float, or the float epsilon times the larger magnitude. */
    static bool approximatelyEqual (float a, float b) noexcept;

protected:
    /** Moves the reaction to the parameter (null unbinds) and keeps the reference. Does not
        refresh: the control reads the value itself. */
    void bind (juce::RangedAudioParameter* newParameter, TargetedUndoManagerReference* reference);
    void unbind() { bind (nullptr, nullptr); }

    void beginEdit (const juce::String& transactionPrefix);
    void performEdit (float newNormalisedValue);
    void endEdit();

    /** Shows the parameter's current value (also when unbound). */
    virtual void refreshFromParameter() = 0;

private:
    juce::RangedAudioParameter* parameter = nullptr;
    decltype (ActionTarget::processor) parameterOwner;   // weakly, as undo actions hold their instance
    bool ownerIsKnown = false;
    TargetedUndoManagerReference* undoManagerReference = nullptr;
    juce::RangedAudioParameter* gestureParameter = nullptr;
    ParameterWatcher::Reaction reaction { [this] (int) { refreshFromParameter(); } };

    JUCE_DECLARE_NON_COPYABLE (ParameterControl)
};
