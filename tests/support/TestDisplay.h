#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

/*  The GUI test harness: component snapshots read by pixel probes, and real windows driven
    through their peer on an X display.

    Snapshots need no display. Tests that need one (hover, press, the pointer over a
    component) belong to a suite whose name ends in "OnScreen", derive from OnScreenTest, and
    run one at a time (ctest's x_display lock): they share one pointer. scripts/test.sh
    starts a private Xvfb for the whole run; without a display such a test fails when
    LUMENO_REQUIRE_DISPLAY=1 (as the test script sets), and is reported as skipped otherwise.
*/
namespace lumeno::test
{
/** Called by the test program before JUCE opens the display: installs an X error handler
    (JUCE installs one only in an application, and Xlib's default ends the process) and
    creates the window-manager atoms that JUCE's windows need on a server without a window
    manager. Does nothing without $DISPLAY. */
void prepareTestDisplay();

/** X errors reported since the program started. */
int getXErrorCount();

/** The component painted at the scale (1 = single resolution, 2 = double). */
juce::Image snapshot (juce::Component& component, float scale);

/** The snapshot's pixel at the centre of the logical pixel. */
juce::Colour pixelAt (const juce::Image& image, float scale, juce::Point<int> logicalPoint);

/** Drives the main mouse through a window's peer, as the windowing system would: the X
    pointer moves first (JUCE reads it for what is under the mouse), then the peer handles
    the event. Modifiers apply to the event and to ModifierKeys::currentModifiers. */
class ScreenMouse
{
public:
    explicit ScreenMouse (juce::Component& window) : top (window) {}

    void moveTo (juce::Component& target, juce::Point<int> local);
    void press (juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    void dragTo (juce::Component& target, juce::Point<int> local);
    void release();
    void click (juce::Component& target, juce::Point<int> local, juce::ModifierKeys extra = {});
    void doubleClick (juce::Component& target, juce::Point<int> local);
    void wheel (juce::Component& target, juce::Point<int> local, float deltaY);
    /** Moves the pointer off the window. */
    void leave();
    /** Dates the next events that much later, as if the time had passed (past the
        double-click time, for one) without waiting for it. */
    void letTimePass (int milliseconds) { time += milliseconds; }

    juce::ModifierKeys held;   // keys held besides the buttons (shift, alt, command)

private:
    void send (juce::Point<float> screen, juce::ModifierKeys buttons);

    juce::Component& top;
    juce::ModifierKeys buttons;
    juce::Point<float> position;
    juce::int64 time = 0;
};

/** Types through a window's peer, as the windowing system would: each character, and each
    key, reaches the component that has the keyboard focus. */
void typeText (juce::Component& window, const juce::String& text);
void pressKey (juce::Component& window, const juce::KeyPress& key);

/** A fixture with a real window on the display: put components into `window`. */
class OnScreenTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Adds the component to the window at its bounds and waits until it shows and what
        its arrival posted has run. */
    void show (juce::Component& component);

    std::unique_ptr<juce::Component> window;
    std::unique_ptr<ScreenMouse> mouse;
    int xErrorsBefore = 0;
};
} // namespace lumeno::test
