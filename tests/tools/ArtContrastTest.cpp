#include "LumenoBinaryData.h"
#include "resources/PaletteContrast.h"
#include "support/ContrastReading.h"

#include <gtest/gtest.h>

/*  Legibility of the interface: every pairing of text and ground that the palette lists
    reaches WCAG 2's 4.5:1 (3:1 for text of something switched off), and the labels as the art
    tool actually drew them reach it too, read from the embedded pictures the way a contrast
    checker reads a screenshot: the ground is the region's commonest colour, the text the
    pixel that stands furthest from it. */
namespace
{
TEST (ArtContrast, RatioFollowsWcagTwo)
{
    struct Case { juce::Colour text, ground; double ratio; };
    const Case cases[] {
        { juce::Colours::white, juce::Colours::black, 21.0 },
        { juce::Colours::black, juce::Colours::white, 21.0 },
        { juce::Colour (0xff767676), juce::Colours::white, 4.54 },   // the usual threshold grey
        { juce::Colour (0xff777777), juce::Colours::white, 4.48 },
        { juce::Colour (0xff123456), juce::Colour (0xff123456), 1.0 },
        { juce::Colours::white.withAlpha (0.5f), juce::Colours::black, 5.32 },   // composed first: #808080
    };

    for (const auto& c : cases)
        EXPECT_NEAR (palette::contrastRatio (c.text, c.ground), c.ratio, 0.01)
            << c.text.toDisplayString (true).toStdString() << " on " << c.ground.toDisplayString (true).toStdString();
}

TEST (ArtContrast, EveryTextPairingOfThePaletteIsReadable)
{
    for (const auto& pair : palette::textPairs())
        EXPECT_GE (palette::contrastRatio (pair.text, pair.ground), pair.minimum) << pair.use;
}

TEST (ArtContrast, SwitchedOffTextReadsDimmerThanLabelsOnEveryGround)
{
    for (const auto ground : { palette::surface, palette::well, palette::panel, palette::band })
        EXPECT_LT (palette::contrastRatio (palette::textOff, ground), 0.75 * palette::contrastRatio (palette::textDim, ground))
            << ground.toDisplayString (false).toStdString();
}

//==============================================================================
juce::Image picture (const char* resource)
{
    int size = 0;
    const auto* data = LumenoBinaryData::getNamedResource (resource, size);
    return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
}

struct Label
{
    const char* what;
    const char* resource;
    int rows;              // of the sheet
    int row;
    juce::Rectangle<int> region;   // in the frame, single resolution
    juce::Colour ground;   // under a sprite's transparent parts
    double minimum;
};

const Label labels[] {
    // The background: the names under the knobs, the display and footer labels, the A4 field.
    { "TRANSITION", "background_png", 1, 0, { 37, 566, 177, 16 }, palette::surface, palette::readable },
    { "SUSTAIN", "background_png", 1, 0, { 261, 466, 95, 16 }, palette::surface, palette::readable },
    { "STRENGTH", "background_png", 1, 0, { 378, 586, 135, 16 }, palette::surface, palette::readable },
    { "FORMANT", "background_png", 1, 0, { 581, 586, 135, 16 }, palette::surface, palette::readable },
    { "MIX", "background_png", 1, 0, { 739, 466, 95, 16 }, palette::surface, palette::readable },
    { "PITCH", "background_png", 1, 0, { 881, 567, 177, 16 }, palette::surface, palette::readable },
    { "GROUP", "background_png", 1, 0, { 14, 662, 56, 28 }, palette::band, palette::readable },
    { "MODE", "background_png", 1, 0, { 800, 662, 60, 28 }, palette::band, palette::readable },
    { "A4 =", "background_png", 1, 0, { 744, 92, 40, 18 }, palette::well, palette::readable },

    // Sprites, over what the editor shows beneath them.
    { "SET SCALE", "setscale_png", 2, 0, { 0, 0, 60, 14 }, palette::tuneGlowPeak, palette::readable },
    { "SET SCALE, off", "setscale_png", 2, 1, { 0, 0, 60, 14 }, palette::well, palette::readableOff },
    { "TUNE subtitle", "tuneheader_png", 2, 0, { 0, 22, 104, 14 }, palette::surface, palette::readable },
    { "SHIFT subtitle", "shiftheader_png", 2, 0, { 0, 22, 104, 14 }, palette::surface, palette::readable },
    { "SHIFT title, off", "shiftheader_png", 2, 1, { 0, 0, 104, 22 }, palette::surface, palette::readableOff },
    { "REALTIME", "realtime_png", 5, 0, { 0, 0, 56, 14 }, palette::well, palette::readable },
    { "LOW LATENCY", "lowlatency_png", 5, 0, { 0, 0, 84, 14 }, palette::well, palette::readable },
    { "LOW LATENCY, disabled", "lowlatency_png", 5, 4, { 0, 0, 84, 14 }, palette::well, palette::readableOff },
    { "HQ, disabled", "hq_png", 5, 4, { 0, 0, 22, 14 }, palette::well, palette::readableOff },
    { "module power, disabled", "powerbutton_png", 7, 6, { 0, 0, 42, 43 }, palette::surface, palette::readableOff },
    { "link, disabled", "linkbutton_png", 5, 4, { 0, 0, 23, 23 }, palette::surface, palette::readableOff },
    { "fine steps, disabled", "finebutton_png", 5, 4, { 0, 0, 23, 23 }, palette::surface, palette::readableOff },
    { "group digit", "groupbutton1_png", 6, 0, { 4, 4, 27, 27 }, palette::band, palette::readable },
    { "MAJ PENT", "majpentset_png", 4, 0, { 0, 0, 68, 18 }, palette::well, palette::readable },
    { "NOTES", "vantrelnoteslabel_png", 2, 0, { 0, 0, 36, 12 }, palette::well, palette::readable },
    { "C#/Db out of the scale", "keylabelcsharp_png", 3, 1, { 0, 0, 69, 24 }, palette::blackKeyOut, palette::readable },
    { "size XS", "guisizexs_png", 3, 0, { 0, 0, 13, 16 }, palette::band, palette::readable },
    { "size DEFAULT", "guisizedefault_png", 3, 0, { 0, 0, 44, 16 }, palette::band, palette::readable },
};

TEST (ArtContrast, LabelsAsDrawnAreReadable)
{
    for (const auto& label : labels)
    {
        SCOPED_TRACE (label.what);
        const auto sheet = picture (label.resource);
        ASSERT_TRUE (sheet.isValid());

        const auto frameHeight = sheet.getHeight() / label.rows;
        const auto frame = sheet.getClippedImage ({ 0, label.row * frameHeight, sheet.getWidth(), frameHeight });
        EXPECT_GE (lumeno::test::readContrast (frame, label.region, label.ground).ratio, label.minimum);
    }
}
} // namespace
