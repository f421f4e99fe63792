/*
 * Runs alpha fades through the desktop's shared animator. The fade functions hand it the
 * component's current bounds as the target, so only the alpha moves, and they differ in the
 * starting alpha, the duration and the use of a proxy.
 */
#include "ui/Fades.h"

namespace Fades
{
namespace
{
juce::ComponentAnimator& getAnimator()
{
    return juce::Desktop::getInstance().getAnimator();
}

void animateAlpha (juce::Component& component, float alpha, int milliseconds, bool throughProxy)
{
    getAnimator().animateComponent (&component, component.getBounds(), alpha, milliseconds, throughProxy, 1.0, 1.0);
}
} // namespace

void fadeIn (juce::Component& component)
{
    if (component.isVisible() && juce::approximatelyEqual (component.getAlpha(), 1.0f))
        return;

    component.setAlpha (0.0f);
    component.setVisible (true);
    animateAlpha (component, 1.0f, fadeMilliseconds, false);
}

void fadeOutAndHide (juce::Component& component, RunningFade running)
{
    if (running == RunningFade::cancelled)
        stop (component);

    // A proxy needs a picture of the component on screen.
    if (component.isShowing())
        animateAlpha (component, 0.0f, fadeMilliseconds, true);

    // Hidden only after the animation has started, because the proxy's picture is taken from the
    // component while it shows.
    component.setVisible (false);
}

void fadeTo (juce::Component& component, float alpha, int fullFadeMilliseconds)
{
    animateAlpha (component, alpha, getFadeDuration (component.getAlpha(), alpha, fullFadeMilliseconds), false);
}

int getFadeDuration (float fromAlpha, float toAlpha, int fullFadeMilliseconds) noexcept
{
    // From alpha 0.25 to 1 with a full fade of 100 ms: 0.75 * 100 = 75 ms. Equal alphas give 0.
    return juce::roundToInt (std::abs (toAlpha - fromAlpha) * (float) fullFadeMilliseconds);
}

void stop (juce::Component& component)
{
    // False leaves the component as it is now instead of jumping to the fade's final alpha.
    getAnimator().cancelAnimation (&component, false);
}
} // namespace Fades
