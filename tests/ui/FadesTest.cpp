/*
 * Checks how Fades starts, replaces and ends fades, watching them through the desktop's shared
 * ComponentAnimator. The first tests use components on no screen, where a fade out hides at once
 * and leaves no picture. The FadesOnScreen tests put a component into a real window, where a fade
 * out hides it and a second child of the window fades in its place. The animator steps from a
 * timer, so a fade moves on only while a test pumps the message loop.
 */
#include "support/MessageLoop.h"
#include "support/ReferenceFade.h"
#include "support/TestDisplay.h"
#include "ui/Fades.h"

#include <gtest/gtest.h>

namespace
{
using namespace lumeno::test;
using Running = Fades::RunningFade;

juce::ComponentAnimator& animator() { return juce::Desktop::getInstance().getAnimator(); }

bool isFading (juce::Component& component) { return animator().isAnimating (&component); }

//==============================================================================
TEST (Fades, AFadeInStartsFromTransparentUnlessTheComponentAlreadyShowsFully)
{
    struct Case
    {
        const char* what;
        bool visible;
        float alpha;
        bool fades;
    };

    const Case cases[] = {
        { "hidden", false, 1.0f, true },
        { "visible part way through a fade", true, 0.6f, true },
        { "visible at alpha 1", true, 1.0f, false },
    };

    for (const auto& c : cases)
    {
        juce::Component component;
        component.setSize (10, 10);
        component.setVisible (c.visible);
        component.setAlpha (c.alpha);

        Fades::fadeIn (component);
        EXPECT_TRUE (component.isVisible()) << c.what;
        EXPECT_EQ (isFading (component), c.fades) << c.what;
        // Read before the message loop runs, so no step has been taken yet. The row at alpha 0.6
        // therefore shows that a fade in starts over from 0 and does not go on from where the
        // alpha was.
        EXPECT_EQ (component.getAlpha(), c.fades ? 0.0f : 1.0f) << c.what;
        // The animator is shared by the whole process, so the fade is ended before its component
        // goes out of scope.
        Fades::stop (component);
    }

    // The component itself fades, not a picture of it, over the shared length.
    juce::Component component;
    component.setSize (10, 10);
    // Hiding comes first inside the lambda, because a component left visible at alpha 1 would not
    // fade at all.
    EXPECT_TRUE (fadesOver (component, 1.0f, 100, [&] { component.setVisible (false); Fades::fadeIn (component); }));
}

TEST (Fades, AFadeOutOffScreenHidesAtOnceAndCancelsARunningFadeOnlyWhenAsked)
{
    // In both cases the component is hidden at once; the choice decides whether the fade in
    // already running stays with the animator or ends there and then.
    const std::pair<Running, bool> cases[] = { { Running::takenOver, true }, { Running::cancelled, false } };

    for (const auto& [running, stillFading] : cases)
    {
        juce::Component parent, component;   // the parent is on no screen
        parent.setSize (100, 100);
        component.setSize (10, 10);
        // Added without being made visible, so it is the fade in that shows it.
        parent.addChildComponent (component);

        Fades::fadeIn (component);
        ASSERT_TRUE (isFading (component));

        Fades::fadeOutAndHide (component, running);
        EXPECT_FALSE (component.isVisible());
        EXPECT_EQ (parent.getNumChildComponents(), 1) << "no picture of a component that is not on screen";
        EXPECT_EQ (isFading (component), stillFading) << (int) running;
        // A fade that was taken over still runs to its end, and the check after this makes sure
        // that its end does not show the component again.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! isFading (component); }));
        EXPECT_FALSE (component.isVisible());
    }
}

//==============================================================================
class FadesOnScreen : public OnScreenTest
{
protected:
    void SetUp() override
    {
        OnScreenTest::SetUp();

        // Without a window there is nothing to place the component in.
        if (window == nullptr)
            return;

        component.setBounds (20, 20, 40, 30);
        show (component);
    }

