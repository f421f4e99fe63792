#pragma once

#include <juce_graphics/juce_graphics.h>

/*  Line icons, drawn into a square box with round caps and joins. The stroke width is given in
    single-resolution pixels so that icons of one family share one weight.
*/
namespace artgen::icon
{
    using Box = juce::Rectangle<float>;

    void power (juce::Graphics&, Box, juce::Colour, float stroke);
    void undo (juce::Graphics&, Box, juce::Colour, float stroke);
    void redo (juce::Graphics&, Box, juce::Colour, float stroke);
    void chevron (juce::Graphics&, Box, juce::Colour, float stroke, bool pointsRight);
    void save (juce::Graphics&, Box, juce::Colour, float stroke);
    void help (juce::Graphics&, Box, juce::Colour, float stroke);
    void speaker (juce::Graphics&, Box, juce::Colour, float stroke);
    void plus (juce::Graphics&, Box, juce::Colour, float stroke);
    void minus (juce::Graphics&, Box, juce::Colour, float stroke);
    void cross (juce::Graphics&, Box, juce::Colour, float stroke);
    void link (juce::Graphics&, Box, juce::Colour, float stroke);
    void trash (juce::Graphics&, Box, juce::Colour, float stroke);
    void lock (juce::Graphics&, Box, juce::Colour, float stroke);
    void reset (juce::Graphics&, Box, juce::Colour, float stroke);
    void search (juce::Graphics&, Box, juce::Colour, float stroke);
    void folder (juce::Graphics&, Box, juce::Colour, float stroke, bool withPlus);
    void document (juce::Graphics&, Box, juce::Colour, float stroke, bool withPlus);
    void star (juce::Graphics&, Box, juce::Colour, float stroke, bool filled);
    void home (juce::Graphics&, Box, juce::Colour, float stroke);
    void history (juce::Graphics&, Box, juce::Colour, float stroke);
    void chat (juce::Graphics&, Box, juce::Colour, float stroke);
    void listen (juce::Graphics&, Box, juce::Colour, float stroke);
    void pencil (juce::Graphics&, Box, juce::Colour, float stroke);
    void arrowOut (juce::Graphics&, Box, juce::Colour, float stroke);   // export
    void arrowIn (juce::Graphics&, Box, juce::Colour, float stroke);    // import
    void sort (juce::Graphics&, Box, juce::Colour, float stroke);
    void autoClose (juce::Graphics&, Box, juce::Colour, float stroke);
    void fineSteps (juce::Graphics&, Box, juce::Colour, float stroke);

    /** The product's mark: a sung line snapping onto the steps of a scale, in a ring. */
    void mark (juce::Graphics&, Box, juce::Colour ring, juce::Colour line, float stroke);

    /** A mouse pointer arrow with its tip at the box's top-left. */
    void pointer (juce::Graphics&, Box, juce::Colour fill, juce::Colour outline);
}
