#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/*  A picture of a program's top-level window, read back from the X server: what the user
    would see, window frame included, with no window manager needed. Main thread. */
namespace WindowShot
{
/** A pointer step made through the X server before the picture: a move, or a move and a
    click of the left button, at a point of the content (see cropContent). */
struct PointerStep
{
    bool click = false;
    juce::Point<int> contentPoint;
};

struct Request
{
    juce::String title;                  // the window's name (WM_NAME)
    juce::StringArray command;           // the program and its arguments
    juce::Point<int> contentSize;        // the part of the window to keep (see crop)
    int timeoutMilliseconds = 30000;
    int settleMilliseconds = 2000;       // after the window appears, for its first paints
    std::vector<PointerStep> pointerSteps;   // made in order after the settling, each given time to show
};

/** Starts the command, waits for a viewable window with the title, lets it paint, makes the
    pointer steps (the server's XTEST extension moves the real pointer), reads the window,
    stops the program. A failure (no display, no window in time) gives a null image and the
    reason in `error`. */
juce::Image capture (const Request& request, juce::String& error);

/** Starts the command and times its first paint: the milliseconds from just before the start
    to the first moment three rows across the window's content (see cropContent) hold a few
    colours, read every millisecond or so. Stops the program. Below 0,
    with the reason in `error`, when the window does not appear or paint in time. */
double timeFirstPaint (const Request& request, juce::String& error);

/** The content of a framed window: contentSize wide and high, centred horizontally and
    resting on the bottom edge less the side frame's width (a title bar lies above the
    content, an equal frame on the other three sides). Null when it does not fit. */
juce::Image cropContent (const juce::Image& window, juce::Point<int> contentSize);

/** How many different colours the image holds, counted up to `limit`: a picture of one
    colour is blank. */
int countColours (const juce::Image& image, int limit);
} // namespace WindowShot
