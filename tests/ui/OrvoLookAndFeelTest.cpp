/*
 * Checks the custom look-and-feel by calling its drawing and geometry methods directly, with no
 * window on screen. The drawing tests render into transparent images and read single pixels back,
 * so a pixel's alpha tells whether something was drawn there and how strongly. The geometry tests
 * compare thumb radii and layouts, using the stock JUCE look as the reference for plain sliders
 * and fixed numbers for sprite sliders. Each test builds its own look-and-feel and components, so
 * no state passes between them.
 */
#include "resources/Palette.h"
#include "support/TestDisplay.h"
#include "ui/OrvoLookAndFeel.h"
#include "ui/SpriteHorizontalSlider.h"
#include "ui/SpriteKnob.h"

#include <gtest/gtest.h>

namespace
{
using namespace lumeno::test;

struct Knob : SpriteKnob
{
};

// The empty paint is enough here, since the tests ask this slider only for geometry.
struct Linear : SpriteHorizontalSlider
{
    void paint (juce::Graphics&) override {}
};

// Stops at the first pixel with any alpha. Colour is ignored, so opaque black is not blank, while
// an image with no pixels is.
bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

TEST (OrvoLookAndFeel, ScrollBarThumbsAreThinAndFadeWithTheMouse)
{
    OrvoLookAndFeel lookAndFeel;
    juce::Component parent;
    juce::ScrollBar bar (true);
    parent.addAndMakeVisible (bar);
    bar.setColour (juce::ScrollBar::thumbColourId, palette::textMid);

    // Only the first entry names std::tuple; the element type is deduced from it, and the plain
    // braces after it convert to that type. Hover and press expect the same alpha, 0xd9 against
    // 0x99 at rest.
    for (const auto& [mouseOver, mouseDown, alpha] : { std::tuple { false, false, 0x99 }, { true, false, 0xd9 }, { false, true, 0xd9 } })
    {
        juce::Image image (juce::Image::ARGB, 20, 100, true);
        juce::Graphics g (image);
        lookAndFeel.drawScrollbar (g, bar, 0, 0, 20, 100, true, 10, 50, mouseOver, mouseDown);

        // The thumb starts at 10 and is 50 long, so it covers y 10 to 60 and 35 is its middle.
        // Four pixels centred in 20 span x 8 to 12, which leaves 6 and 13 outside.
        const auto thumb = image.getPixelAt (10, 35);
        EXPECT_EQ (thumb.getAlpha(), alpha);
        // ARGB pixels are stored premultiplied, so reading a translucent colour back can be off by
        // rounding; hence the tolerance of 2.
        EXPECT_NEAR (thumb.getRed(), palette::textMid.getRed(), 2);
        EXPECT_NEAR (thumb.getBlue(), palette::textMid.getBlue(), 2);
        EXPECT_EQ (image.getPixelAt (6, 35).getAlpha(), 0);    // 4 pixels wide, centred
        EXPECT_EQ (image.getPixelAt (13, 35).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (10, 5).getAlpha(), 0);    // no track
    }

    // The bar's own colour only: a parent's is not taken.
    juce::ScrollBar horizontal (false);
    parent.addAndMakeVisible (horizontal);
    parent.setColour (juce::ScrollBar::thumbColourId, juce::Colours::red);
    juce::Image image (juce::Image::ARGB, 100, 20, true);
    juce::Graphics g (image);
    lookAndFeel.drawScrollbar (g, horizontal, 0, 0, 100, 20, false, 10, 50, false, false);
    // Alpha is forced to full so that only the colour is compared; otherwise the translucent thumb
    // would differ from opaque red whatever its hue.
    EXPECT_NE (image.getPixelAt (35, 10).withAlpha ((juce::uint8) 0xff), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (35, 10).getAlpha(), 0x99);
    EXPECT_EQ (image.getPixelAt (35, 6).getAlpha(), 0);
}

TEST (OrvoLookAndFeel, TextFieldsDrawRoundedAndTransparentColoursDrawNothing)
{
    OrvoLookAndFeel lookAndFeel;
    juce::TextEditor editor;
    editor.setSize (60, 20);

    // Captures the editor by reference, so each call sees the colours set just before it.
    auto draw = [&] (bool background)
    {
        juce::Image image (juce::Image::ARGB, 60, 20, true);
        juce::Graphics g (image);

        if (background)
            lookAndFeel.fillTextEditorBackground (g, 60, 20, editor);
        else
            lookAndFeel.drawTextEditorOutline (g, 60, 20, editor);

        return image;
    };

    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    // The editor has no focus, so this red must not show; picking the focused colour by mistake
    // would make the outline image non-blank.
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::red);
    EXPECT_TRUE (isBlank (draw (true)));
    EXPECT_TRUE (isBlank (draw (false)));

    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::blue);
    const auto background = draw (true);
    EXPECT_EQ (background.getPixelAt (30, 10), juce::Colours::white);
    EXPECT_LT (background.getPixelAt (0, 0).getAlpha(), 0x40);   // rounded corner

    const auto outline = draw (false);
    EXPECT_EQ (outline.getPixelAt (30, 10).getAlpha(), 0);
    EXPECT_GT (outline.getPixelAt (30, 0).getAlpha(), 0x40);
    EXPECT_EQ (outline.getPixelAt (30, 0).getBlue(), 0xff);
}

TEST (OrvoLookAndFeel, FrameworkSlidersAnswerTheirOwnGeometry)
{
    OrvoLookAndFeel lookAndFeel;
    juce::LookAndFeel_V4 plain;

    juce::Slider jucesOwn (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    jucesOwn.setBounds (0, 0, 100, 10);
    // Half the height of 10 gives 5; at height 40 half would be 20, but the radius stops at 12.
    EXPECT_EQ (lookAndFeel.getSliderThumbRadius (jucesOwn), 5);
    jucesOwn.setSize (100, 40);
    EXPECT_EQ (lookAndFeel.getSliderThumbRadius (jucesOwn), 12);
    EXPECT_EQ (lookAndFeel.getSliderLayout (jucesOwn).sliderBounds, plain.getSliderLayout (jucesOwn).sliderBounds);
    EXPECT_EQ (lookAndFeel.getSliderLayout (jucesOwn).textBoxBounds, plain.getSliderLayout (jucesOwn).textBoxBounds);

    Knob knob;
    knob.setBounds (0, 0, 10, 10);
    // Half of this 10 pixel height would be 5, so 12 shows that the plain slider rule is not
    // applied to knobs.
    EXPECT_EQ (lookAndFeel.getSliderThumbRadius (knob), 12);
    EXPECT_EQ (lookAndFeel.getSliderLayout (knob).sliderBounds, juce::Rectangle<int> (0, 0, 10, 10));

    Linear linear;
    linear.setBounds (0, 0, 160, 20);
    // Runs after the bounds are set and before the layout is read.
    linear.setupTrackGeometry();
    EXPECT_EQ (lookAndFeel.getSliderThumbRadius (linear), 14);
    // In a height of 20, a 14 pixel track starting at y 3 leaves 3 pixels above and below; across,
    // it runs from 9 to 156 of 160.
    EXPECT_EQ (lookAndFeel.getSliderLayout (linear).sliderBounds, juce::Rectangle<int> (9, 3, 147, 14));
}
} // namespace
