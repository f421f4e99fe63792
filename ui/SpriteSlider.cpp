/*
 * Converts the slider's value, mouse state and enablement into one sheet cell. The event handlers
 * and setSprite all end in updateFrame, which stores the cell for a subclass to paint and repaints
 * if it moved.
 */
#include "ui/SpriteSlider.h"

SpriteSlider::SpriteSlider (juce::Slider::SliderStyle style)
    : OrvoSlider (style),
      SpriteComponentBase (static_cast<juce::Component&> (*this))
{
}

void SpriteSlider::setSprite (const juce::String& name)
{
    SpriteComponentBase::setSprite (name);
    updateFrame();
}

void SpriteSlider::setPadding (juce::BorderSize<int> newPadding)
{
    padding = newPadding;
    setBounds (getX() - padding.getLeft(), getY() - padding.getTop(),
               padding.getLeft() + getWidth() + padding.getRight(),
               padding.getTop() + getHeight() + padding.getBottom());
}

void SpriteSlider::updateFrame()
{
    // Qualified because juce::Slider has an isVertical method of its own.
    const auto vertical = SpriteComponentBase::isVertical;
    const auto framesPerStrip = juce::jmax (1, vertical ? frameRows : frameColumns);
    const auto total = framesPerStrip * juce::jmax (1, stripsPerState);

    const auto proportion = valueToProportionOfLength (getValue());
    // roundToInt can take a half to the even neighbour; the small addition sends it up. With 6
    // frames, proportion 0.5 gives 2.5 and so frame 3, not 2.
    auto index = juce::jlimit (0, total - 1, juce::roundToInt (proportion * (total - 1) + 0.0001));

    if (reversed)
        index = total - 1 - index;

    const auto group = [this]
    {
        // Disabled is tested first, so a disabled slider with its own strip ignores the mouse.
        if (! isEnabled() && disabledStrip >= 0)
            return disabledStrip;

        if (isMouseButtonDown())
            return downStrip;

        return isMouseOver() ? overStrip : normalStrip;
    }();

    // With 2 strips per state of 31 frames each, group 1 and index 40 give strip 1 * 2 + 1 = 3 and
    // frame 9: column 3, row 9 on a vertical sheet.
    const auto strip = group * juce::jmax (1, stripsPerState) + index / framesPerStrip;
    const auto frame = index % framesPerStrip;
    const auto column = vertical ? strip : frame;
    const auto row = vertical ? frame : strip;

    if (column != frameColumn || row != frameRow)
    {
        frameColumn = column;
        frameRow = row;
        repaint();
    }
}

void SpriteSlider::mouseEnter (const juce::MouseEvent& e)
{
    OrvoSlider::mouseEnter (e);
    updateFrame();
}

void SpriteSlider::mouseExit (const juce::MouseEvent& e)
{
    OrvoSlider::mouseExit (e);
    updateFrame();
}

void SpriteSlider::mouseDown (const juce::MouseEvent& e)
{
    // The base handles the press first, so the frame reflects any value it changes.
    OrvoSlider::mouseDown (e);
    updateFrame();
}

void SpriteSlider::mouseUp (const juce::MouseEvent& e)
{
    OrvoSlider::mouseUp (e);
    updateFrame();
}

void SpriteSlider::valueChanged()
{
    OrvoSlider::valueChanged();
    updateFrame();
}

void SpriteSlider::refreshDisplay()
{
    // Covers display refreshes that arrive without a mouse event or valueChanged.
    updateFrame();
}
