/*
 * Turns the gestures of a juce::Slider into parameter edits. Mouse drags and arrow-key runs both
 * open through startedDragging and close through stoppedDragging; in between, valueChanged hands
 * the values to performEdit. Values coming the other way, through refreshFromParameter, are set
 * without notification, so they do not return as edits. keyboardEditOpen records that a key run
 * holds the gesture; a mouse press, rebinding, focus loss or destruction closes that run first.
 */
#include "ui/OrvoSlider.h"

#include "ui/FontCache.h"
#include "ui/GraphicsResource.h"
#include "ui/ValueEditor.h"

#include <cmath>

OrvoSlider::OrvoSlider (juce::Slider::SliderStyle style)
    : juce::Slider (style, juce::Slider::NoTextBox)
{
    setRange (0.0, 1.0, 0.0);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    if (style >= juce::Slider::Rotary && style <= juce::Slider::RotaryHorizontalVerticalDrag)
        setMouseDragSensitivity (rotaryDragPixels);

    setVelocityBasedMode (false);
    setVelocityModeParameters (0.339, 1, 0.036, true, juce::ModifierKeys::commandModifier);
    setWantsKeyboardFocus (true);
}

OrvoSlider::~OrvoSlider()
{
    endKeyboardEdit();
    // Unbinding here, not only in the base destructor, stops the watcher's reaction while
    // refreshFromParameter still has an implementation and valueEditor still exists.
    unbind();
}

void OrvoSlider::setParameter (juce::RangedAudioParameter* newParameter, TargetedUndoManagerReference* reference)
{
    endKeyboardEdit();
    // Must come before setValue: otherwise valueChanged would send the new parameter's value to
    // the old one.
    bind (newParameter, reference);

    if (auto* p = getParameter())
    {
        // valueChanged runs at once and finds the two equal; only the slider's listeners
        // hear of it later.
        setValue (p->getValue(), juce::sendNotificationAsync);
        setDoubleClickReturnValue (true, p->getDefaultValue(), juce::ModifierKeys::altModifier);
    }
    else
    {
        setDoubleClickReturnValue (false, 0.5, juce::ModifierKeys::altModifier);
    }

    if (valueEditor != nullptr)
        valueEditor->editor.setParameter (newParameter, reference);

    refreshDisplay();
}

void OrvoSlider::createValueEditor (int x, int y, const juce::String& backgroundImageName)
{
    auto newEditor = std::make_unique<ValueEditor>();
    newEditor->editor.applyFontToAllText (FontCache::getFont (EditableParamValue::fontStyle, EditableParamValue::fontHeight));
    newEditor->backgroundImageName = backgroundImageName;

    const auto size = GraphicsResource::getInstance()->getImageSize (backgroundImageName);
    newEditor->setBounds (x, y, size.x, size.y);

    if (getParameter() != nullptr)
        newEditor->editor.setParameter (getParameter(), getUndoManagerReference());

    valueEditor = std::move (newEditor);
    placeValueEditorInParent();
}

void OrvoSlider::placeValueEditorInParent()
{
    auto* parent = getParentComponent();

    // Without a parent the editor waits for parentHierarchyChanged. That also runs when a more
    // distant ancestor changes, and the last test then leaves the editor as it is.
    if (parent == nullptr || valueEditor == nullptr || valueEditor->getParentComponent() == parent)
        return;

    valueEditor->setVisible (false);
    parent->addChildComponent (valueEditor.get(), -1);
}

void OrvoSlider::parentHierarchyChanged()
{
    juce::Slider::parentHierarchyChanged();
    placeValueEditorInParent();
}

juce::AudioProcessorParameter* OrvoSlider::getControlParameter()
{
    // hadAltClick keeps the initial time of 0 from counting as a click. The unsigned difference
    // survives the counter's wrap: a click at 4294967200 read at 104 gives 200, still under 500.
    if (hadAltClick && getMillisecondCounter() - lastAltClickTime < altClickNullMilliseconds)
        return nullptr;

    return getParameter();
}

void OrvoSlider::refreshFromParameter()
{
    if (auto* p = getParameter())
        setValue (p->getValue(), juce::dontSendNotification);

    refreshDisplay();
}

//==============================================================================
void OrvoSlider::mouseDown (const juce::MouseEvent& e)
{
    endKeyboardEdit();

    const auto relevant = juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier
                        | juce::ModifierKeys::leftButtonModifier;

    if ((e.mods.getRawFlags() & relevant) == (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier))
    {
        // Stamped before the base class handles the click, so getControlParameter already returns
        // null while the default is being restored.
        lastAltClickTime = getMillisecondCounter();
        hadAltClick = true;
    }

    juce::Slider::mouseDown (e);

    if (valueEditor != nullptr)
        valueEditor->show();
}

void OrvoSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);

    if (valueEditor != nullptr)
        valueEditor->startTimer (ValueEditor::hideDelayMilliseconds);
}

void OrvoSlider::startedDragging()
{
    beginEdit ("Slider change ");
}

void OrvoSlider::stoppedDragging()
{
    endEdit();
}

void OrvoSlider::valueChanged()
{
    performEdit ((float) getValue());
}

double OrvoSlider::snapValue (double attemptedValue, juce::Slider::DragMode dragMode)
{
    auto* p = getParameter();

    if (p == nullptr || dragMode == juce::Slider::notDragging)
        return attemptedValue;

    const auto step = snapSteps[juce::ModifierKeys::currentModifiers.isShiftDown() ? 1 : 0];

    if (! (step > 0.0f))
        return attemptedValue;

    // With a linear range of 0 to 10 and a step of 0.5, 0.33 becomes 3.3, which is 6.6 steps,
    // rounded to 7; that makes 3.5, returned as 0.35.
    const auto plain = p->convertFrom0to1 ((float) attemptedValue);
    return p->convertTo0to1 (std::round (plain / step) * step);
}

//==============================================================================
bool OrvoSlider::isKeyboardEdit (const juce::KeyPress& key) const
{
    // The keys juce::Slider acts on.
    return isEnabled() && ! key.getModifiers().isAnyModifierKeyDown()
        && (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey
            || key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey);
}

bool OrvoSlider::keyPressed (const juce::KeyPress& key)
{
    if (isKeyboardEdit (key) && ! keyboardEditOpen)
    {
        keyboardEditOpen = true;
        // Opens the gesture before the base class changes the value; repeats of a held key find
        // the flag set and join the same gesture.
        startedDragging();
    }

    return juce::Slider::keyPressed (key);
}

bool OrvoSlider::keyStateChanged (bool isKeyDown)
{
    const auto arrowHeld = juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::upKey)
                        || juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::downKey)
                        || juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::leftKey)
                        || juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::rightKey);

    // Releasing one arrow while another is still down keeps the run open, so both stay in one undo
    // step.
    if (! isKeyDown && ! arrowHeld)
        endKeyboardEdit();

    return juce::Slider::keyStateChanged (isKeyDown);
}

void OrvoSlider::focusLost (juce::Component::FocusChangeType cause)
{
    endKeyboardEdit();
    juce::Slider::focusLost (cause);
}

void OrvoSlider::endKeyboardEdit()
{
    // Reading and clearing the flag in one step lets callers use this whether or not a run is
    // open; a second call does nothing.
    if (std::exchange (keyboardEditOpen, false))
        stoppedDragging();
}
