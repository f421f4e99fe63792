/*
 * Runs the pop-up's visibility from a timer used as a one-shot countdown and from keyboard focus,
 * and paints its background.
 */
#include "ui/ValueEditor.h"

#include "ui/Fades.h"
#include "ui/GraphicsResource.h"

ValueEditor::ValueEditor()
{
    addChildComponent (editor);
    editor.setVisible (true);
}

ValueEditor::~ValueEditor()
{
    stopTimer();
}

void ValueEditor::show()
{
    stopTimer();

    if (! isVisible())
        Fades::fadeIn (*this);
}

void ValueEditor::timerCallback()
{
    // A JUCE timer repeats until stopped.
    stopTimer();

    // Passing true includes focus held by a child, such as the box being typed in.
    if (! isVisible() || hasKeyboardFocus (true))
        return;

    Fades::fadeOutAndHide (*this);
}

void ValueEditor::focusOfChildComponentChanged (juce::Component::FocusChangeType)
{
    if (hasKeyboardFocus (true))
        stopTimer();
    else
        startTimer (hideDelayMilliseconds);
}

void ValueEditor::paint (juce::Graphics& g)
{
    const auto& variant = GraphicsResource::getInstance()->getImage (g, backgroundImageName);
    GraphicsResource::drawStretched (g, variant.image, getLocalBounds().toFloat());
}
