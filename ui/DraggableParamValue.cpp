/*
 * Shows a parameter's value as text that drags like a slider and turns into a text editor on a
 * double-click. The parameter, display target, font and text function are passed to the child
 * editor as well, so that both work from the same settings. Such changes only mark the layout as
 * stale; getLayout rebuilds the glyphs when paint next asks for them. While the editor is visible
 * paint draws nothing, and losing the keyboard focus hides it again.
 */
#include "ui/DraggableParamValue.h"

#include <cmath>

namespace
{
/** The union of the glyphs' boxes (baseline less ascent, font height), leaving out glyphs of
    no width or of a font of no height; empty for none. */
juce::Rectangle<float> glyphBox (juce::GlyphArrangement& glyphs, int start, int end)
{
    juce::Rectangle<float> box;
    bool any = false;

    for (int i = start; i < end; ++i)
    {
        const auto bounds = glyphs.getGlyph (i).getBounds();

        if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
            continue;

        box = any ? box.getUnion (bounds) : bounds;
        any = true;
    }

    return box;
}
} // namespace

DraggableParamValue::DraggableParamValue()
    : OrvoSlider (juce::Slider::RotaryHorizontalVerticalDrag)
{
    // Starts from the editor's font, so the text does not change its look when editing begins.
    // Equal fonts also mean that the label is laid out in one run with the value.
    font = editor.getFont();
    labelFont = font;

    editor.setColourAndRefresh (juce::TextEditor::textColourId, stateColours[2]);
    editor.setColourAndRefresh (juce::TextEditor::highlightColourId, juce::Colour (0xff44c7ff));
    editor.setColourAndRefresh (juce::TextEditor::highlightedTextColourId, juce::Colour (0xff000000));
    editor.setColourAndRefresh (juce::CaretComponent::caretColourId, juce::Colour (0xff44c7ff));
    editor.setIndents (0, 0);
    editor.setJustification (juce::Justification::centred);

    // Added without being shown: it stays hidden until a double-click.
    addChildComponent (editor);
    refreshDisplay();
}

DraggableParamValue::~DraggableParamValue()
{
    displayTarget.set (nullptr, nullptr);
}

void DraggableParamValue::setParameter (juce::RangedAudioParameter* newParameter, TargetedUndoManagerReference* reference)
{
    OrvoSlider::setParameter (newParameter, reference);
    editor.setParameter (newParameter, reference);
    refreshDisplay();
}

void DraggableParamValue::setDisplayTarget (kelp::ParamMapper* mapper, juce::RangedAudioParameter* displayParameter)
{
    displayTarget.set (mapper, displayParameter);
    editor.setDisplayTarget (mapper, displayParameter);
    refreshDisplay();
}

void DraggableParamValue::setFont (const juce::Font& newFont)
{
    // Compared before `font` changes: a label font that matched the value's follows it, while one
    // set apart is kept.
    if (labelFont == font)
        labelFont = newFont;

    font = newFont;
    editor.applyFontToAllText (newFont, true);
    refreshDisplay();
}

void DraggableParamValue::setTextFromValueFunction (ParameterDisplayTarget::ValueToText function)
{
    // Copied here first, because the move below leaves `function` unspecified.
    valueToText = function;
    editor.valueToText = std::move (function);
    editor.updateText();
    refreshDisplay();
}

void DraggableParamValue::refreshDisplay()
{
    // Only marked, so several changes before the next paint cost one layout.
    layoutNeeded = true;
    repaint();
}

juce::BorderSize<int> DraggableParamValue::getPadding() const
{
    // A text area at (10, 5) of 70 x 20 in a component of 100 x 30 gives top 5, left 10, bottom 5
    // and right 20.
    return { textArea.getY(), textArea.getX(), getHeight() - textArea.getBottom(), getWidth() - textArea.getRight() };
}

//==============================================================================
const juce::GlyphArrangement& DraggableParamValue::getLayout()
{
    if (layoutNeeded)
    {
        layoutNeeded = false;
        layOutText();
    }

    return glyphs;
}

