#include "support/TestDisplay.h"

#include "support/MessageLoop.h"

#include <X11/Xlib.h>
#undef KeyPress   // an X event type, in the way of juce::KeyPress

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace lumeno::test
{
namespace
{
std::atomic<int> xErrors { 0 };

int reportXError (Display* display, XErrorEvent* event)
{
    char text[256] = {};
    XGetErrorText (display, event->error_code, text, (int) sizeof (text));
    std::fprintf (stderr, "X error: %s (request %d.%d)\n", text, (int) event->request_code, (int) event->minor_code);
    ++xErrors;
    return 0;
}

/** Kept open for the whole run: a server started without -noreset would otherwise drop the
    atoms when its last client goes. */
struct AtomKeeper
{
    ~AtomKeeper()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Display* display = nullptr;
};

AtomKeeper atomKeeper;

bool isDisplayRequired()
{
    const auto* required = std::getenv ("LUMENO_REQUIRE_DISPLAY");
    return required != nullptr && std::string (required) == "1";
}

/** Sends the window an event that means nothing to it, from the harness's own connection.
    JUCE reads its X connection only when the socket has news: events that one of its round
    trips has already moved into Xlib's queue wait for the next arrival, and this is one. */
void wakeEventReading (juce::Component& window)
{
    auto* peer = window.getPeer();

    if (atomKeeper.display == nullptr || peer == nullptr)
        return;

    static const auto wake = XInternAtom (atomKeeper.display, "LUMENO_TEST_WAKE", False);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    event.xclient.message_type = wake;
    event.xclient.format = 32;
    XSendEvent (atomKeeper.display, event.xclient.window, False, NoEventMask, &event);
    XFlush (atomKeeper.display);
}

/** The tests' window: it knows when the server has mapped it (JUCE hears MapNotify as the
    window being brought to the front, and nothing else brings it there). */
struct TestWindow : juce::Component
{
    TestWindow() : juce::Component ("test window") {}

    void broughtToFront() override { mapped = true; }

    bool mapped = false;
};
} // namespace

void prepareTestDisplay()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    XSetErrorHandler (reportXError);
    atomKeeper.display = XOpenDisplay (nullptr);

    if (atomKeeper.display == nullptr)
        return;

    // The atoms JUCE looks up without creating them, normally made by a window manager.
    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                        "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (atomKeeper.display, name, False);

    XSync (atomKeeper.display, False);
}

int getXErrorCount()
{
    return xErrors.load();
}

//==============================================================================
juce::Image snapshot (juce::Component& component, float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

juce::Colour pixelAt (const juce::Image& image, float scale, juce::Point<int> logicalPoint)
{
    return image.getPixelAt ((int) (((float) logicalPoint.x + 0.5f) * scale), (int) (((float) logicalPoint.y + 0.5f) * scale));
}

//==============================================================================
void ScreenMouse::send (juce::Point<float> screen, juce::ModifierKeys newButtons)
{
    auto* peer = top.getPeer();
    jassert (peer != nullptr);

    position = screen;
    buttons = newButtons;
    const auto mods = held.withoutMouseButtons().withFlags (buttons.getRawFlags());
    juce::ModifierKeys::currentModifiers = mods;

    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (screen);

    // Each event a little later than the last, as real ones are; double-clicks need two
    // presses within JUCE's double-click time.
    time = juce::jmax (time + 1, juce::Time::currentTimeMillis());
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (screen), mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
}

void ScreenMouse::moveTo (juce::Component& target, juce::Point<int> local)
{
    send (target.localPointToGlobal (local).toFloat(), buttons);
}

void ScreenMouse::press (juce::ModifierKeys mods)
{
    held = mods.withoutMouseButtons();
    send (position, mods.withOnlyMouseButtons());
}

void ScreenMouse::dragTo (juce::Component& target, juce::Point<int> local)
{
    moveTo (target, local);
}

void ScreenMouse::release()
{
    send (position, {});
}

void ScreenMouse::click (juce::Component& target, juce::Point<int> local, juce::ModifierKeys extra)
{
    moveTo (target, local);
    press (extra.withFlags (juce::ModifierKeys::leftButtonModifier));
    release();
    held = {};
}

void ScreenMouse::doubleClick (juce::Component& target, juce::Point<int> local)
{
    click (target, local);
    click (target, local);
}

void ScreenMouse::wheel (juce::Component& target, juce::Point<int> local, float deltaY)
{
    moveTo (target, local);
    auto* peer = top.getPeer();
    juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
    time = juce::jmax (time + 1, juce::Time::currentTimeMillis());
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (position), time, details);
}

void ScreenMouse::leave()
{
    send (top.localPointToGlobal (juce::Point<int> (top.getWidth() + 50, top.getHeight() + 50)).toFloat(), buttons);
}

//==============================================================================
void typeText (juce::Component& window, const juce::String& text)
{
    for (auto c : text)
        pressKey (window, juce::KeyPress ((int) c, {}, c));
}

void pressKey (juce::Component& window, const juce::KeyPress& key)
{
    auto* peer = window.getPeer();
    jassert (peer != nullptr);
    peer->handleKeyPress (key);
}

//==============================================================================
void OnScreenTest::SetUp()
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        if (isDisplayRequired())
            FAIL() << "This test needs an X display and LUMENO_REQUIRE_DISPLAY=1: scripts/test.sh starts Xvfb for it";

        GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb; or set DISPLAY)";
    }

    // The pointer is the server's and stays where the last test left it: off every window
    // first, so that no component starts out hovered.
    juce::Desktop::setMousePosition ({ 5, 5 });

    xErrorsBefore = getXErrorCount();
    auto testWindow = std::make_unique<TestWindow>();
    auto& mapped = testWindow->mapped;
    window = std::move (testWindow);
    window->setBounds (40, 40, 400, 300);
    window->setOpaque (true);
    window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window->setVisible (true);
    mouse = std::make_unique<ScreenMouse> (*window);

    // Mapped, and that heard from the server, however slow the server is today.
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        wakeEventReading (*window);
        return mapped;
    }));

    // JUCE replays the last pointer position it knows when components appear: make that one
    // off the window too.
    mouse->leave();
    ASSERT_TRUE (drainMessages());
}

void OnScreenTest::TearDown()
{
    if (window == nullptr)
        return;

    mouse->leave();
    mouse.reset();
    window->removeFromDesktop();
    window.reset();
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_EQ (getXErrorCount(), xErrorsBefore) << "X errors during the test";
}

void OnScreenTest::show (juce::Component& component)
{
    window->addAndMakeVisible (component);
    EXPECT_TRUE (component.isShowing());
    EXPECT_TRUE (drainMessages());
}
} // namespace lumeno::test
