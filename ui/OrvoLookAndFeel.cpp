/*
 * Draws scroll-bar thumbs and text fields, and supplies slider geometry when JUCE asks for it. A
 * text field's background and outline share the rectangle from textFieldArea, so fill and stroke
 * follow the same edge. The slider methods ask an OrvoSlider for its own numbers and leave other
 * sliders to JUCE's defaults.
 */
#include "ui/OrvoLookAndFeel.h"

#include "ui/OrvoSlider.h"

void OrvoLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                                     bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                                     bool isMouseDown)
{
    // The bar's own colour, not one inherited from its parents.
    const auto colour = scrollbar.findColour (juce::ScrollBar::thumbColourId, false)
                            .withAlpha (isMouseOver || isMouseDown ? thumbAlphaActive : thumbAlphaRest);

    // The 4 matches thumbThickness and centres the thumb across the bar: a vertical bar 12 wide
    // gets it 4 in from x. Change both together.
    const auto thumb = isScrollbarVertical
        ? juce::Rectangle<float> ((float) x + (float) (width - 4) / 2.0f, (float) thumbStartPosition, thumbThickness, (float) thumbSize)
        : juce::Rectangle<float> ((float) thumbStartPosition, (float) y + (float) (height - 4) / 2.0f, (float) thumbSize, thumbThickness);

    g.setColour (colour);
    g.fillRoundedRectangle (thumb, 2.0f);
}

juce::Rectangle<float> OrvoLookAndFeel::textFieldArea (int width, int height)
{
    // The half-pixel inset puts the one-pixel outline on whole pixels: at width 100 the area runs
    // from 0.5 to 99.5, so the stroke covers 0 to 100. jmax keeps an empty field from getting a
    // negative size.
    return { 0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1) };
}

void OrvoLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto colour = editor.findColour (juce::TextEditor::backgroundColourId);

    if (colour.getAlpha() == 0)
        return;

    g.setColour (colour);
    g.fillRoundedRectangle (textFieldArea (width, height), textFieldCornerSize);
}

void OrvoLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The same outline with or without keyboard focus.
    const auto colour = editor.findColour (juce::TextEditor::outlineColourId);

    if (colour.getAlpha() == 0)
        return;

    g.setColour (colour);
    g.drawRoundedRectangle (textFieldArea (width, height), textFieldCornerSize, 1.0f);
}

int OrvoLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    if (auto* orvoSlider = dynamic_cast<OrvoSlider*> (&slider))
        return orvoSlider->getThumbRadius();

    return juce::LookAndFeel_V4::getSliderThumbRadius (slider);
}

juce::Slider::SliderLayout OrvoLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    auto layout = juce::LookAndFeel_V2::getSliderLayout (slider);

    // Only the slider bounds are replaced; the text box bounds stay as JUCE computed them.
    if (auto* orvoSlider = dynamic_cast<OrvoSlider*> (&slider))
        layout.sliderBounds = orvoSlider->getSliderBounds();

    return layout;
}
