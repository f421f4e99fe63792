#pragma once

#include <juce_graphics/juce_graphics.h>

/*  The one palette of the interface: the art tool draws every picture from it, and the
    toolkit and the editor take from it the colours they draw with themselves (text, fields,
    pop-up panels, the key-detection slider's thumb). Flat fills; gradients only for the two
    display glows and shadows, so the sheets stay small when compressed.

    Text keeps at least 4.5:1 (WCAG 2, AA) against what it is drawn on, in the composed
    editor; text that stands for something switched off keeps 3:1 (PaletteContrast.h lists
    every pairing, and a test holds them to it).
*/
namespace palette
{
    // Surfaces, darkest first.
    inline const juce::Colour surface     { 0xff121316 };   // editor background
    inline const juce::Colour well        { 0xff0d0e10 };   // recessed displays and fields
    inline const juce::Colour panel       { 0xff18191d };   // cards and pop-up panels
    inline const juce::Colour raised      { 0xff222328 };   // knob caps, key pads, buttons
    inline const juce::Colour raisedHover { 0xff2a2b31 };
    inline const juce::Colour band        { 0xff15161a };   // the header and footer bands
    inline const juce::Colour card        { 0xff1c1d22 };   // tooltips and value bubbles
    inline const juce::Colour keyboardCard { 0xff16171b };

    // Key pads: in the scale, out of it.
    inline const juce::Colour whiteKey    { 0xff2b2c33 };
    inline const juce::Colour blackKey    { 0xff202126 };
    inline const juce::Colour whiteKeyOut { 0xff1a1b1f };
    inline const juce::Colour blackKeyOut { 0xff121316 };

    // Lines and text, dimmest first.
    inline const juce::Colour lineFaint   = raised;         // the set-scale grid, unlit tracks and outlines
    inline const juce::Colour line        { 0xff393a3f };   // outlines, tracks, disabled parts, pop-up outlines
    inline const juce::Colour outline     { 0xff4a4d61 };   // field outlines
    inline const juce::Colour textOff     { 0xff686a76 };   // text of what is switched off
    inline const juce::Colour textDim     { 0xff9194a1 };   // labels
    inline const juce::Colour textMid     { 0xffa3a6b5 };
    inline const juce::Colour textBright  { 0xffe8e9ef };

    // The hairlines and rims of the background's panels and fields, keys and knobs.
    inline const juce::Colour hairline    { 0xff1f2025 };   // panel edges, the bands' rules
    inline const juce::Colour wellOutline { 0xff26272c };   // the preset, pitch reference and mode fields
    inline const juce::Colour gridEdge    { 0xff1c1d21 };   // above and below the set-scale grid
    inline const juce::Colour rim         { 0xff34353d };   // keys in the scale, tooltips
    inline const juce::Colour knobTrack   { 0xff25262b };
    inline const juce::Colour knobRim     { 0xff2e2f35 };
    inline const juce::Colour displayWell { 0xff090a0c };   // the formant display
    inline const juce::Colour displayRim  { 0xff1d1e23 };
    inline const juce::Colour scaleMark   { 0xff24252a };   // its dotted lines; a dimmed divider
    inline const juce::Colour plateOff    { 0xff17181b };   // detection buttons while the module is off

    // Accents: lavender for pitch correction and selections, cyan for the shifter, warm for
    // "on" (power) and for warnings.
    inline const juce::Colour lavender    { 0xffe9d4ff };
    inline const juce::Colour cyan        { 0xffa3e9ff };
    inline const juce::Colour warm        { 0xffffb35c };

    // Text being edited in the editor's value boxes: selected text on its highlight, and the
    // caret of the shifter's value labels.
    inline const juce::Colour selectedTextOnMid  { 0xff0d0d0d };   // on a textMid highlight
    inline const juce::Colour selectedTextOnCyan { 0xff1d1d1d };   // on a cyan highlight
    inline const juce::Colour valueLabelCaret    { 0xff656773 };

    // The displays' glows, at their brightest (the middle of the picture).
    inline constexpr float tuneGlowStrength = 0.14f;
    inline constexpr float shiftGlowStrength = 0.16f;
    inline const juce::Colour tuneGlowPeak = well.overlaidWith (lavender.withAlpha (tuneGlowStrength));
    inline const juce::Colour shiftGlowPeak = well.overlaidWith (cyan.withAlpha (shiftGlowStrength));
}
