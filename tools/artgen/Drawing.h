#pragma once

#include "ArtFonts.h"
#include "resources/Palette.h"

/*  Drawing helpers shared by the painters: text set in Poppins with letter spacing, note
    names with drawn accidentals, and the few shapes that recur (panels, pills, soft shadows).
    All coordinates are single-resolution pixels.
*/
namespace artgen::draw
{

//==============================================================================
/** Width of a line of text, with `tracking` extra pixels between letters (none after the last). */
float textWidth (const juce::Font& font, const juce::String& text, float tracking = 0.0f);

/** Height of a capital letter of the font: what all-capital labels are centred on. */
float capHeight (const juce::Font& font);

/** The ink of a line of text set from x 0 on its baseline at y 0. */
juce::Rectangle<float> inkBounds (const juce::Font& font, const juce::String& text, float tracking = 0.0f);

/** One line of text at a baseline. */
void textAt (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
             float x, float baseline, float tracking = 0.0f);

/** One line of text placed in an area: horizontally by the justification, vertically with its
    capitals centred (or its baseline on the bottom edge for Justification::bottom). */
void text (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
           juce::Rectangle<float> area, juce::Justification justification, float tracking = 0.0f);

/** The largest font of the weight, no taller than maxHeight, whose text fits maxWidth. */
juce::Font fitFont (Weight weight, float maxHeight, const juce::String& text, float maxWidth, float tracking = 0.0f);

/** Words wrapped into the width of the area from its top; returns the height used. */
float paragraph (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                 juce::Rectangle<float> area, float lineHeight);

/** Lines a paragraph needs in a width. */
int paragraphLines (const juce::String& text, const juce::Font& font, float width);

//==============================================================================
/** A note name such as "c-sharp" or "b-flat": a capital letter and an accidental. */
struct NoteName
{
    juce::String letter;
    int accidental = 0;   // -1 flat, 0 natural, +1 sharp
};

NoteName parseNoteName (const juce::String& imageName);

float noteNameWidth (const NoteName& note, const juce::Font& font);

/** Draws the letter in the font and the accidental as a drawn sign (Poppins has none). */
void noteName (juce::Graphics& g, const NoteName& note, const juce::Font& font, juce::Colour colour,
               float x, float baseline);

/** A sharp or flat sign whose capital-height box starts at x and sits on the baseline. */
void accidental (juce::Graphics& g, int accidental, float x, float baseline, float size, juce::Colour colour);
float accidentalWidth (int accidental, float size);

//==============================================================================
/** A soft shadow under a shape: a few widening, fading copies (cheap to compress). */
void softShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius, juce::Point<float> offset);

/** A filled rounded rectangle with an inside hairline. */
void box (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill,
          juce::Colour outline, float outlineWidth = 1.0f);

} // namespace artgen::draw