    /** The picture a fade out puts in the component's place: the window's other child. */
    juce::Component* findProxy() const
    {
        for (auto* child : window->getChildren())
            if (child != &component)
                return child;

        return nullptr;
    }

    juce::Component component;
};

TEST_F (FadesOnScreen, AFadeOutHidesTheComponentAtOnceWhileAPictureInItsPlaceFadesOverTheSharedLength)
{
    // Animated directly with the same start, end and length as the picture, so its alpha is the
    // expected value at each step.
    juce::Component reference;
    reference.setSize (1, 1);

    // As fadesOver does for a component, but for the picture: a busy machine may show no
    // step in between, and gets a few more tries.
    int stepsBetween = 0;

    for (int attempt = 0; attempt < 20 && stepsBetween == 0; ++attempt)
    {
        component.setVisible (true);
        // Set anew for each try, since a finished fade leaves the component at alpha 0. Starting
        // below 1 shows that the picture takes over the component's own alpha.
        component.setAlpha (0.8f);
        reference.setAlpha (component.getAlpha());
        Fades::fadeOutAndHide (component);
        animator().animateComponent (&reference, reference.getBounds(), 0.0f, 100, false, 1.0, 1.0);

        EXPECT_FALSE (component.isVisible());
        EXPECT_EQ (component.getAlpha(), reference.getAlpha()) << "the component keeps its alpha while hidden";
        juce::Component::SafePointer<juce::Component> proxy (findProxy());
        ASSERT_NE (proxy, nullptr);
        EXPECT_TRUE (proxy->isVisible());

        ASSERT_TRUE (pumpMessagesUntil ([&]
        {
            // The picture may already be gone in the last step, so its alpha is compared only
            // while it exists and both fades are in the same state.
            if (proxy != nullptr && isFading (reference) == isFading (component))
            {
                // Component alphas are stored in 8 bits, so the tolerance is one such step.
                EXPECT_NEAR (proxy->getAlpha(), reference.getAlpha(), 1.0f / 255.0f);

                // The exact comparison holds because 0.8 x 255 is 204, and 204 / 255 reads back as
                // 0.8f. What is neither start nor end is a step in between.
                if (reference.getAlpha() != 0.8f && reference.getAlpha() != 0.0f)
                    ++stepsBetween;
            }

            EXPECT_EQ (isFading (reference), isFading (component)) << "both fades end in the same step";
            return ! isFading (component) && ! isFading (reference);
        }));

        EXPECT_EQ (proxy, nullptr) << "the picture goes with its fade";
        EXPECT_FALSE (component.isVisible());
        EXPECT_EQ (component.getAlpha(), 0.0f);
    }

    EXPECT_GT (stepsBetween, 0) << "no step of the fade seen";
}

TEST_F (FadesOnScreen, ASecondFadeOutLeavesThePictureFadingUnlessTheRunningFadeIsCancelled)
{
    const std::pair<Running, bool> cases[] = { { Running::takenOver, true }, { Running::cancelled, false } };

    for (const auto& [running, pictureStays] : cases)
    {
        // Undoes what the case before left behind: a hidden component at alpha 0.
        component.setAlpha (1.0f);
        component.setVisible (true);
        Fades::fadeOutAndHide (component);
        juce::Component::SafePointer<juce::Component> proxy (findProxy());
        ASSERT_NE (proxy, nullptr);

        // The component is already hidden here, so this call concerns just the running fade.
        // Cancelling it deletes the picture before the call returns, which is why the pointer is
        // checked without pumping.
        Fades::fadeOutAndHide (component, running);
        EXPECT_EQ (proxy != nullptr, pictureStays) << (int) running;
        EXPECT_EQ (isFading (component), pictureStays) << (int) running;
        // The old picture must be gone before the next case, or findProxy could return it in place
        // of the new one.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! isFading (component) && proxy == nullptr; }));
    }
}
} // namespace
