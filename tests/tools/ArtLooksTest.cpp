#include "LumenoBinaryData.h"
#include "resources/PaletteContrast.h"

#include <gtest/gtest.h>

/*  Where the art puts its text inside a picture, read from the embedded pictures: numbers
    centred in their circles, and both names of a black key on its label. */
namespace
{
juce::Image frame (const char* resource, int rows, int row)
{
    int size = 0;
    const auto* data = LumenoBinaryData::getNamedResource (resource, size);
    const auto sheet = data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();

    if (! sheet.isValid())
        return {};

    const auto h = sheet.getHeight() / rows;
    return sheet.getClippedImage ({ 0, row * h, sheet.getWidth(), h });
}

/** The pixels of a frame, composed over a ground, that are at least as light as `ink`
    nearly is: the text, without the darker outlines and fills around it. Their centre and
    extent. */
struct Ink
{
    juce::Rectangle<int> bounds;
    juce::Point<float> centre;
};

Ink inkOf (const juce::Image& image, juce::Colour ground, juce::Colour ink)
{
    const auto threshold = 0.5 * (palette::relativeLuminance (ground) + palette::relativeLuminance (ink));
    Ink result;
    double weight = 0.0, sx = 0.0, sy = 0.0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (palette::relativeLuminance (ground.overlaidWith (image.getPixelAt (x, y))) < threshold)
                continue;

            result.bounds = result.bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                    : result.bounds.getUnion ({ x, y, 1, 1 });
            weight += 1.0;
            sx += x + 0.5;
            sy += y + 0.5;
        }
    }

    if (weight > 0.0)
        result.centre = { (float) (sx / weight), (float) (sy / weight) };

    return result;
}

TEST (ArtLooks, GroupNumbersSitInTheMiddleOfTheirCircles)
{
    const char* const buttons[] { "groupbutton1_png", "groupbutton2_png", "groupbutton3_png", "groupbutton4_png" };

    for (const auto* button : buttons)
    {
        SCOPED_TRACE (button);
        const auto picture = frame (button, 6, 0);
        ASSERT_TRUE (picture.isValid());

        // The box of the digit's ink, not its weight: a "1" or a "4" carries more ink on one side.
        const auto digit = inkOf (picture, palette::band, palette::textDim).bounds.toFloat();
        EXPECT_NEAR (digit.getCentreY(), picture.getHeight() * 0.5f, 0.75f);
        EXPECT_NEAR (digit.getCentreX(), picture.getWidth() * 0.5f, 1.0f);
    }
}

TEST (ArtLooks, BlackKeysCarryTheirSharpAndFlatNames)
{
    // A black key's label holds two names ("C#/Db"): about twice a white key's one letter
    // with its sign; in every state.
    const auto width = [] (const char* resource, int row)
    {
        return inkOf (frame (resource, 3, row), palette::blackKeyOut, palette::textDim).bounds.getWidth();
    };

    for (int row = 0; row < 3; ++row)
    {
        SCOPED_TRACE (row);
        const auto white = width ("keylabelc_png", row);
        ASSERT_GT (white, 0);

        for (const auto* black : { "keylabelcsharp_png", "keylabeldsharp_png", "keylabelfsharp_png", "keylabelgsharp_png",
                                   "keylabelasharp_png" })
            EXPECT_GT (width (black, row), 3 * white) << black;
    }
}
} // namespace
