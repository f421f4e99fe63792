#pragma once

#include "ui/SpriteParamButton.h"

/*  One choice among several buttons sharing one parameter: on while the parameter's value,
    in its own range, equals radioValue; a click on an off button selects its value, a click
    on the on button does nothing. */
class SpriteParamRadioButton : public SpriteParamButton
{
public:
    SpriteParamRadioButton() = default;

    /** radioValue is in the parameter's own range (a choice's index, for instance). The
        reference must be given whenever a parameter is. */
    void setParameter (juce::RangedAudioParameter* newParameter, TargetedUndoManagerReference* reference, float radioValue);

    float getRadioValue() const noexcept { return radioValue; }

protected:
    bool isOnFor (const juce::RangedAudioParameter& p) const override;
    bool acceptsClick() const override { return ! getToggleState(); }
    float clickedValue (const juce::RangedAudioParameter& p) const override { return p.convertTo0to1 (radioValue); }

private:
    float radioValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpriteParamRadioButton)
};
