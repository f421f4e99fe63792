#include "support/MessageLoop.h"
#include "support/ReferenceFade.h"
#include "support/TestArt.h"
#include "support/TestDisplay.h"
#include "ui/Tooltip.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace lumeno::test;

bool isFading (Tooltip& tooltip)
{
    return juce::Desktop::getInstance().getAnimator().isAnimating (&tooltip);
}

bool settlesAt (Tooltip& tooltip, float alpha)
{
    return pumpMessagesUntil ([&] { return ! isFading (tooltip) && tooltip.getAlpha() == alpha; });
}

/** An editor-like parent with a tooltip picture placed at a fixed corner. */
struct TooltipScene
{
    TooltipScene()
    {
        registerTestArt();
        parent.setBounds (0, 0, 300, 200);
        tooltip.setImageName (testPrefix + "tooltip");
        tooltip.setTopLeftPosition (200, 150);
        parent.addChildComponent (tooltip);
    }

    juce::Component parent;
    Tooltip tooltip;
};

TEST (Tooltip, AFadeTakesTheShareOfTwoHundredMillisecondsThatTheAlphaTravels)
{
    const std::tuple<float, float, int> cases[] = {
        { 0.0f, 1.0f, 200 }, { 1.0f, 0.0f, 200 }, { 0.6f, 0.0f, 120 }, { 0.25f, 1.0f, 150 }, { 1.0f, 1.0f, 0 },
        { 0.0f, 0.0f, 0 },
    };

    for (const auto& [from, to, milliseconds] : cases)
        EXPECT_EQ (Tooltip::getFadeDuration (from, to), milliseconds) << from << " to " << to;
}

TEST (Tooltip, EachFadeRunsForTheShareOfTwoHundredMillisecondsLeftToTravel)
{
    TooltipScene scene;
    auto& tooltip = scene.tooltip;

    /** Where a fade starts (-1: hidden), which way it goes, and how long it must take. */
    struct Case { float startAlpha; bool showing; float target; int milliseconds; };
    const Case cases[] = {
        { -1.0f, true, 1.0f, 200 },    // entering: a full fade in
        { 1.0f, false, 0.0f, 200 },    // leaving when shown
        { 0.6f, false, 0.0f, 120 },    // leaving part way through the fade in
        { 0.25f, true, 1.0f, 150 },    // entering again part way through the fade out
    };

    for (const auto& c : cases)
    {
        const auto start = [&]
        {
            tooltip.setVisible (c.startAlpha >= 0.0f);
            tooltip.setAlpha (juce::jmax (0.0f, c.startAlpha));

            if (c.showing)
                tooltip.show();
            else
                tooltip.hide();
        };

        EXPECT_TRUE (fadesOver (tooltip, c.target, c.milliseconds, start)) << "from " << c.startAlpha << " to " << c.target;
    }
}

TEST (Tooltip, ShowsByFadingInAndHidesByFadingOutWhileStayingVisible)
{
    TooltipScene scene;
    auto& tooltip = scene.tooltip;
    EXPECT_FALSE (tooltip.isVisible());
    bool clicks = true, childClicks = false;
    tooltip.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    tooltip.show();
    EXPECT_TRUE (tooltip.isVisible());
    EXPECT_EQ (tooltip.getAlpha(), 0.0f);
    EXPECT_TRUE (isFading (tooltip));
    ASSERT_TRUE (settlesAt (tooltip, 1.0f));

    tooltip.hide();
    EXPECT_TRUE (isFading (tooltip));
    ASSERT_TRUE (settlesAt (tooltip, 0.0f));
    EXPECT_TRUE (tooltip.isVisible());

    // A fade reversed half way goes back from where it stands.
    tooltip.show();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tooltip.getAlpha() > 0.3f; }));
    tooltip.hide();
    EXPECT_GT (tooltip.getAlpha(), 0.3f);
    ASSERT_TRUE (settlesAt (tooltip, 0.0f));
}

TEST (Tooltip, DisablingFadesItOutAndEnablingAloneDoesNotShowIt)
{
    TooltipScene scene;
    auto& tooltip = scene.tooltip;
    tooltip.show();
    ASSERT_TRUE (settlesAt (tooltip, 1.0f));

    scene.parent.setEnabled (false);
    ASSERT_TRUE (settlesAt (tooltip, 0.0f));

    scene.parent.setEnabled (true);   // no mouse over a target: a fade would have begun by now
    EXPECT_FALSE (isFading (tooltip));
    EXPECT_EQ (tooltip.getAlpha(), 0.0f);
}

//==============================================================================
class TooltipOnScreen : public OnScreenTest
{
protected:
    void SetUp() override
    {
        OnScreenTest::SetUp();

        if (window == nullptr)
            return;

        registerTestArt();
        target.setBounds (10, 10, 100, 60);
        child.setBounds (60, 20, 30, 30);
        target.addAndMakeVisible (child);
        other.setBounds (10, 100, 100, 60);
        beneath.setBounds (200, 150, 100, 60);
        beneath.onClick = [this] { ++clicksBeneath; };

        tooltip.setImageName (testPrefix + "tooltip");
        tooltip.setTopLeftPosition (200, 150);
        tooltip.attachTo (&target);
        tooltip.attachTo (&other);

        show (target);
        show (other);
        show (beneath);
        window->addChildComponent (tooltip);
    }

