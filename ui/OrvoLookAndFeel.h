#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  The framework's look-and-feel: JUCE's V4 with its default colours, plus thin rounded
    scroll-bar thumbs without track or buttons, rounded text fields, and the geometry of the
    framework's sliders (their own thumb radius and slider bounds). Message thread. */
class OrvoLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr juce::uint8 thumbAlphaActive = 0xd9;
    static constexpr juce::uint8 thumbAlphaRest = 0x99;
    static constexpr float thumbThickness = 4.0f;
    static constexpr float textFieldCornerSize = 4.0f;

    OrvoLookAndFeel() = default;

    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;
    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    int getSliderThumbRadius (juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

private:
    static juce::Rectangle<float> textFieldArea (int width, int height);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvoLookAndFeel)
};
