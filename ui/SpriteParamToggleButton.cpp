/*
 * Binds the switch through bindButton, which shows the parameter's state immediately.
 */
#include "ui/SpriteParamToggleButton.h"

void SpriteParamToggleButton::setParameter (juce::RangedAudioParameter* newParameter, TargetedUndoManagerReference* reference)
{
    bindButton (newParameter, reference);
}
