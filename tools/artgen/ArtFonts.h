#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{

enum class Weight
{
    light,
    regular,
    medium,
    semiBold
};

/** The Poppins typefaces every text of the art is drawn with, made from the committed font files. */
class ArtFonts
{
public:
    /** Loads the typefaces from the font folder; false with a reason when a file is missing or unreadable. */
    static bool load (const juce::File& fontFolder, juce::String& error);

    /** Releases the typefaces (before JUCE shuts down). */
    static void release();

    /** The typeface at a height in single-resolution pixels (JUCE's height: ascent plus descent). */
    static juce::Font get (Weight weight, float height);
};

} // namespace artgen
