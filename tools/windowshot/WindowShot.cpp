/*
 * Runs a program as a child process and watches its window over an X connection of its own, either
 * to time the first paint or to return a picture. Both entry points open the display first, start
 * the child, poll the window tree by name and read pixels from the server; a child that started is
 * killed before the display is closed. Failures come back as a null image or a negative time, with
 * the reason in `error`. The content's place is worked out from the window's size by
 * contentOffset, which the paint timing, the pointer steps and the cropping share.
 */
#include "WindowShot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <set>

namespace WindowShot
{
namespace
{
// Xlib's default handler ends the process on an error. With this one the failing call returns 0 or
// null instead, which the callers test for.
int ignoreXError (Display*, XErrorEvent*) { return 0; }   // a window may go while we look at it

/** A viewable window with the name, anywhere below `parent`; 0 when there is none. */
Window findWindow (Display* display, Window parent, const juce::String& title)
{
    Window root = 0, parentOfParent = 0, *children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) == 0)
        return 0;

    Window found = 0;

    // Depth first, each child before its own descendants, stopping at the first match. XQueryTree
    // lists siblings from the bottom of the stack up, so the lowest of several matching siblings
    // wins.
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes {};

        // A window is viewable only when all its ancestors are mapped, so skipping this child's
        // whole subtree loses no match.
        if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;

        // JUCE names its windows in UTF-8, which XFetchName does not read.
        XTextProperty name {};

        if (XGetWMName (display, children[i], &name) != 0 && name.value != nullptr)
        {
            // The length is passed because nitems counts the bytes of an 8-bit property.
            if (title == juce::String::fromUTF8 ((const char*) name.value, (int) name.nitems))
                found = children[i];

            XFree (name.value);
        }

        // A window manager may put the program's window inside a frame window of its own, so the
        // name can sit below the top level.
        if (found == 0)
            found = findWindow (display, children[i], title);
    }

    if (children != nullptr)
        XFree (children);

    return found;
}

// The number of zero bits below a colour mask: 0xff0000 gives 16, 0xff00 gives 8. A mask of 0
// gives 0; without that test the loop would not end.
int shiftOf (unsigned long mask)
{
    int shift = 0;

    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }

    return shift;
}

juce::Image readWindow (Display* display, Window window)
{
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.width <= 0 || attributes.height <= 0)
        return {};

    // Read from the window's own origin. The server refuses a window that is no longer viewable,
    // which arrives here as null.
    auto* pixels = XGetImage (display, window, 0, 0, (unsigned int) attributes.width, (unsigned int) attributes.height, AllPlanes, ZPixmap);

    if (pixels == nullptr)
        return {};

    // Not cleared, since the loops below write every pixel.
    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    const int red = shiftOf (pixels->red_mask), green = shiftOf (pixels->green_mask), blue = shiftOf (pixels->blue_mask);

    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            // With masks 0xff0000, 0xff00 and 0xff, the pixel 0x336699 splits into 0x33, 0x66 and
            // 0x99. Each channel is taken as eight bits wide.
            const auto pixel = XGetPixel (pixels, x, y);
            data.setPixelColour (x, y, juce::Colour ((juce::uint8) ((pixel & pixels->red_mask) >> red),
                                                     (juce::uint8) ((pixel & pixels->green_mask) >> green),
                                                     (juce::uint8) ((pixel & pixels->blue_mask) >> blue)));
        }

    XDestroyImage (pixels);
    return image;
}
/** Where the content lies inside a window of this size: a frame alike on the sides and the
    bottom, the rest of it on top. */
juce::Point<int> contentOffset (int windowWidth, int windowHeight, juce::Point<int> contentSize)
{
    // A window of 808 x 630 around a content of 800 x 600 has a frame of 4, so the content starts
    // at (4, 26), since 630 - 4 - 600 = 26.
    const auto frame = (windowWidth - contentSize.x) / 2;
    return { frame, windowHeight - frame - contentSize.y };
}

/** Where the content's top-left lies on the screen. */
juce::Point<int> contentOrigin (Display* display, Window window, juce::Point<int> contentSize)
{
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    // The window may be nested in a frame, where its own x and y count from the parent;
    // translating (0, 0) to the root gives true screen coordinates.
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    return juce::Point<int> (x, y) + contentOffset (attributes.width, attributes.height, contentSize);
}

bool makePointerSteps (Display* display, Window window, const Request& request, juce::String& error)
{
    int event = 0, errorBase = 0, major = 0, minor = 0;

    // Asked before looking at the steps, so a display without XTEST fails even for a request with
    // none.
    if (! XTestQueryExtension (display, &event, &errorBase, &major, &minor))
    {
        error = "the X display has no XTEST extension for the pointer steps";
        return false;
    }

    // Worked out once for all steps: the window has to stay where it is while they run.
    const auto origin = contentOrigin (display, window, request.contentSize);

    for (const auto& step : request.pointerSteps)
    {
        const auto screen = origin + step.contentPoint;
        XTestFakeMotionEvent (display, -1, screen.x, screen.y, CurrentTime);
        // Xlib buffers requests, so without the flush the pointer would not move until after the
        // pause.
        XFlush (display);
        juce::Thread::sleep (300);

        if (step.click)
        {
            // Press, then release, each followed by a pause so that the program can handle the
            // button while it is down.
            for (auto down : { True, False })
            {
                XTestFakeButtonEvent (display, 1, down, CurrentTime);
                XFlush (display);
                juce::Thread::sleep (150);
            }
        }
    }

    // Time for the fades (a tenth of a second) and the repaints they cause.
    juce::Thread::sleep (request.pointerSteps.empty() ? 0 : 1000);
    return true;
}

