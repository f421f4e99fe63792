#pragma once

#include "ui/EditableParamValue.h"

/*  The small pop-up that shows a knob's value while the knob is pressed and for a moment
    after, and in which the user can type a value: a background picture with one value box
    on it. The owning OrvoSlider makes it, places it beside itself as a child of its own
    parent (so it may lie outside the slider) and binds its box; the owner places the box.

    Timing: show() stops the hide countdown and, when hidden, fades in (Fades::fadeIn);
    the owner starts the countdown (startTimer with hideDelayMilliseconds) when the knob is
    released; when it runs out the editor fades out, unless the keyboard focus is inside it.
    Focus entering the editor stops the countdown and focus leaving it starts it again, so
    the editor stays while the user types and goes hideDelayMilliseconds after Return.

    Message thread only.
*/
class ValueEditor : public juce::Component,
                    public juce::Timer,
                    public ComponentWithControlParameter
{
public:
    static constexpr int hideDelayMilliseconds = 1500;

    ValueEditor();
    ~ValueEditor() override;

    /** The box's parameter: the pop-up counts as a control of the same host parameter. */
    juce::AudioProcessorParameter* getControlParameter() override { return editor.getParameter(); }

    /** Stops the countdown; fades in when hidden. */
    void show();

    /** The countdown ran out: fades out unless hidden or focused inside. */
    void timerCallback() override;

    void focusOfChildComponentChanged (juce::Component::FocusChangeType cause) override;

    /** The background picture stretched over the bounds. */
    void paint (juce::Graphics& g) override;
    void resized() override {}

    juce::String backgroundImageName;
    EditableParamValue editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueEditor)
};
