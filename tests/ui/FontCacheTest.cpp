/*
 * Checks which embedded Poppins face FontCache gives for a style code, how it treats heights, and
 * that it can be built again after deletion. Names alone would not prove that a face draws, so the
 * tests also render text into an image and count its pixels.
 */
#include "ui/FontCache.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
int inkedPixels (const juce::Font& font)
{
    juce::Image image (juce::Image::ARGB, 80, 40, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText ("Ag", image.getBounds(), juce::Justification::centred);

    int inked = 0;

    // Counts pixels more than about half opaque on a canvas that starts transparent, which leaves
    // out the faint edges of the glyphs.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            inked += image.getPixelAt (x, y).getAlpha() > 0x80 ? 1 : 0;

    return inked;
}

TEST (FontCache, EachStyleCodeIsItsEmbeddedPoppinsFace)
{
    const std::pair<int, const char*> styles[] = {
        { FontCache::light, "Light" }, { FontCache::regular, "Regular" }, { FontCache::italic, "Italic" },
        { FontCache::medium, "Medium" }, { FontCache::semiBold, "SemiBold" },
        { 0, "Regular" }, { 6, "Regular" }, { -1, "Regular" },   // no such code: Regular
    };

    for (const auto& [code, style] : styles)
    {
        const auto font = FontCache::getFont (code, 12.0f);
        EXPECT_EQ (font.getTypefaceName(), "Poppins") << "code " << code;
        EXPECT_EQ (font.getTypefaceStyle(), style) << "code " << code;
        // Drawn at 24 and not 12, so that thin strokes too give well over the 20 solid pixels
        // asked for.
        EXPECT_GT (inkedPixels (font.withHeight (24.0f)), 20) << "code " << code;   // no system font needed
    }
}

TEST (FontCache, HeightsAboveZeroAreKeptAndOthersGiveFourteen)
{
    const auto small = FontCache::getFont (FontCache::regular, 11.0f);
    const auto large = FontCache::getFont (FontCache::regular, 16.0f);
    EXPECT_FLOAT_EQ (small.getHeight(), 11.0f);
    EXPECT_FLOAT_EQ (large.getHeight(), 16.0f);
    EXPECT_EQ (small.getTypefacePtr(), large.getTypefacePtr());   // one typeface, made once

    // NaN compares false with every number: a test for "height above zero" sends it to 14, while a
    // test for "height of zero or less" would let it through.
    for (const auto height : { 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN() })
        EXPECT_FLOAT_EQ (FontCache::getFont (FontCache::medium, height).getHeight(), 14.0f) << height;
}

TEST (FontCache, ANewCacheAfterDeletionMakesItsTypefacesAgain)
{
    const auto before = FontCache::getFont (FontCache::semiBold, 12.0f);
    FontCache::deleteInstance();
    // Asked without creating, since getInstance or getFont would make a new cache and hide whether
    // the old one went.
    EXPECT_EQ (FontCache::getInstanceWithoutCreating(), nullptr);

    const auto after = FontCache::getFont (FontCache::semiBold, 12.0f);
    EXPECT_EQ (after.getTypefaceStyle(), "SemiBold");
    EXPECT_GT (inkedPixels (after.withHeight (24.0f)), 20);
}
} // namespace
