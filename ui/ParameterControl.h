#pragma once

#include "presets/ActionTarget.h"
#include "ui/ComponentWithControlParameter.h"
#include "ui/ParameterRefreshPoller.h"

#include <juce_audio_processors/juce_audio_processors.h>

class TargetedUndoManagerReference;

/*  What every control bound to one host parameter shares: the binding, the mirror of the
    parameter's value, and the edit road through the editor's undo history.

    Binding. The control listens to the parameter while bound. It holds the parameter only
    while the processor that owns it (the processor of the undo reference given with it)
    lives: deleting that processor before the control is safe, the control then counts as
    unbound. Without an undo reference the caller keeps the parameter alive. The undo
    reference is not owned: it must outlive the control (the editor holds both).

    Mirror. A change made on the message thread refreshes the control at once; a change made
    on any other thread only marks the control, and the shared ParameterRefreshPoller
    refreshes it on the message thread within one tick. The refresh reads the parameter's
    current value, never the one handed to the listener, and sends nothing back.

    Edits. beginEdit starts the parameter's change gesture and names a new transaction in the
    current history (prefix + the parameter's name); performEdit sends one value, undoably
    through the reference when there is one, directly otherwise, and nothing at all when the
    value equals the parameter's; endEdit ends the gesture on the parameter it began on.
    Unbinding ends an open gesture.

    Message thread, except parameterValueChanged (any thread).
*/
class ParameterControl : public juce::AudioProcessorParameter::Listener,
                         public ComponentWithControlParameter,
                         public ParameterRefreshPoller::Client
{
public:
    ParameterControl();
    ~ParameterControl() override;

    /** The bound parameter. */
    juce::AudioProcessorParameter* getControlParameter() override { return getParameter(); }

    /** Any thread. */
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    /** The bound parameter; null when none, or once the processor that owns it is gone. */
    juce::RangedAudioParameter* getParameter() const;
    TargetedUndoManagerReference* getUndoManagerReference() const noexcept { return undoManagerReference; }

    /** Equal within float precision: exactly, when either is not finite; otherwise within
        the smallest normal float, or the float epsilon times the larger magnitude. */
    static bool approximatelyEqual (float a, float b) noexcept;

protected:
    /** Moves the listener to the parameter (null unbinds) and keeps the reference. Does not
        refresh: the control reads the value itself. */
    void bind (juce::RangedAudioParameter* newParameter, TargetedUndoManagerReference* reference);
    void unbind() { bind (nullptr, nullptr); }

    void beginEdit (const juce::String& transactionPrefix);
    void performEdit (float newNormalisedValue);
    void endEdit();

private:
    juce::RangedAudioParameter* parameter = nullptr;
    decltype (ActionTarget::processor) parameterOwner;   // weakly, as undo actions hold their instance
    bool ownerIsKnown = false;
    TargetedUndoManagerReference* undoManagerReference = nullptr;
    juce::RangedAudioParameter* gestureParameter = nullptr;
    juce::SharedResourcePointer<ParameterRefreshPoller> poller;

    JUCE_DECLARE_NON_COPYABLE (ParameterControl)
};
