/*
 * Turns an accepted click into one complete parameter edit and sets the toggle state from the
 * parameter alone, with subclasses supplying the rules.
 */
#include "ui/SpriteParamButton.h"

SpriteParamButton::~SpriteParamButton()
{
    // Unbinds while the button part still exists, before the base destructors run.
    unbind();
}

void SpriteParamButton::bindButton (juce::RangedAudioParameter* newParameter, TargetedUndoManagerReference* reference)
{
    bind (newParameter, reference);
    refreshFromParameter();
}

void SpriteParamButton::refreshFromParameter()
{
    auto* p = getParameter();
    // Mirroring the parameter must not notify as if the user had changed the button.
    setToggleState (p != nullptr && isOnFor (*p), juce::dontSendNotification);
    repaint();
}

void SpriteParamButton::clicked()
{
    auto* p = getParameter();

    if (p == nullptr || ! acceptsClick())
        return;

    beginEdit ("Button change ");
    performEdit (clickedValue (*p));
    endEdit();
}