Display* openDisplay (juce::String& error)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        error = "no X display (set DISPLAY)";
        return nullptr;
    }

    // The handler holds for the whole process, not just this connection, and stays set after the
    // display is closed.
    XSetErrorHandler (ignoreXError);

    // The atoms a window manager would make, which JUCE's windows look up without making them;
    // this connection stays open until the picture is taken, so they stay too.
    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                        "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (display, name, False);

    // Waits until the server has handled the requests, so the atoms exist before the caller starts
    // the program.
    XSync (display, False);
    return display;
}

/** How many colours a few rows across the content hold, counted up to the limit: 1 before
    anything paints it. 0 when the window cannot be read. */
int countContentColours (Display* display, Window window, juce::Point<int> contentSize, int limit)
{
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return 0;

    const auto offset = contentOffset (attributes.width, attributes.height, contentSize);

    if (offset.x < 0 || offset.y < 0)
        return 0;

    std::set<unsigned long> colours;

    // For a content 600 high these are the rows 150, 300 and 450 below its top. Reading single
    // rows keeps a poll cheap enough to repeat every millisecond.
    for (const auto quarter : { 1, 2, 3 })
    {
        auto* pixels = XGetImage (display, window, offset.x, offset.y + contentSize.y * quarter / 4, (unsigned int) contentSize.x, 1,
                                  AllPlanes, ZPixmap);

        // Drops what the earlier rows counted; timeFirstPaint takes the 0 as not painted yet and
        // tries again.
        if (pixels == nullptr)
            return 0;

        for (int x = 0; x < contentSize.x && (int) colours.size() < limit; ++x)
            colours.insert (XGetPixel (pixels, x, 0));

        XDestroyImage (pixels);
    }

    return (int) colours.size();
}
} // namespace

double timeFirstPaint (const Request& request, juce::String& error)
{
    // Both the limit of the count and the threshold, so a poll stops counting as soon as the
    // answer is known.
    constexpr int paintedColours = 8;
    auto* display = openDisplay (error);

    if (display == nullptr)
        return -1.0;

    juce::ChildProcess program;
    double elapsed = -1.0;
    // Taken once the display is open, so connecting to the server is not part of the time.
    const auto start = juce::Time::getMillisecondCounterHiRes();

    // The flags ask for no output stream, so the child cannot stall on a full pipe that nobody
    // reads.
    if (! program.start (request.command, 0))
    {
        error = "could not start " + request.command[0];
    }
    else
    {
        const auto deadline = start + request.timeoutMilliseconds;
        Window window = 0;

        while (elapsed < 0.0 && juce::Time::getMillisecondCounterHiRes() < deadline && program.isRunning())
        {
            // Once found, the window is kept and the tree is not searched again, which leaves
            // later polls with the pixels alone.
            if (window == 0)
                window = findWindow (display, DefaultRootWindow (display), request.title);

            if (window != 0 && countContentColours (display, window, request.contentSize, paintedColours) >= paintedColours)
                elapsed = juce::Time::getMillisecondCounterHiRes() - start;

            if (elapsed < 0.0)
                juce::Thread::sleep (1);
        }

        if (elapsed < 0.0)
            error = window == 0 ? "no window named \"" + request.title + "\" appeared in time" : "the window did not paint in time";

        // Reached whether or not the paint was seen. The connection closes after this, so the
        // atoms last as long as the child needs them.
        program.kill();
        program.waitForProcessToFinish (5000);
    }

    XCloseDisplay (display);
    return elapsed;
}

juce::Image capture (const Request& request, juce::String& error)
{
    auto* display = openDisplay (error);

    if (display == nullptr)
        return {};

    juce::ChildProcess program;
    juce::Image picture;

    if (! program.start (request.command, 0))
    {
        error = "could not start " + request.command[0];
    }
    else
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) request.timeoutMilliseconds;
        Window window = 0;

        // Ends early when the program exits, instead of waiting out the timeout. A coarse poll
        // will do here, because the settling time follows anyway.
        while (window == 0 && juce::Time::getMillisecondCounter() < deadline && program.isRunning())
        {
            window = findWindow (display, DefaultRootWindow (display), request.title);

            if (window == 0)
                juce::Thread::sleep (100);
        }

        if (window == 0)
        {
            error = program.isRunning() && ! request.title.isEmpty() ? "no window named \"" + request.title + "\" appeared in time"
                                        : request.command[0] + " ended before showing its window";
        }
        else
        {
            juce::Thread::sleep (request.settleMilliseconds);

            // On false the reason is already in `error` and the picture stays null.
            if (makePointerSteps (display, window, request, error))
            {
                picture = readWindow (display, window);

                if (! picture.isValid())
                    error = "the window could not be read";
            }
        }

        program.kill();
        program.waitForProcessToFinish (5000);
    }

    XCloseDisplay (display);
    return picture;
}

juce::Image cropContent (const juce::Image& window, juce::Point<int> contentSize)
{
    const auto offset = contentOffset (window.getWidth(), window.getHeight(), contentSize);

    if (offset.x < 0 || offset.y < 0)
        return {};

    // The clipped image shares its pixels with the whole window's picture; the copy gives the
    // content pixels of its own.
    return window.getClippedImage ({ offset.x, offset.y, contentSize.x, contentSize.y }).createCopy();
}

int countColours (const juce::Image& image, int limit)
{
    std::set<juce::uint32> colours;

    // Both loops test the limit, so a colourful picture is left after a few pixels and only a
    // nearly blank one is read to the end.
    for (int y = 0; y < image.getHeight() && (int) colours.size() < limit; ++y)
        for (int x = 0; x < image.getWidth() && (int) colours.size() < limit; ++x)
            colours.insert (image.getPixelAt (x, y).getARGB());

    return (int) colours.size();
}
} // namespace WindowShot
