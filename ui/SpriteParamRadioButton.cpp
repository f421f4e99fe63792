/*
 * Compares the parameter's value with this button's own choice.
 */
#include "ui/SpriteParamRadioButton.h"

void SpriteParamRadioButton::setParameter (juce::RangedAudioParameter* newParameter, TargetedUndoManagerReference* reference,
                                           float newRadioValue)
{
    // Stored before binding, because bindButton refreshes at once and isOnFor reads it.
    radioValue = newRadioValue;
    bindButton (newParameter, reference);
}

bool SpriteParamRadioButton::isOnFor (const juce::RangedAudioParameter& p) const
{
    // Converting from the normalised value can round, so exact equality could miss.
    return approximatelyEqual (p.convertFrom0to1 (p.getValue()), radioValue);
}
