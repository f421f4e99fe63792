#pragma once

#include <juce_graphics/juce_graphics.h>

/*  The one palette of the interface art. Flat fills from this list; gradients only for the
    two display glows and shadows, so the sheets stay small when compressed.
*/
namespace artgen::palette
{
    // Surfaces, darkest first.
    inline const juce::Colour surface     { 0xff121316 };   // editor background
    inline const juce::Colour well        { 0xff0d0e10 };   // recessed displays and fields
    inline const juce::Colour panel       { 0xff18191d };   // cards
    inline const juce::Colour raised      { 0xff222328 };   // knob caps, key pads, buttons
    inline const juce::Colour raisedHover { 0xff2a2b31 };

    // Lines and text, dimmest first.
    inline const juce::Colour line        { 0xff393a3f };   // outlines, tracks, disabled parts
    inline const juce::Colour outline     { 0xff4a4d61 };   // field outlines
    inline const juce::Colour textDim     { 0xff656773 };
    inline const juce::Colour textMid     { 0xffa3a6b5 };
    inline const juce::Colour textBright  { 0xffe8e9ef };

    // Accents: lavender for pitch correction and selections, cyan for the shifter, warm for
    // "on" (power) and for warnings.
    inline const juce::Colour lavender    { 0xffe9d4ff };
    inline const juce::Colour cyan        { 0xffa3e9ff };
    inline const juce::Colour warm        { 0xffffb35c };
}
