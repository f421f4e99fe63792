#pragma once

#include "ArtImage.h"
#include "Drawing.h"
#include "Icons.h"

#include "resources/SpriteRows.h"

/*  The looks shared by the controls: the four states of a button and how a state colours
    its ink and its plate, the pill and icon buttons built from them, and the tooltip card.
*/
namespace artgen::look
{

/** A button's state, numbered as the rows of a plain button's sheet. */
enum class State
{
    normal = SpriteRows::Look::normal,
    over = SpriteRows::Look::over,
    down = SpriteRows::Look::down,
    disabled = SpriteRows::PlainButton::disabled
};

/** The state a row stands for in a look that starts at `firstRow`. */
inline State stateInLook (int row, int firstRow) { return (State) (row - firstRow); }

/** Ink of a quiet control (an icon or a text button) in a state. */
juce::Colour quietInk (State state);

/** The soft plate behind a quiet control that the mouse is over or pressing. */
void hoverPlate (juce::Graphics& g, juce::Rectangle<float> area, float corner, State state, juce::Colour accent = palette::lavender);

/** An icon button: a plate when hovered or pressed, the icon in the state's ink. */
using IconDrawer = std::function<void (juce::Graphics&, juce::Rectangle<float>, juce::Colour, float)>;
void iconButton (juce::Graphics& g, juce::Rectangle<float> area, State state, const IconDrawer& icon,
                 float iconSize, float stroke, juce::Colour accent = palette::lavender);

/** Kinds of pill buttons: quiet outline, the one primary action, a destructive action. */
enum class Pill
{
    outline,
    primary,
    warning
};

/** A rounded button with an optional icon before a capital label, centred as a pair. */
void pillButton (juce::Graphics& g, juce::Rectangle<float> area, Pill kind, State state, const juce::String& label,
                 const IconDrawer& icon = {}, float textHeight = 10.0f, juce::Colour accent = palette::lavender);

/** Capital labels share one letter spacing, proportional to their size. */
inline float tracking (float textHeight) { return textHeight * 0.12f; }

/** Where a tooltip's tail sits. */
enum class Edge
{
    top,
    bottom,
    left,
    right
};

/** A tooltip card with a soft shadow in the picture's margin and a tail at an edge, pointing
    at `tailAt` (a position along that edge); the title and text fill the card. */
void tooltipCard (juce::Graphics& g, juce::Rectangle<float> picture, const juce::String& title, const juce::String& text,
                  Edge tailEdge, float tailAt, juce::Colour accent);

inline constexpr float tooltipMargin = 10.0f;

} // namespace artgen::look
