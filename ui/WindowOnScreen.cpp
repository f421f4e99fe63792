/*
 * Corrects a window's position after a resize. The outer rectangle, frame included, is fitted into
 * the display's user area one axis at a time, and the resulting offset is applied to the window.
 * The size is never changed.
 */
#include "ui/WindowOnScreen.h"

namespace
{
/** The start of a span of this length moved by the least that puts it within [areaStart,
    areaEnd), or the area's start when it is longer. */
int fitSpan (int start, int length, int areaStart, int areaEnd)
{
    if (length >= areaEnd - areaStart || start < areaStart)
        return areaStart;

    // In an area from 0 to 1920, a span of 400 starting at 1700 moves to 1520.
    return juce::jmin (start, areaEnd - length);
}

juce::BorderSize<int> frameOf (const juce::Component& window)
{
    if (auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;

    return {};
}
} // namespace

juce::Rectangle<int> WindowOnScreen::fitWithin (juce::Rectangle<int> window, juce::Rectangle<int> area)
{
    return window.withPosition (fitSpan (window.getX(), window.getWidth(), area.getX(), area.getRight()),
                                fitSpan (window.getY(), window.getHeight(), area.getY(), area.getBottom()));
}

juce::Rectangle<int> WindowOnScreen::outerBounds (const juce::Component& window)
{
    return frameOf (window).addedTo (window.getScreenBounds());
}

void WindowOnScreen::keepWithinDisplay (juce::Component& window, juce::Rectangle<int> outerBoundsBefore)
{
    // The earlier bounds choose the display, since a grown window may now lie mostly on a
    // neighbouring one.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (outerBoundsBefore);

    if (display == nullptr || ! window.isOnDesktop())
        return;

    const auto outer = outerBounds (window);
    const auto fitted = fitWithin (outer, display->userArea);

    // Only the difference is applied, because the component's own position does not include the
    // frame.
    if (fitted != outer)
        window.setTopLeftPosition (window.getPosition() + (fitted.getPosition() - outer.getPosition()));
}
