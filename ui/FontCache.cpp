/*
 * Creates typefaces from the embedded framework resources on first use and keeps one per style for
 * later calls. getFont() goes through the singleton to getTypeface(), which finds the data by the
 * name from getResourceName().
 */
#include "ui/FontCache.h"

#include "presets/ProcessWideServices.h"
#include "ui/EmbeddedResources.h"

JUCE_IMPLEMENT_SINGLETON (FontCache)

FontCache::FontCache()
{
    ProcessWideServices::registerService ([] { FontCache::deleteInstance(); });
}

FontCache::~FontCache()
{
    clearSingletonInstance();
}

const char* FontCache::getResourceName (int style)
{
    switch (style)
    {
        case light:    return "PoppinsLight_ttf";
        case italic:   return "PoppinsItalic_ttf";
        case medium:   return "PoppinsMedium_ttf";
        case semiBold: return "PoppinsSemiBold_ttf";
        case regular:
        default:       return "PoppinsRegular_ttf";
    }
}

juce::Typeface::Ptr FontCache::getTypeface (int style)
{
    // Style 0 and anything outside the array become regular, which also keeps the index below in
    // range.
    if (! juce::isPositiveAndBelow (style, (int) typefaces.size()) || style == 0)
        style = regular;

    auto& typeface = typefaces[(size_t) style];

    if (typeface == nullptr)
    {
        const auto table = EmbeddedResources::frameworkTable();
        int numBytes = 0;
        const auto* data = table.getNamedResource != nullptr ? table.getNamedResource (getResourceName (style), numBytes)
                                                             : nullptr;

        // When the data is absent the slot stays null, so the next request for this style tries
        // again.
        if (data != nullptr && numBytes > 0)
            typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) numBytes);
    }

    return typeface;
}

juce::Font FontCache::getFont (int style, float height)
{
    const auto typeface = getInstance()->getTypeface (style);
    // Without a typeface the text still draws, in JUCE's default font. A height of 0 or less keeps
    // the font's own height.
    const auto font = typeface != nullptr ? juce::Font (typeface) : juce::Font();
    return height > 0.0f ? font.withHeight (height) : font;
}
