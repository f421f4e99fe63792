#include "presets/SettingsFile.h"
#include "processor/LumenoAudioProcessor.h"
#include "support/JucePrinters.h"
#include "support/MessageLoop.h"
#include "support/TestDisplay.h"
#include "ui/WindowOnScreen.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <X11/Xlib.h>
#undef KeyPress   // an X event type, in the way of juce::KeyPress

#include <gtest/gtest.h>

#include <memory>

// JUCE's Standalone window makes its processor through the plug-in's entry point, which the
// test program does not link; this one does what the plug-in's does.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new LumenoAudioProcessor();
    processor->init();
    return processor;
}

namespace
{
using namespace lumeno::test;

void setUiScale (int percent)
{
    auto* settings = SettingsFile::getInstance();
    settings->setValue (SettingsFile::uiScaleKey, percent);
    // The file tells its listeners through the message loop.
    settings->dispatchPendingMessages();
}

/** Where the X server has the window, read over a connection of its own: what the user sees,
    not what JUCE believes. */
class ServerView
{
public:
    ServerView() : display (XOpenDisplay (nullptr)) {}
    ~ServerView()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    juce::Rectangle<int> boundsOf (juce::Component& window) const
    {
        auto* peer = window.getPeer();

        if (display == nullptr || peer == nullptr)
            return {};

        const auto handle = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
        XWindowAttributes attributes {};
        int x = 0, y = 0;
        ::Window child = 0;

        if (XGetWindowAttributes (display, handle, &attributes) == 0
            || XTranslateCoordinates (display, handle, DefaultRootWindow (display), 0, 0, &x, &y, &child) == 0)
            return {};

        return { x, y, attributes.width, attributes.height };
    }

private:
    Display* display;
};

class StandaloneWindowOnScreen : public OnScreenTest
{
protected:
    void TearDown() override
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
        OnScreenTest::TearDown();
    }

    /** Shows the window with its right and bottom edges on those of the user area, and
        returns that area. */
    juce::Rectangle<int> showInTheCorner (juce::Component& w)
    {
        w.setVisible (true);
        const auto area = juce::Desktop::getInstance().getDisplays().getDisplayForRect (w.getScreenBounds())->userArea;
        const auto outer = WindowOnScreen::outerBounds (w);
        w.setTopLeftPosition (w.getPosition() + area.getBottomRight() - outer.getBottomRight());
        EXPECT_TRUE (pumpMessagesUntil ([&] { return server.boundsOf (w) == WindowOnScreen::outerBounds (w); }));
        EXPECT_EQ (WindowOnScreen::outerBounds (w).getBottomRight(), area.getBottomRight());
        return area;
    }

    ServerView server;
};

TEST_F (StandaloneWindowOnScreen, AWindowThatWouldGrowPastTheScreenMovesOntoItOrToItsTopLeft)
{
    setUiScale (80);
    juce::StandaloneFilterWindow w ("Lumeno", juce::Colours::black, nullptr, false);
    const auto area = showInTheCorner (w);
    const auto at80 = WindowOnScreen::outerBounds (w);

    // 100 % still fits the display (the test display is 1280 x 1024): the least move, to
    // the corner it sat in.
    ASSERT_LE (at80.getWidth() * 100 / 80, area.getWidth());
    ASSERT_LE (at80.getHeight() * 100 / 80, area.getHeight());
    setUiScale (100);
    auto outer = WindowOnScreen::outerBounds (w);
    EXPECT_GT (outer.getWidth(), at80.getWidth());
    EXPECT_EQ (outer.getBottomRight(), area.getBottomRight());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return server.boundsOf (w) == WindowOnScreen::outerBounds (w); }))
        << "the server has " << server.boundsOf (w).toString() << ", JUCE " << WindowOnScreen::outerBounds (w).toString();

    // 150 % does not: along each axis where it is larger, its start goes to the area's.
    setUiScale (150);
    outer = WindowOnScreen::outerBounds (w);
    ASSERT_TRUE (outer.getWidth() > area.getWidth() || outer.getHeight() > area.getHeight()) << outer.toString();

    if (outer.getWidth() > area.getWidth())
        EXPECT_EQ (outer.getX(), area.getX());
    else
        EXPECT_EQ (outer.getRight(), area.getRight());

    if (outer.getHeight() > area.getHeight())
        EXPECT_EQ (outer.getY(), area.getY());
    else
        EXPECT_EQ (outer.getBottom(), area.getBottom());

    EXPECT_TRUE (pumpMessagesUntil ([&] { return server.boundsOf (w) == WindowOnScreen::outerBounds (w); }))
        << "the server has " << server.boundsOf (w).toString() << ", JUCE " << WindowOnScreen::outerBounds (w).toString();

    // The title bar's close button lies at its right end: on the screen when the window fits.
    setUiScale (100);
    ASSERT_NE (w.getCloseButton(), nullptr);
    EXPECT_TRUE (area.contains (w.getCloseButton()->getScreenBounds())) << w.getCloseButton()->getScreenBounds().toString();
    EXPECT_TRUE (area.contains (WindowOnScreen::outerBounds (w)));
}

TEST_F (StandaloneWindowOnScreen, InAHostsWindowTheEditorMovesNothing)
{
    // A plug-in's editor in a window that resizes itself to it, as some hosts' do: the
    // window is the host's to place.
    setUiScale (80);
    LumenoAudioProcessor processor;
    processor.init();
    ASSERT_NE (processor.wrapperType, juce::AudioProcessor::wrapperType_Standalone);

    juce::DocumentWindow w ("Host", juce::Colours::black, juce::DocumentWindow::closeButton);
    w.setContentOwned (processor.createEditor(), true);
    showInTheCorner (w);
    const auto before = WindowOnScreen::outerBounds (w);

    setUiScale (100);
    const auto after = WindowOnScreen::outerBounds (w);
    EXPECT_GT (after.getWidth(), before.getWidth());
    EXPECT_EQ (after.getPosition(), before.getPosition());

    w.clearContentComponent();
}
} // namespace
