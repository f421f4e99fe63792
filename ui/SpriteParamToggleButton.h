#pragma once

#include "ui/SpriteParamButton.h"

/*  A switch for a bool-like parameter: on while the parameter's normalised value is 0.5 or
    more; a click sends 0 when on and 1 when off. */
class SpriteParamToggleButton : public SpriteParamButton
{
public:
    SpriteParamToggleButton() = default;

    /** The reference must be given whenever a parameter is. */
    void setParameter (juce::RangedAudioParameter* newParameter, TargetedUndoManagerReference* reference);

protected:
    bool isOnFor (const juce::RangedAudioParameter& p) const override { return p.getValue() >= 0.5f; }
    bool acceptsClick() const override { return true; }
    float clickedValue (const juce::RangedAudioParameter& p) const override { return isOnFor (p) ? 0.0f : 1.0f; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpriteParamToggleButton)
};