void DraggableParamValue::layOutText()
{
    // Cleared before the parameter is looked up, so that without one no old text remains.
    glyphs.clear();
    auto* shown = displayTarget.choose (getParameter());

    if (shown == nullptr)
        return;

    const auto value = ParameterDisplayTarget::valueText (*shown, valueToText);

    if (! showLabel)
    {
        glyphs.addLineOfText (font, value, 0.0f, 0.0f);
    }
    else
    {
        const auto label = ParameterDisplayTarget::labelText (*shown, spaceBeforeLabel);

        if (labelFont == font)
        {
            glyphs.addLineOfText (font, value + label, 0.0f, 0.0f);
        }
        else
        {
            glyphs.addLineOfText (font, value, 0.0f, 0.0f);
            // The label starts where the value's glyphs end: after a value 24 wide, at x = 24.
            // Both are laid out from the origin and moved into place together below.
            glyphs.addLineOfText (labelFont, label, glyphBox (glyphs, 0, glyphs.getNumGlyphs()).getRight(), 0.0f);
        }
    }

    // Without a text area the whole component serves, by the same test as in resized.
    const auto area = textArea.getWidth() > 0 && textArea.getHeight() > 0 ? textArea : getLocalBounds();
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), (float) area.getX(), (float) area.getY(),
                          (float) area.getWidth(), (float) area.getHeight(), justification);

    // Text whose baseline falls between pixels draws blurred.
    if (glyphs.getNumGlyphs() > 0)
    {
        const auto baseline = glyphs.getGlyph (0).getBaselineY();
        const auto top = glyphBox (glyphs, 0, glyphs.getNumGlyphs()).getY();
        // Rounds the ascent, then the baseline: with the baseline at 14.3 and the top at 4.6, the
        // ascent 9.7 becomes 10, 14.6 becomes 15, and the text moves down by 0.7.
        const auto delta = std::round (std::round (baseline - top) + top) - baseline;

        if (! juce::approximatelyEqual (delta, 0.0f))
            glyphs.moveRangeOfGlyphs (0, -1, 0.0f, delta);
    }
}

// The index into stateColours, the strongest state first: disabled 3, pressed 2, under the mouse
// 1, at rest 0.
int DraggableParamValue::getState() const
{
    if (! isEnabled())
        return 3;

    if (isMouseButtonDown())
        return 2;

    return isMouseOver() ? 1 : 0;
}

void DraggableParamValue::paint (juce::Graphics& g)
{
    if (getParameter() == nullptr || editor.isVisible())
        return;

    g.setColour (stateColours[(size_t) getState()]);
    getLayout().draw (g);
}

void DraggableParamValue::resized()
{
    // With a text area set, the editor keeps the bounds it was given.
    if (textArea.getWidth() <= 0 || textArea.getHeight() <= 0)
        editor.setBounds (0, 0, getWidth() + 2, getHeight());

    refreshDisplay();
}

//==============================================================================
void DraggableParamValue::updateLinkedSprite()
{
    if (linkedSprite == nullptr)
        return;

    // Follows getState's order but has no disabled row. Pressed comes first, so the sprite stays
    // on row 2 while a drag leaves the component.
    const auto row = isMouseButtonDown() ? 2 : isMouseOver() ? 1 : 0;

    // Repaints only on a real change, since every mouse handler below ends up here.
    if (linkedSprite->frameColumn != 0 || linkedSprite->frameRow != row)
    {
        linkedSprite->frameColumn = 0;
        linkedSprite->frameRow = row;
        linkedSprite->repaint();
    }
}

void DraggableParamValue::mouseEnter (const juce::MouseEvent& e)
{
    OrvoSlider::mouseEnter (e);
    updateLinkedSprite();
}

void DraggableParamValue::mouseExit (const juce::MouseEvent& e)
{
    OrvoSlider::mouseExit (e);
    updateLinkedSprite();
}

void DraggableParamValue::mouseDown (const juce::MouseEvent& e)
{
    OrvoSlider::mouseDown (e);
    updateLinkedSprite();
}

void DraggableParamValue::mouseUp (const juce::MouseEvent& e)
{
    OrvoSlider::mouseUp (e);
    updateLinkedSprite();
}

void DraggableParamValue::mouseDoubleClick (const juce::MouseEvent&)
{
    // Not juce::Slider's: a double-click edits the value instead of returning the default.
    if (! isEnabled())
        return;

    // Shown first, because a hidden component cannot take the keyboard focus. Selecting everything
    // lets the first key typed replace the old value.
    editor.setVisible (true);
    editor.grabKeyboardFocus();
    editor.selectAll();
}

void DraggableParamValue::focusOfChildComponentChanged (juce::Component::FocusChangeType cause)
{
    OrvoSlider::focusOfChildComponentChanged (cause);

    // Children count here, so the focus moving into the editor keeps it open.
    if (! hasKeyboardFocus (true))
        editor.setVisible (false);
}
