#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  The interface's fades of a component's alpha. Every fade runs on the desktop's
    juce::ComponentAnimator, in place (the component's bounds are the final bounds) and
    linearly (start and end speed 1.0). A new fade of a component takes over from where a
    running one stands, unless a function says otherwise. Message thread only.
*/
namespace Fades
{
/** The length of a full fade in or out, for every fade but the tooltips'. */
constexpr int fadeMilliseconds = 100;

/** What fadeOutAndHide does with a fade of the component that is still running. */
enum class RunningFade
{
    takenOver,   // the new fade starts from where it stands
    cancelled    // stopped first where it stands (a proxy still fading goes at once)
};

/** Unless the component is already visible at alpha 1: alpha 0, visible, then to alpha 1
    over fadeMilliseconds without a proxy. A component part way through a fade starts again
    from alpha 0. */
void fadeIn (juce::Component& component);

/** Hides the component at once; when it was showing, a proxy picture of it fades to
    alpha 0 in its place over fadeMilliseconds (the component itself keeps its alpha). */
void fadeOutAndHide (juce::Component& component, RunningFade running = RunningFade::takenOver);

/** From the current alpha to `alpha` without a proxy, over the share of
    `fullFadeMilliseconds` that the alpha travels; the visibility stays as it is. */
void fadeTo (juce::Component& component, float alpha, int fullFadeMilliseconds);

/** The share of a full fade that a fade from one alpha to another takes, rounded to the
    millisecond. */
int getFadeDuration (float fromAlpha, float toAlpha, int fullFadeMilliseconds) noexcept;

/** Stops a running fade of the component where it stands. */
void stop (juce::Component& component);
} // namespace Fades
