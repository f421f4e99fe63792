#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  The colours of a toolkit text field. The outline keeps its colour with the keyboard focus,
    and no field draws JUCE's inner shadow. */
struct TextFieldColours
{
    juce::Colour text, background, highlight, highlightedText, outline, caret;

    void applyTo (juce::TextEditor& field) const
    {
        field.setColour (juce::TextEditor::textColourId, text);
        field.setColour (juce::TextEditor::backgroundColourId, background);
        field.setColour (juce::TextEditor::highlightColourId, highlight);
        field.setColour (juce::TextEditor::highlightedTextColourId, highlightedText);
        field.setColour (juce::TextEditor::outlineColourId, outline);
        field.setColour (juce::TextEditor::focusedOutlineColourId, outline);
        field.setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
        field.setColour (juce::CaretComponent::caretColourId, caret);
    }
};
