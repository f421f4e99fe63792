#pragma once

#include "resources/Palette.h"

#include <cmath>
#include <vector>

/*  Legibility of the palette: WCAG 2 contrast, and every pairing of text and ground that the
    art draws and the toolkit and the editor write, with the ratio each must keep. Read by
    the tests that hold the palette and the drawn pictures to it.
*/
namespace palette
{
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

    /** Every pairing of text and ground the interface draws. Made on each call: JUCE's named
        colours are not yet made while static objects are. */
    inline std::vector<TextPair> textPairs()
    {
        return {
            // The art.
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

            // What the toolkit and the editor write themselves, on the art's grounds.
            { "the credit screen's version line", textMid, surface, readable },
            { "the preset name in its field", textMid, well, readable },
            { "the pitch reference in its field", textDim, well, readable },
            { "the pitch reference under the mouse", textMid, well, readable },
            { "the pitch reference pressed", textBright, well, readable },
            { "the pitch reference, power off", textOff, well, readableOff },
            { "the pitch reference's selected text", selectedTextOnMid, textMid, readable },
            { "the shifter's values on their knobs", cyan, raised, readable },
            { "the shifter's values' selected text", selectedTextOnCyan, cyan, readable },
            { "a value typed into a knob's bubble", textMid, card, readable },
            { "pop-up titles and the preset list's folders", juce::Colours::white, panel, readable },
            { "pop-up messages and the preset list's items", textMid, panel, readable },
            { "the save dialog's name field", textMid, well, readable },
            { "the save dialog's selected name", textBright, well.overlaidWith (outline), readable },
            { "the save dialog's selected name, field unfocused", textBright, well.overlaidWith (outline.withMultipliedAlpha (0.5f)), readable },
        };
    }
}
