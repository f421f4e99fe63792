#pragma once

#include "ui/ParameterControl.h"
#include "ui/SpriteButton.h"

/*  A sprite button bound to a host parameter. It never flips its own toggle state: the state
    mirrors the parameter (see ParameterControl), whoever changes it. A click that the button
    accepts is one change gesture and one transaction named "Button change " + the
    parameter's name, performed through the editor's undo history. A click on an unbound
    button does nothing. Message thread.
*/
class SpriteParamButton : public SpriteButton,
                          public ParameterControl
{
public:
    ~SpriteParamButton() override;

protected:
    SpriteParamButton() = default;

    /** Binds (null unbinds) and shows the parameter's state at once. */
    void bindButton (juce::RangedAudioParameter* newParameter, TargetedUndoManagerReference* reference);

    /** Whether the button shows on for the parameter's current value. */
    virtual bool isOnFor (const juce::RangedAudioParameter& p) const = 0;

    /** Whether a click in the current state changes anything. */
    virtual bool acceptsClick() const = 0;

    /** The normalised value that a click sends. */
    virtual float clickedValue (const juce::RangedAudioParameter& p) const = 0;

    void clicked() override;
    void refreshFromParameter() override;

    JUCE_DECLARE_NON_COPYABLE (SpriteParamButton)
};
