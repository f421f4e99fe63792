#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lumeno::test
{
/** What a contrast checker reads in a region of a picture: the ground is the region's
    commonest colour, the text the pixel that stands furthest from it (WCAG 2 contrast). A
    translucent pixel (a sprite's transparent parts) is composed over `under` first. */
struct ContrastReading
{
    juce::Colour ground, text;
    double ratio = 1.0;
};

ContrastReading readContrast (const juce::Image& image, juce::Rectangle<int> region,
                              juce::Colour under = juce::Colours::black);

void PrintTo (const ContrastReading& reading, std::ostream* os);
} // namespace lumeno::test

namespace juce
{
/** A colour in a failure message: its ARGB digits. */
void PrintTo (const Colour& colour, std::ostream* os);
} // namespace juce