    void TearDown() override
    {
        if (window != nullptr)
            window->removeAllChildren();

        OnScreenTest::TearDown();
    }

    juce::Component target, child, other;
    juce::TextButton beneath;
    Tooltip tooltip;
    int clicksBeneath = 0;
};

TEST_F (TooltipOnScreen, EnteringATargetOrAChildShowsAndLeavingHides)
{
    mouse->moveTo (target, { 5, 5 });
    EXPECT_TRUE (tooltip.isVisible());
    ASSERT_TRUE (settlesAt (tooltip, 1.0f));

    mouse->moveTo (target, { 40, 30 });   // still inside: nothing new
    EXPECT_FALSE (isFading (tooltip));

    mouse->leave();
    ASSERT_TRUE (settlesAt (tooltip, 0.0f));

    mouse->moveTo (child, { 5, 5 });
    ASSERT_TRUE (settlesAt (tooltip, 1.0f));
    mouse->leave();
    ASSERT_TRUE (settlesAt (tooltip, 0.0f));

    mouse->moveTo (other, { 5, 5 });
    ASSERT_TRUE (settlesAt (tooltip, 1.0f));
}

TEST_F (TooltipOnScreen, ADisabledTargetOrTooltipShowsNothing)
{
    // The mouse events arrive at once: a tooltip that showed would already be visible.
    target.setEnabled (false);
    mouse->moveTo (target, { 5, 5 });
    EXPECT_FALSE (tooltip.isVisible());
    mouse->leave();
    target.setEnabled (true);

    tooltip.setEnabled (false);
    mouse->moveTo (target, { 5, 5 });
    EXPECT_FALSE (tooltip.isVisible());

    // Switched on while the mouse rests on a target: it shows.
    tooltip.setEnabled (true);
    ASSERT_TRUE (settlesAt (tooltip, 1.0f));

    // ... but not while it rests on a child of the target.
    tooltip.setEnabled (false);
    ASSERT_TRUE (settlesAt (tooltip, 0.0f));
    mouse->moveTo (child, { 5, 5 });
    ASSERT_TRUE (settlesAt (tooltip, 0.0f));   // leaving the target for its child fades out from nothing
    tooltip.setEnabled (true);
    EXPECT_FALSE (isFading (tooltip));
    EXPECT_EQ (tooltip.getAlpha(), 0.0f);
}

TEST_F (TooltipOnScreen, ATargetDeletedFirstIsSkippedAndOnesLeftStopReachingADeletedTooltip)
{
    // Each deleted object is followed by a new one in its very place: whatever still held on
    // to the old one by its address would now reach the new one, and show it.
    std::optional<juce::Component> doomed;
    std::optional<Tooltip> tip;
    const auto makeTip = [&]
    {
        tip.emplace();
        tip->setImageName (testPrefix + "tooltip");
        tip->setTopLeftPosition (200, 150);
        window->addChildComponent (*tip);
    };
    const auto makeDoomed = [&]
    {
        doomed.emplace();
        doomed->setBounds (200, 10, 100, 60);
        show (*doomed);
    };

    makeDoomed();
    makeTip();
    tip->attachTo (nullptr);
    tip->attachTo (&*doomed);
    tip->attachTo (&target);

    doomed.reset();
    makeDoomed();
    const auto targets = tip->getTargets();
    EXPECT_EQ (std::vector<juce::Component*> (targets.begin(), targets.end()), std::vector<juce::Component*> { &target });

    // It keeps serving the target that is left ...
    mouse->moveTo (target, { 5, 5 });
    ASSERT_TRUE (settlesAt (*tip, 1.0f));
    mouse->leave();
    ASSERT_TRUE (settlesAt (*tip, 0.0f));

    // ... and nothing of it reaches the one in the deleted target's place.
    mouse->moveTo (*doomed, { 5, 5 });
    tip->setEnabled (false);
    tip->setEnabled (true);   // with the mouse resting on it
    EXPECT_FALSE (isFading (*tip));
    EXPECT_EQ (tip->getAlpha(), 0.0f);

    // Deleted before its target, it leaves the target nothing that reaches a tooltip.
    mouse->leave();
    tip.reset();
    makeTip();
    mouse->moveTo (target, { 5, 5 });
    EXPECT_FALSE (tip->isVisible());
}

TEST_F (TooltipOnScreen, AClickOverTheTooltipReachesTheComponentBeneath)
{
    tooltip.show();
    ASSERT_TRUE (settlesAt (tooltip, 1.0f));

    mouse->click (*window, { 220, 160 });   // inside the tooltip
    EXPECT_EQ (clicksBeneath, 1);
}
} // namespace
