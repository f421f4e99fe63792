#pragma once

#include "ui/ParameterControl.h"
#include "ui/ParameterDisplayTarget.h"

#include <array>
#include <optional>

/*  A text box bound to one host parameter: it shows the parameter's value (with its unit
    unless showLabel is off) and, when the user types a value and presses Return or leaves
    the box, sets the parameter to it through the editor's undo history: one change gesture
    and one step named "EditableParamValue change " + the parameter's name.

    What is read: a number with an optional unit of the shown parameter's unit family,
    converted to the parameter's own unit ("0.5 s" in a box in ms is 500 ms; TypedValueText),
    or a word (a choice name, a switch's "no"); either then goes through the parameter's own
    text-to-value conversion, or textToValue when the owner sets one, and the same clamping
    and mapping. Text that names no value ("abc", nothing, a lone sign, a number followed by
    an unknown unit or other text, and "inf", "-inf" or "nan", unless the parameter shows
    that very word) changes nothing. A value equal to the current one adds no step. After
    every commit of typed text the box shows the value the parameter then holds: the value
    taken, clamped to the range, or unchanged. Leaving the box without having typed commits
    nothing, so a value shown rounded is never written back rounded.

    Display target: a node parameter that a kelp::ParamMapper drives from the host
    parameter. The box then shows the node's value in the node's units and maps a typed
    value back through the mapper's entry for that parameter to the host value that
    produces it (a value beyond the entry's range gives the end of the host range; floor and
    ceiling are not inverted). A node parameter among none of the mapper's entries makes a
    commit set the host parameter to its plain value 0.

    The text follows every change of the shown parameter, whichever thread made it, at the
    next tick of the parameter watcher, never while the box is inside its own commit.

    Interaction state, 0 normal, 1 mouse over, 2 focused, 3 disabled (itself or a parent),
    sets the box's alpha from stateAlphas.

    Message thread.
*/
class EditableParamValue : public juce::TextEditor,
                           public ParameterControl
{
public:
    static constexpr int fontStyle = 2;
    static constexpr float fontHeight = 11.0f;
    static constexpr float fontExtraKerning = 0.07f;

    EditableParamValue();
    ~EditableParamValue() override;

    /** Binds the box (null unbinds) and shows the value. */
    void setParameter (juce::RangedAudioParameter* newParameter, TargetedUndoManagerReference* reference);

    /** Shows, and takes values in, the node parameter (nulls clear the target). */
    void setDisplayTarget (kelp::ParamMapper* mapper, juce::RangedAudioParameter* displayParameter);
    kelp::ParamMapper* getDisplayMapper() const { return displayTarget.getMapper(); }
    juce::RangedAudioParameter* getDisplayParameter() const { return displayTarget.getParameter(); }

    /** Shows the shown parameter's current value; empty when there is none. */
    void updateText();

    /** Sets the colour and shows the text again in it (text takes its colour when inserted). */
    void setColourAndRefresh (int colourId, juce::Colour colour);

    /** Applies the typed text (see above). */
    void commitText();

    int getInteractionState() const noexcept { return interactionState; }

    void focusGained (juce::Component::FocusChangeType cause) override;
    void focusLost (juce::Component::FocusChangeType cause) override;
    void enablementChanged() override;
    void returnPressed() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    ParameterDisplayTarget::ValueToText valueToText;            // given the value in the shown parameter's units
    std::function<float (const juce::String& text)> textToValue;  // returns the shown parameter's units
    std::array<float, 4> stateAlphas { 1.0f, 1.0f, 1.0f, 1.0f };
    bool showLabel = true;
    bool spaceBeforeLabel = false;

protected:
    void refreshFromParameter() override { updateText(); }

private:
    void updateInteractionState();

    /** The normalised host value that the text asks for; nothing when it names no value. */
    std::optional<float> readTypedValue (juce::RangedAudioParameter& p, const juce::String& text) const;

    ParameterDisplayTarget displayTarget { [this] { updateText(); } };
    int interactionState = 0;
    juce::String shownText;   // what updateText last put into the box

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditableParamValue)
};
