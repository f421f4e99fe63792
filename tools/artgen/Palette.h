#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>

/*  The one palette of the interface art. Flat fills from this list; gradients only for the
    two display glows and shadows, so the sheets stay small when compressed.

    Text keeps at least 4.5:1 (WCAG 2, AA) against what it is drawn on, in the composed
    editor; text that stands for something switched off keeps 3:1. `textPairs` lists every
    pairing the art uses, and a test holds them to it.
*/
namespace artgen::palette
{
    // Surfaces, darkest first.
    inline const juce::Colour surface     { 0xff121316 };   // editor background
    inline const juce::Colour well        { 0xff0d0e10 };   // recessed displays and fields
    inline const juce::Colour panel       { 0xff18191d };   // cards
    inline const juce::Colour raised      { 0xff222328 };   // knob caps, key pads, buttons
    inline const juce::Colour raisedHover { 0xff2a2b31 };
    inline const juce::Colour band        { 0xff15161a };   // the header and footer bands
    inline const juce::Colour card        { 0xff1c1d22 };   // tooltips and value bubbles

    // Key pads: in the scale, out of it.
    inline const juce::Colour whiteKey    { 0xff2b2c33 };
    inline const juce::Colour blackKey    { 0xff202126 };
    inline const juce::Colour whiteKeyOut { 0xff1a1b1f };
    inline const juce::Colour blackKeyOut { 0xff121316 };

    // Lines and text, dimmest first.
    inline const juce::Colour line        { 0xff393a3f };   // outlines, tracks, disabled parts
    inline const juce::Colour outline     { 0xff4a4d61 };   // field outlines
    inline const juce::Colour textOff     { 0xff686a76 };   // text of what is switched off
    inline const juce::Colour textDim     { 0xff9194a1 };   // labels
    inline const juce::Colour textMid     { 0xffa3a6b5 };
    inline const juce::Colour textBright  { 0xffe8e9ef };

    // Accents: lavender for pitch correction and selections, cyan for the shifter, warm for
    // "on" (power) and for warnings.
    inline const juce::Colour lavender    { 0xffe9d4ff };
    inline const juce::Colour cyan        { 0xffa3e9ff };
    inline const juce::Colour warm        { 0xffffb35c };

    // The displays' glows, at their brightest (the middle of the picture).
    inline constexpr float tuneGlowStrength = 0.14f;
    inline constexpr float shiftGlowStrength = 0.16f;
    inline const juce::Colour tuneGlowPeak = well.overlaidWith (lavender.withAlpha (tuneGlowStrength));
    inline const juce::Colour shiftGlowPeak = well.overlaidWith (cyan.withAlpha (shiftGlowStrength));

    //==============================================================================
    /** WCAG 2 relative luminance of an opaque colour. */
    inline double relativeLuminance (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 channel)
        {
            const auto v = channel / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };

        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    }

    /** WCAG 2 contrast ratio of text on a ground (1 to 21); a translucent text colour is
        composed over the ground first. */
    inline double contrastRatio (juce::Colour text, juce::Colour ground)
    {
        const auto a = relativeLuminance (ground.overlaidWith (text)), b = relativeLuminance (ground);
        return (juce::jmax (a, b) + 0.05) / (juce::jmin (a, b) + 0.05);
    }

    inline constexpr double readable = 4.5;   // text of a working control or a label
    inline constexpr double readableOff = 3.0;   // text of what is switched off

    struct TextPair
    {
        const char* use;
        juce::Colour text, ground;
        double minimum;
    };

    /** Every pairing of text and ground the art draws. */
    inline const std::array<TextPair, 25> textPairs {{
        { "knob, display and footer labels on the editor", textDim, surface, readable },
        { "labels in the header and footer bands", textDim, band, readable },
        { "labels and values in wells (A4, modes)", textDim, well, readable },
        { "mode names, group digits and quiet buttons on cards", textDim, panel, readable },
        { "module subtitles on the editor", textDim, surface, readable },
        { "set-scale label in the tune display's glow", textMid, tuneGlowPeak, readable },
        { "formant label in the shift display's glow", textMid, shiftGlowPeak, readable },
        { "note buttons in the set-scale panel", textMid, well, readable },
        { "hovered buttons", textBright, raisedHover, readable },
        { "values and buttons on cards", textMid, panel, readable },
        { "tooltip text", textMid, card, readable },
        { "the credit screen's version line, which the editor writes", textMid, surface, readable },
        { "selected mode", cyan, well, readable },
        { "module titles", lavender, surface, readable },
        { "key names in the scale", lavender, whiteKey, readable },
        { "black key names in the scale", lavender, blackKey, readable },
        { "key names out of the scale", textDim, whiteKeyOut, readable },
        { "black key names out of the scale", textDim, blackKeyOut, readable },
        { "selected note button", well, lavender, readable },
        { "primary button", well, lavender, readable },
        { "warning text", warm, panel, readable },
        { "switched-off labels on the editor", textOff, surface, readableOff },
        { "switched-off labels in wells", textOff, well, readableOff },
        { "switched-off labels on cards", textOff, panel, readableOff },
        { "switched-off labels in the footer band", textOff, band, readableOff },
    }};
}
