#include "support/MessageLoop.h"
#include "support/TestArt.h"
#include "support/TestDisplay.h"
#include "ui/Tooltip.h"

#include <gtest/gtest.h>

namespace
{
using namespace lumeno::test;

bool isFading (Tooltip& tooltip)
{
    return juce::Desktop::getInstance().getAnimator().isAnimating (&tooltip);
}

bool settlesAt (Tooltip& tooltip, float alpha)
{
    return pumpMessagesUntil ([&] { return ! isFading (tooltip) && tooltip.getAlpha() == alpha; }, 2000);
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
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tooltip.getAlpha() > 0.3f; }, 2000));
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

    scene.parent.setEnabled (true);   // no mouse over a target
    pumpMessagesFor (50);
    EXPECT_EQ (tooltip.getAlpha(), 0.0f);
}

TEST (Tooltip, TargetsDeletedFirstAreSkipped)
{
    auto scene = std::make_unique<TooltipScene>();
    auto first = std::make_unique<juce::Component>();
    juce::Component second;
    scene->tooltip.attachTo (nullptr);
    scene->tooltip.attachTo (first.get());
    scene->tooltip.attachTo (&second);
    scene->tooltip.attachTo (&second);

    first.reset();
    scene->tooltip.setEnabled (false);
    scene->tooltip.setEnabled (true);
    scene.reset();

    EXPECT_EQ (second.getNumChildComponents(), 0);   // still whole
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
    target.setEnabled (false);
    mouse->moveTo (target, { 5, 5 });
    pumpMessagesFor (30);
    EXPECT_FALSE (tooltip.isVisible());
    mouse->leave();
    target.setEnabled (true);

    tooltip.setEnabled (false);
    mouse->moveTo (target, { 5, 5 });
    pumpMessagesFor (30);
    EXPECT_FALSE (tooltip.isVisible());

    // Switched on while the mouse rests on a target: it shows.
    tooltip.setEnabled (true);
    ASSERT_TRUE (settlesAt (tooltip, 1.0f));

    // ... but not while it rests on a child of the target.
    tooltip.setEnabled (false);
    ASSERT_TRUE (settlesAt (tooltip, 0.0f));
    mouse->moveTo (child, { 5, 5 });
    tooltip.setEnabled (true);
    pumpMessagesFor (30);
    EXPECT_EQ (tooltip.getAlpha(), 0.0f);
}

TEST_F (TooltipOnScreen, AClickOverTheTooltipReachesTheComponentBeneath)
{
    tooltip.show();
    ASSERT_TRUE (settlesAt (tooltip, 1.0f));

    mouse->click (*window, { 220, 160 });   // inside the tooltip
    EXPECT_EQ (clicksBeneath, 1);
}
} // namespace
