/*
 * Attached components report to one shared mouse listener, which turns enter into show() and exit
 * into hide() on the owning tooltip. Both stop the running fade before starting another. A change
 * of enablement takes the same two paths without waiting for a mouse event.
 */
#include "ui/Tooltip.h"

#include "ui/Fades.h"

Tooltip::Tooltip() = default;

Tooltip::~Tooltip()
{
    // Surviving targets would otherwise keep a pointer to mouseListener, which is destroyed with
    // this object.
    for (auto& target : targets)
        if (auto* component = target.get())
            component->removeMouseListener (&mouseListener);
}

void Tooltip::attachTo (juce::Component* target)
{
    if (target == nullptr)
        return;

    targets.add (target);
    target->addMouseListener (&mouseListener, true);
}

int Tooltip::getFadeDuration (float fromAlpha, float toAlpha) noexcept
{
    return Fades::getFadeDuration (fromAlpha, toAlpha, tooltipFadeMilliseconds);
}

void Tooltip::show()
{
    Fades::stop (*this);

    if (! isVisible())
    {
        // The alpha is reset only here, so a tooltip caught halfway through fading out continues
        // from its current alpha.
        setVisible (true);
        setAlpha (0.0f);
    }

    if (bringToFrontOnShow)
        toFront (false);

    Fades::fadeTo (*this, 1.0f, tooltipFadeMilliseconds);
}

void Tooltip::hide()
{
    Fades::stop (*this);

    if (isVisible())
        Fades::fadeTo (*this, 0.0f, tooltipFadeMilliseconds);
}

void Tooltip::enablementChanged()
{
    if (isEnabled() || showWhenDisabled)
    {
        for (auto& target : targets)
        {
            auto* component = target.get();

            // Passing false counts the mouse over the target itself, not over one of its children.
            if (component != nullptr && component->isMouseOver (false) && component->isEnabled())
            {
                show();
                return;
            }
        }
    }
    else if (isVisible() && getAlpha() > 0.0f)
    {
        // A faded-out tooltip is still visible at alpha 0, hence the alpha test before this.
        hide();
    }
}

void Tooltip::MouseListener::mouseEnter (const juce::MouseEvent& e)
{
    if (! owner.showWhenDisabled && ! owner.isEnabled())
        return;

    if (! owner.showForDisabledTargets && e.eventComponent != nullptr && ! e.eventComponent->isEnabled())
        return;

    owner.show();
}

void Tooltip::MouseListener::mouseExit (const juce::MouseEvent&)
{
    owner.hide();
}

juce::Array<juce::Component*> Tooltip::getTargets() const
{
    juce::Array<juce::Component*> live;

    for (const auto& target : targets)
        if (auto* c = target.get())
            live.add (c);

    return live;
}
