/*
 * Keeps one typeface per weight in a shared table that is filled from font files and read whenever
 * text is drawn. Loading has to succeed before a font is requested, and after a release it has to
 * run again.
 */
#include "ArtFonts.h"

#include <array>

namespace artgen
{

namespace
{
    // The order must match the enumerators of Weight, because get() uses the weight as the index.
    constexpr std::array<const char*, 4> fileNames { "Poppins-Light.ttf", "Poppins-Regular.ttf",
                                                     "Poppins-Medium.ttf", "Poppins-SemiBold.ttf" };

    std::array<juce::Typeface::Ptr, fileNames.size()>& typefaces()
    {
        static std::array<juce::Typeface::Ptr, fileNames.size()> loaded;
        return loaded;
    }
}

bool ArtFonts::load (const juce::File& fontFolder, juce::String& error)
{
    for (size_t i = 0; i < fileNames.size(); ++i)
    {
        const auto file = fontFolder.getChildFile (fileNames[i]);
        juce::MemoryBlock data;

        if (! file.loadFileAsData (data) || data.getSize() < 12)
        {
            error = "cannot read the font " + file.getFullPathName();
            return false;
        }

        // Slots are filled as the loop goes, so a failure at a later file leaves the earlier
        // typefaces loaded.
        typefaces()[i] = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());

        if (typefaces()[i] == nullptr)
        {
            error = "not a usable font: " + file.getFullPathName();
            return false;
        }
    }

    return true;
}

void ArtFonts::release()
{
    for (auto& typeface : typefaces())
        typeface = nullptr;
}

juce::Font ArtFonts::get (Weight weight, float height)
{
    const auto& typeface = typefaces()[(size_t) weight];
    jassert (typeface != nullptr);
    return juce::Font (typeface).withHeight (height);
}

} // namespace artgen
