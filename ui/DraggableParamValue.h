#pragma once

#include "ui/ComponentWithPadding.h"
#include "ui/EditableParamValue.h"
#include "ui/OrvoSlider.h"
#include "ui/SpriteComponent.h"

#include <array>

/*  A host parameter's value drawn as text that is itself the control: dragging the text
    changes the value as a knob does (450 pixels for the whole range, right and up increase;
    binding, undo steps named "Slider change " + the name, snapping and the alt-click return
    to the default are OrvoSlider's), and a double-click opens an inline value box in which
    the user types a value; the box closes when the keyboard focus leaves it (Return, or a
    click elsewhere, commits first). A double-click does not return the default.

    The text is the value (valueToText's, given the plain value, else the parameter's own)
    followed by the unit unless showLabel is off, the unit in labelFont when that differs
    from font, starting where the value's glyphs end. It is justified in textArea (the bounds
    when textArea is empty) and its first baseline is put on a whole pixel. It is laid out
    again only when layoutNeeded is set: owners that change the public fields set it and
    repaint; setFont and setTextFromValueFunction do so themselves and keep the inline box
    in step.

    Text colour by state: stateColours[0] normal, [1] mouse over, [2] pressed, [3] disabled
    (itself or a parent). A linked sprite takes row 0, 1 or 2 of column 0 by the same rule
    (without the disabled state). Nothing is drawn while unbound or while the box is open.

    Message thread.
*/
class DraggableParamValue : public OrvoSlider,
                            public ComponentWithPadding
{
public:
    DraggableParamValue();
    ~DraggableParamValue() override;

    /** Binds the label and its inline box. */
    void setParameter (juce::RangedAudioParameter* newParameter, TargetedUndoManagerReference* reference) override;

    /** Shows the node parameter in place of the bound one, in the label and in the box,
        which also takes values in the node's units (nulls clear the target). */
    void setDisplayTarget (kelp::ParamMapper* mapper, juce::RangedAudioParameter* displayParameter);

    /** The value font; a label font the owner made different stays. */
    void setFont (const juce::Font& newFont);

    /** The formatter of the label and of its box. */
    void setTextFromValueFunction (ParameterDisplayTarget::ValueToText function);

    void refreshDisplay() override;

    /** The insets of textArea within the bounds. */
    juce::BorderSize<int> getPadding() const override;

    /** The laid-out text, laid out again first when layoutNeeded is set. */
    const juce::GlyphArrangement& getLayout();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void focusOfChildComponentChanged (juce::Component::FocusChangeType cause) override;

    /** 0 normal, 1 mouse over, 2 pressed, 3 disabled: the index into stateColours. */
    int getState() const;

    juce::Rectangle<int> textArea;
    juce::Justification justification { juce::Justification::centred };
    juce::Font font;
    juce::Font labelFont;
    bool showLabel = true;
    bool spaceBeforeLabel = false;
    bool layoutNeeded = true;
    std::array<juce::Colour, 4> stateColours { juce::Colour (0x99ffffff), juce::Colour (0xccffffff),
                                               juce::Colour (0xf2ffffff), juce::Colour (0x66ffffff) };
    SpriteComponent* linkedSprite = nullptr;   // not owned
    EditableParamValue editor;

private:
    void layOutText();
    void updateLinkedSprite();

    ParameterDisplayTarget::ValueToText valueToText;
    ParameterDisplayTarget displayTarget { [this] { refreshDisplay(); } };
    juce::GlyphArrangement glyphs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggableParamValue)
};
