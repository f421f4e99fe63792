#pragma once

#include "ui/ImageComponent.h"

/*  A picture tooltip at a fixed place of the editor: invisible until the mouse enters one of
    the components it is attached to (or a child of one), then it fades in; it fades out when
    the mouse leaves. A fade takes the share of 200 ms that the alpha has to travel, so a
    reversed fade is as quick as the way back. Faded out, it stays visible at alpha 0, which
    JUCE does not paint; clicks always reach the component beneath it.

    The editor switches all tooltips off and on through their enablement: a disabled tooltip
    fades out and shows again, once enabled, only when the mouse rests on a target.
    Targets are held weakly: a target deleted first is skipped. Message thread only.
*/
class Tooltip : public ImageComponent
{
public:
    static constexpr int tooltipFadeMilliseconds = 200;

    Tooltip();
    ~Tooltip() override;

    /** Shows the tooltip while the mouse is over the target or any child of it. Null is
        ignored. */
    void attachTo (juce::Component* target);

    /** The components it serves that still exist, in the order attached. */
    juce::Array<juce::Component*> getTargets() const;

    /** Fades to fully shown (making the tooltip visible and bringing it to the front). */
    void show();

    /** Fades to alpha 0. */
    void hide();

    void enablementChanged() override;

    /** The fade duration from one alpha to another, rounded to the millisecond. */
    static int getFadeDuration (float fromAlpha, float toAlpha) noexcept;

    bool showWhenDisabled = false;        // show even while the tooltip or a parent is disabled
    bool showForDisabledTargets = false;  // show even for a disabled target
    bool bringToFrontOnShow = true;

private:
    class MouseListener : public juce::MouseListener
    {
    public:
        explicit MouseListener (Tooltip& tooltip) : owner (tooltip) {}

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;

    private:
        Tooltip& owner;
    };

    MouseListener mouseListener { *this };
    juce::Array<juce::WeakReference<juce::Component>> targets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tooltip)
};
