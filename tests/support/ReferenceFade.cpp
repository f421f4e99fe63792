/*
 * Checks a component's fade by running a linear fade of known length on a separate component and
 * sampling both alphas while messages are pumped. A timeout, a mismatch or a wrong final alpha
 * fails at once. Only an attempt that caught no intermediate alpha is repeated, so start must be
 * able to run again.
 */
#include "support/ReferenceFade.h"

#include "support/MessageLoop.h"

namespace lumeno::test
{
::testing::AssertionResult fadesOver (juce::Component& component, float targetAlpha, int milliseconds,
                                      const std::function<void()>& start)
{
    constexpr int attempts = 20;
    constexpr float tolerance = 1.0f / 255.0f;   // a component keeps its alpha in eight bits
    auto& animator = juce::Desktop::getInstance().getAnimator();
    juce::Component reference;
    reference.setSize (1, 1);

    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        start();
        const auto from = component.getAlpha();
        reference.setAlpha (from);
        animator.animateComponent (&reference, reference.getBounds(), targetAlpha, milliseconds, false, 1.0, 1.0);

        int stepsBetween = 0;
        float largestDifference = 0.0f, atLargest = from, referenceAtLargest = from;

        const auto ended = pumpMessagesUntil ([&]
        {
            const auto alpha = component.getAlpha(), expected = reference.getAlpha();

            if (std::abs (alpha - expected) > largestDifference)
            {
                largestDifference = std::abs (alpha - expected);
                atLargest = alpha;
                referenceAtLargest = expected;
            }

            // Samples at the ends say nothing about length: one late step can finish a 100 ms and
            // a 300 ms fade together. If from equals targetAlpha this never counts, and every try
            // is used up.
            if (expected != from && expected != targetAlpha)
                ++stepsBetween;

            // Waits for both, so a fade that ends early is still compared with the longer one.
            return ! animator.isAnimating (&component) && ! animator.isAnimating (&reference);
        });

        if (! ended)
            return ::testing::AssertionFailure() << "the fade did not end within 5 s";

        if (largestDifference > tolerance)
            return ::testing::AssertionFailure() << "alpha " << atLargest << " where a fade of " << milliseconds
                                                 << " ms from " << from << " to " << targetAlpha << " stood at "
                                                 << referenceAtLargest;

        // An exact comparison, so targetAlpha must be a multiple of 1/255: 0.5 would be kept as
        // 128/255.
        if (component.getAlpha() != targetAlpha)
            return ::testing::AssertionFailure() << "ended at alpha " << component.getAlpha() << ", not " << targetAlpha;

        if (stepsBetween > 0)
            return ::testing::AssertionSuccess();
    }

    return ::testing::AssertionFailure() << "no step of the fade seen in " << attempts << " tries";
}
} // namespace lumeno::test
