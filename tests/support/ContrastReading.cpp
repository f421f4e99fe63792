/*
 * Tallies the colours in a picture region, takes the most frequent as the ground and the tallied
 * colour with the highest ratio against it as the text, however few pixels that colour has.
 */
#include "support/ContrastReading.h"

#include "resources/PaletteContrast.h"

#include <map>
#include <ostream>

namespace lumeno::test
{
ContrastReading readContrast (const juce::Image& image, juce::Rectangle<int> region, juce::Colour under)
{
    std::map<juce::uint32, int> counts;
    const auto inside = region.getIntersection (image.getBounds());

    for (int y = inside.getY(); y < inside.getBottom(); ++y)
        for (int x = inside.getX(); x < inside.getRight(); ++x)
            ++counts[under.overlaidWith (image.getPixelAt (x, y)).getARGB()];

    ContrastReading reading;

    // A region that is empty or lies wholly outside the image gives the default reading, ratio 1.
    if (counts.empty())
        return reading;

    // The map is ordered by ARGB value and the first maximum is kept, so with 50 pixels each of
    // 0xff000000 and 0xffffffff the ground is black.
    const auto commonest = std::max_element (counts.begin(), counts.end(),
                                             [] (const auto& a, const auto& b) { return a.second < b.second; });
    reading.ground = reading.text = juce::Colour (commonest->first);

    for (const auto& entry : counts)
    {
        const auto colour = juce::Colour (entry.first);
        const auto ratio = palette::contrastRatio (colour, reading.ground);

        if (ratio > reading.ratio)
        {
            reading.ratio = ratio;
            reading.text = colour;
        }
    }

    return reading;
}

void PrintTo (const ContrastReading& reading, std::ostream* os)
{
    *os << juce::String (reading.ratio, 2) << ":1 (" << reading.text.toDisplayString (false) << " on "
        << reading.ground.toDisplayString (false) << ")";
}
} // namespace lumeno::test

void juce::PrintTo (const Colour& colour, std::ostream* os)
{
    *os << colour.toDisplayString (true);
}
