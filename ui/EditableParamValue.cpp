#include "ui/EditableParamValue.h"

#include "resources/Palette.h"
#include "ui/FontCache.h"
#include "ui/TypedValueText.h"

#include <cmath>

EditableParamValue::EditableParamValue()
{
    setBorder ({ 0, 0, 0, 0 });
    setJustification (juce::Justification::centredTop);

    const auto clear = juce::Colours::transparentBlack;
    const std::pair<int, juce::Colour> colours[] = {
        { juce::TextEditor::backgroundColourId, clear },
        { juce::TextEditor::textColourId, palette::textMid },
        { juce::TextEditor::highlightColourId, palette::outline },
        { juce::TextEditor::highlightedTextColourId, palette::textMid },
        { juce::TextEditor::outlineColourId, clear },
        { juce::TextEditor::focusedOutlineColourId, clear },
        { juce::TextEditor::shadowColourId, clear },
        { juce::CaretComponent::caretColourId, palette::outline },
    };

    for (const auto& [id, colour] : colours)
        setColourAndRefresh (id, colour);

    setFont (FontCache::getFont (fontStyle, fontHeight).withExtraKerningFactor (fontExtraKerning));
    updateInteractionState();
}

EditableParamValue::~EditableParamValue()
{
    displayTarget.set (nullptr, nullptr);
    unbind();
}

void EditableParamValue::setParameter (juce::RangedAudioParameter* newParameter, TargetedUndoManagerReference* reference)
{
    bind (newParameter, reference);
    updateText();
}

void EditableParamValue::setDisplayTarget (kelp::ParamMapper* mapper, juce::RangedAudioParameter* displayParameter)
{
    displayTarget.set (mapper, displayParameter);
    updateText();
}

void EditableParamValue::updateText()
{
    juce::String text;

    if (auto* shown = displayTarget.choose (getParameter()))
    {
        text = ParameterDisplayTarget::valueText (*shown, valueToText);

        if (showLabel)
            text += ParameterDisplayTarget::labelText (*shown, spaceBeforeLabel);
    }

    shownText = text;
    setText (text, true);
}

void EditableParamValue::setColourAndRefresh (int colourId, juce::Colour colour)
{
    setColour (colourId, colour);
    setText ({}, true);
    updateText();
}

//==============================================================================
std::optional<float> EditableParamValue::readTypedValue (juce::RangedAudioParameter& p, const juce::String& text) const
{
    auto& shown = *displayTarget.choose (&p);
    const auto reading = TypedValueText::read (text, shown.getLabel());

    if (reading.kind == TypedValueText::Reading::unreadable)
        return {};

    const auto readPlain = [&] (const juce::String& t)
    {
        return textToValue != nullptr ? textToValue (t) : shown.convertFrom0to1 (shown.getValueForText (t));
    };

    const auto plain = readPlain (reading.text);

    if (! std::isfinite (plain))
        return {};

    // Every conversion reads a word that names nothing as it reads no text at all, and JUCE's
    // number reader takes "inf" and "nan" for numbers that the range clamps: either would be
    // a jump to some end of the range. A word is taken when it reads as something else than
    // no text (a choice name) and not as such a number, is the very text shown for what it
    // reads ("Off", the first choice), or is one of the words a switch reads ("no").
    const auto mayNameNothing = reading.kind == TypedValueText::Reading::word
                                && (TypedValueText::readsAsNonFiniteNumber (reading.text)
                                    || approximatelyEqual (plain, readPlain ({})));

    if (mayNameNothing && ! (shown.isBoolean() && TypedValueText::isSwitchWord (reading.text)))
    {
        const auto shownForPlain = valueToText != nullptr ? valueToText (plain, 1000)
                                                          : shown.getText (shown.convertTo0to1 (plain), 1000);

        if (! shownForPlain.trim().equalsIgnoreCase (reading.text))
            return {};
    }

    float newValue;

    if (auto* mapper = displayTarget.getMapper())
    {
        const auto* entry = displayTarget.findEntry();
        const auto source = entry != nullptr ? mapper->sourceValueForTarget (*entry, shown.convertTo0to1 (plain)) : 0.0f;
        newValue = p.convertTo0to1 (source);
    }
    else
    {
        newValue = textToValue != nullptr ? p.convertTo0to1 (plain) : p.getValueForText (reading.text);
    }

    if (! std::isfinite (newValue))
        return {};

    return newValue;
}

void EditableParamValue::commitText()
{
    auto* p = getParameter();

    if (p == nullptr)
        return;

    const auto text = getText();

    // Nothing typed: a focus change alone writes nothing back.
    if (text == shownText)
        return;

    const auto newValue = readTypedValue (*p, text);

    // A value equal to the current one makes no step.
    if (newValue.has_value() && ! approximatelyEqual (*newValue, p->getValue()))
    {
        beginEdit ("EditableParamValue change ");
        performEdit (*newValue);
        endEdit();
    }

    // What the parameter holds now, not the text typed: the watcher's next tick hears nothing
    // when the text was refused or asked for the value the parameter already held.
    updateText();
}

//==============================================================================
void EditableParamValue::updateInteractionState()
{
    if (! isEnabled())
        interactionState = 3;
    else if (hasKeyboardFocus (false))
        interactionState = 2;
    else if (isMouseOver())
        interactionState = 1;
    else
        interactionState = 0;

    setAlpha (stateAlphas[(size_t) interactionState]);
}

void EditableParamValue::focusGained (juce::Component::FocusChangeType cause)
{
    juce::TextEditor::focusGained (cause);
    updateInteractionState();
}

void EditableParamValue::focusLost (juce::Component::FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    updateInteractionState();
    commitText();
    giveAwayKeyboardFocus();
}

void EditableParamValue::enablementChanged()
{
    juce::TextEditor::enablementChanged();
    updateInteractionState();
}

void EditableParamValue::returnPressed()
{
    // In place of the text editor's own return notification.
    commitText();
    giveAwayKeyboardFocus();
}

void EditableParamValue::mouseEnter (const juce::MouseEvent& e)
{
    juce::TextEditor::mouseEnter (e);
    updateInteractionState();
}

void EditableParamValue::mouseExit (const juce::MouseEvent& e)
{
    juce::TextEditor::mouseExit (e);
    updateInteractionState();
}
