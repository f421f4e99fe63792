#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/*  Fonts drawn with the typefaces embedded in the framework's resource table, so every text
    of the editor uses the same Poppins family whatever fonts the system has. A typeface is
    made from its embedded file once per style and process, on the first request for it.

    Style codes: 1 Light, 2 Regular, 3 Italic, 4 Medium, 5 SemiBold. Any other code gives
    Regular; a typeface whose file is missing gives JUCE's default font.

    Message thread only; no lock. A juce::DeletedAtShutdown singleton that also goes with the
    other process-wide services when the last plug-in instance does.
*/
class FontCache : public juce::DeletedAtShutdown
{
public:
    enum Style
    {
        light = 1,
        regular = 2,
        italic = 3,
        medium = 4,
        semiBold = 5
    };

    /** The style's font at the height, or at JUCE's default height of 14 when the height is
        not above 0 (or not a number). */
    static juce::Font getFont (int style, float height);

    /** The embedded file of a style code: "PoppinsLight_ttf" ... "PoppinsSemiBold_ttf". */
    static const char* getResourceName (int style);

    FontCache();
    ~FontCache() override;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED (FontCache, false)

private:
    juce::Typeface::Ptr getTypeface (int style);

    std::array<juce::Typeface::Ptr, 6> typefaces;   // by style code; 0 unused

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FontCache)
};
