#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  Keeps a top-level window of the program's own on the screen when its size changes: a
    window that grew keeps its top-left corner, so growing can push its right or bottom edge,
    and with it the title bar's buttons, past the edge of the screen.

    The window, its native frame (when the windowing system gives one) and its title bar
    included, is kept within the user area of the display it was on before the change (the
    part of the display that panels and docks leave free): it moves by the least that brings
    it within. Along an axis on which it is larger than the area it cannot fit: its top, or its
    left edge, goes to the area's, which keeps the title bar and its left end on the screen.

    Message thread.
*/
namespace WindowOnScreen
{
/** The window's bounds moved by the least that puts them within the area; along an axis on
    which they are larger than the area, their start at the area's start. */
juce::Rectangle<int> fitWithin (juce::Rectangle<int> window, juce::Rectangle<int> area);

/** The bounds of a component on the desktop, with its native frame when it has one. */
juce::Rectangle<int> outerBounds (const juce::Component& window);

/** Moves the component on the desktop so that its outer bounds fit within the user area of
    the display that `outerBoundsBefore` lay on most (fitWithin). Does nothing when it already
    fits, or when the component is not on the desktop. */
void keepWithinDisplay (juce::Component& window, juce::Rectangle<int> outerBoundsBefore);
} // namespace WindowOnScreen
