#pragma once

#include "ui/ParameterControl.h"
#include "ui/UIPropertiesSource.h"

#include <array>
#include <memory>

class ValueEditor;

/*  The base of every continuous control that edits one host parameter: a juce::Slider over
    the parameter's normalised value (0 to 1). It draws nothing itself.

    It mirrors the parameter whoever changes it (see ParameterControl) and sends every user
    change through the editor's undo history: each edit path is one change gesture and one
    transaction named "Slider change " + the parameter's name, whose values merge into one
    undo step.
      - A drag, a mouse-wheel step, a double-click or an alt-click (both return the default):
        JUCE's drag notifications.
      - The arrow keys (the slider takes keyboard focus): a run of presses, held or repeated,
        is one gesture and one step, ended when the keys are released, focus goes, or a mouse
        button goes down.
    A value equal to the parameter's is not sent, so a click without movement adds no step.

    Dragging: rotary styles take 450 pixels for the whole range (right and up increase);
    with the command key held the drag becomes JUCE's velocity drag. While dragging (not on
    wheel steps), snapSteps[0] (snapSteps[1] with shift held), in the parameter's own units,
    snaps the value to whole steps, halves away from zero; 0 means no snapping.

    For half a second after an alt-click the slider reports no control parameter, so that
    a host does not act on the click that already reset the value.

    A slider may own a pop-up value editor (createValueEditor): it lives in the slider's
    parent, follows the slider to a new parent (hidden), is bound with the slider, shows
    while the slider is pressed and starts its hide countdown when the slider is released.

    Message thread.
*/
class OrvoSlider : public juce::Slider,
                   public ParameterControl,
                   public UIPropertiesSource
{
public:
    static constexpr int rotaryDragPixels = 450;
    static constexpr juce::uint32 altClickNullMilliseconds = 500;

    explicit OrvoSlider (juce::Slider::SliderStyle style);
    ~OrvoSlider() override;

    /** Binds the slider (null unbinds). It shows the parameter's value at once, without an
        undo step, and a double-click or alt-click returns the parameter's default. The
        reference must be given whenever a parameter is. */
    virtual void setParameter (juce::RangedAudioParameter* newParameter, TargetedUndoManagerReference* reference);

    /** Makes the slider's value editor (replacing one made before): sized to the picture,
        its top-left at (x, y) in the parent's coordinates, its box in the value font and
        bound like the slider. The owner places the box afterwards. */
    void createValueEditor (int x, int y, const juce::String& backgroundImageName);
    ValueEditor* getValueEditor() const noexcept { return valueEditor.get(); }

    /** The bound parameter, or null within half a second of an alt-click. */
    juce::AudioProcessorParameter* getControlParameter() override;

    /** Read by the look-and-feel for every OrvoSlider. */
    virtual int getThumbRadius() const { return 12; }
    virtual juce::Rectangle<int> getSliderBounds() const { return getLocalBounds(); }

    /** Called after the slider took a new value from its parameter. */
    virtual void refreshDisplay() { repaint(); }

    void paint (juce::Graphics& g) override = 0;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;
    double snapValue (double attemptedValue, juce::Slider::DragMode dragMode) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (juce::Component::FocusChangeType cause) override;

    /** Snap step in the parameter's own units: [0] without shift, [1] with shift held. */
    std::array<float, 2> snapSteps { 0.0f, 0.0f };

protected:
    void refreshFromParameter() override;

    /** The clock of the alt-click timing. */
    virtual juce::uint32 getMillisecondCounter() const { return juce::Time::getApproximateMillisecondCounter(); }

private:
    void placeValueEditorInParent();
    bool isKeyboardEdit (const juce::KeyPress& key) const;
    void endKeyboardEdit();

    juce::uint32 lastAltClickTime = 0;
    bool hadAltClick = false;
    bool keyboardEditOpen = false;
    std::unique_ptr<ValueEditor> valueEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvoSlider)
};
