/*
 * Checks how a stored scale percentage turns into the size of an editor window, and what happens
 * when the setting, the window or the content changes. Tests write the setting with store and open
 * a wrapper through FrameRig. The wrapper scales its content with a transform, so the content's
 * own bounds stay at the base size of 1094 x 700 and contentScale reads the factor back. A
 * separate test looks up the parameter behind a control.
 */
#include "presets/SettingsFile.h"
#include "support/TestEditor.h"
#include "ui/ComponentWithControlParameter.h"
#include "ui/UiScaleSetting.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace lumeno::test;

// An empty optional removes the key, which is a different case from a stored 0: missing means 100
// percent, 0 means the free size. Open editors have reacted by the time this returns.
void store (std::optional<int> percent)
{
    auto& settings = FrameRig::settings();

    if (percent.has_value())
        settings.setValue (SettingsFile::uiScaleKey, *percent);
    else
        settings.removeValue (SettingsFile::uiScaleKey);

    // The file tells its listeners through the message loop.
    settings.dispatchPendingMessages();
}

// The horizontal factor of the transform. It speaks for both directions as long as the content is
// not distorted.
float contentScale (FrameRig::Wrapper& wrapper)
{
    return wrapper.getContent().getTransform().mat00;
}

TEST (UiScaleSetting, TakesOnlyTheFiveSizesAndTreatsZeroOrBelowAsTheFreeSize)
{
    const std::pair<int, int> cases[] = {
        { 50, 50 }, { 80, 80 }, { 100, 100 }, { 120, 120 }, { 150, 150 },
        { 73, 100 }, { 100000, 100 }, { 1, 100 }, { std::numeric_limits<int>::max(), 100 },
        { 0, UiScaleSetting::freeSize }, { -5, UiScaleSetting::freeSize }, { std::numeric_limits<int>::min(), UiScaleSetting::freeSize },
    };

    // A positive number outside the five sizes falls back to 100 instead of the nearest size, so
    // 73 does not become 80.
    for (const auto& [stored, meaning] : cases)
        EXPECT_EQ (UiScaleSetting::interpret (stored), meaning) << stored;

    juce::PropertySet settings;
    EXPECT_EQ (UiScaleSetting::read (&settings), 100) << "missing";
    // Without a settings object the answer is the same as for a missing key.
    EXPECT_EQ (UiScaleSetting::read (nullptr), 100);
    settings.setValue (SettingsFile::uiScaleKey, "large");
    EXPECT_EQ (UiScaleSetting::read (&settings), UiScaleSetting::freeSize) << "text reads as 0, as JUCE reads it";
}

TEST (ResizableEditor, TheStoredSizeFixesTheWindowOrFreesItWithinLimits)
{
    // Sizes are the base size times the percentage, rounded: 1094 * 0.8 = 875.2 gives 875, and
    // 1094 * 1.2 = 1312.8 gives 1313.
    struct Case { std::optional<int> stored; int width, height; bool resizable; };
    const Case cases[] = {
        { std::nullopt, 1094, 700, false },
        { 50, 547, 350, false },
        { 80, 875, 560, false },
        { 120, 1313, 840, false },
        { 150, 1641, 1050, false },
        { 100000, 1094, 700, false },   // no window a hundred screens wide
        { 73, 1094, 700, false },
        { 0, 1094, 700, true },
        { -5, 1094, 700, true },
    };

    FrameRig rig;

    for (const auto& c : cases)
    {
        // Stored before opening, so this tests the size an editor starts with. The wrapper is
        // destroyed at the end of each round.
        store (c.stored);
        auto wrapper = rig.open();
        const auto label = c.stored.has_value() ? juce::String (*c.stored) : juce::String ("missing");

        EXPECT_EQ (wrapper->getWidth(), c.width) << label;
        EXPECT_EQ (wrapper->getHeight(), c.height) << label;
        EXPECT_EQ (wrapper->isResizable(), c.resizable) << label;
        EXPECT_EQ (wrapper->getContent().getBounds(), juce::Rectangle<int> (0, 0, 1094, 700)) << label;
        // The tolerance covers the rounded width: 875 / 1094 is 0.7998, not 0.8.
        EXPECT_NEAR (contentScale (*wrapper), (float) c.width / 1094.0f, 0.001f) << label;
    }
}

TEST (ResizableEditor, TheFreeSizeKeepsTheAspectAndStaysWithinHalfAndTwiceTheBaseSize)
{
    FrameRig rig;
    store (0);
    auto wrapper = rig.open();
    auto* constrainer = wrapper->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The ratio is that of the base size. A fixed ratio is what lets a drag scale the content
    // without empty borders.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1094.0 / 700.0);

    struct Case { juce::Rectangle<int> asked; int width, height; };
    const Case cases[] = {
        { { 0, 0, 5000, 5000 }, 2188, 1400 },
        { { 0, 0, 10, 10 }, 547, 350 },
        { { 0, 0, 0, 0 }, 547, 350 },
        { { 0, 0, 1641, 1050 }, 1641, 1050 },
    };

    for (const auto& c : cases)
    {
        // The flags stand for top, left, bottom and right, so this acts like a drag of the bottom
        // right corner. Asking for 5000 x 5000 ends at twice the base size, 2188 x 1400, and 10 x
        // 10 at half, 547 x 350.
        constrainer->setBoundsForComponent (wrapper.get(), c.asked, false, false, true, true);
        EXPECT_EQ (wrapper->getWidth(), c.width) << c.asked.toString();
        EXPECT_EQ (wrapper->getHeight(), c.height) << c.asked.toString();
        EXPECT_FLOAT_EQ (contentScale (*wrapper), (float) c.width / 1094.0f) << c.asked.toString();
    }

    // A host that forces a size past the constrainer: the content fits inside, undistorted,
    // and a window of no size keeps the last usable scale.
    wrapper->setSize (2188, 700);
    // The width would allow a factor of 2 and the height only 1. The smaller one is used in both
    // directions, or the content would be cut off.
    EXPECT_FLOAT_EQ (contentScale (*wrapper), 1.0f);
    EXPECT_FLOAT_EQ (wrapper->getContent().getTransform().mat11, 1.0f);
    // Computed from this size, the factor would be 0, and such a transform can't be inverted.
    wrapper->setSize (0, 0);
    EXPECT_FLOAT_EQ (contentScale (*wrapper), 1.0f);
}

TEST (ResizableEditor, OneSettingsChangeResizesEveryOpenEditorAndTheFreeSizeKeepsTheCurrentOne)
{
    FrameRig rig;
    // Each editor has its own processor, so the setting is the one thing the two share.
    auto first = rig.open (&rig.addProcessor());
    auto second = rig.open (&rig.addProcessor());

    // No call is made on the wrappers; they have to hear of the change from the settings.
    store (150);
    for (auto* wrapper : { first.get(), second.get() })
        EXPECT_EQ (wrapper->getBounds().getWidth(), 1641);

    store (0);
    for (auto* wrapper : { first.get(), second.get() })
    {
        EXPECT_TRUE (wrapper->isResizable());
        EXPECT_EQ (wrapper->getBounds().getWidth(), 1641) << "free: the size stays until the user drags";
    }

    // Goes from the free size back to a fixed one, so the window has to shrink and lose its
    // resizability again.
    store (50);
    for (auto* wrapper : { first.get(), second.get() })
    {
        EXPECT_FALSE (wrapper->isResizable());
        EXPECT_EQ (wrapper->getBounds().getWidth(), 547);
    }
}

TEST (ResizableEditor, AContentThatResizesItselfBecomesTheNewBaseSize)
{
    FrameRig rig;
    store (50);
    auto wrapper = rig.open();
    // Resizes the content directly, not the wrapper. The 50 percent stays in force, so a base of
    // 800 x 400 gives a window of 400 x 200, and the constrainer has to take over the new ratio of
    // 2.
    wrapper->getContent().setSize (800, 400);

    EXPECT_EQ (wrapper->getUnscaledBounds(), juce::Rectangle<int> (0, 0, 800, 400));
    EXPECT_EQ (wrapper->getBounds(), juce::Rectangle<int> (0, 0, 400, 200));
    EXPECT_DOUBLE_EQ (wrapper->getConstrainer()->getFixedAspectRatio(), 2.0);
}

// A minimal control that names the parameter it edits. A null parameter stands for a control that
// isn't connected to one.
struct BoundControl : juce::Component, ComponentWithControlParameter
{
    juce::AudioProcessorParameter* getControlParameter() override { return parameter; }
    juce::AudioProcessorParameter* parameter = nullptr;
};

TEST (ResizableEditor, TellsTheHostWhichParameterAControlEdits)
{
    FrameRig rig;
    auto& processor = rig.addProcessor();
    auto wrapper = rig.open (&processor);

    BoundControl bound, unbound;
    // Taken from the processor's own list, so its index is known to be 2.
    bound.parameter = processor.getParameters()[2];
    juce::Component plain;

    EXPECT_EQ (wrapper->getControlParameterIndex (bound), 2);
    // Both a control with a null parameter and a component without the interface give -1, the
    // answer for no parameter.
    EXPECT_EQ (wrapper->getControlParameterIndex (unbound), -1);
    EXPECT_EQ (wrapper->getControlParameterIndex (plain), -1);
}
} // namespace
