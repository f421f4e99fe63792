/*
 * Maps the button's toggle, enablement and mouse state to one of 16 table cells and draws that
 * cell of the sheet. The row setters fill the table through ButtonLooks, and paintButton reads it
 * afresh at each paint.
 */
#include "ui/SpriteButton.h"

#include "ui/ButtonLooks.h"
#include "ui/GraphicsResource.h"

SpriteButton::SpriteButton()
    : juce::Button ({})
{
    // Default cells all point at row 0; this gives over and down their own rows, 1 and 2.
    setFrameRow (0);
}

void SpriteButton::setSpriteName (const juce::String& name)
{
    spriteName = name;
    const auto frameSize = GraphicsResource::getInstance()->getSpriteFrameSize (name);
    // The size becomes exactly one frame, without the padding, so bounds widened for padding must
    // be set again after this call.
    setBounds (getX(), getY(), frameSize.x, frameSize.y);
    repaint();
}

void SpriteButton::setFrameRow (int row)
{
    ButtonLooks::same (ButtonLook::from (row)).applyTo (*this);
}

void SpriteButton::setDisabledRow (int row)
{
    for (const auto toggled : { false, true })
        ButtonLooks::applyLook (*this, toggled, true, ButtonLook::fixed (row));
}

bool SpriteButton::hitTest (int x, int y)
{
    // An empty hit area means no restriction, and the button's ordinary hit test decides.
    if (hitArea.getWidth() > 0 && hitArea.getHeight() > 0)
        return hitArea.contains (x, y);

    return juce::Button::hitTest (x, y);
}

int SpriteButton::getCellIndex (bool toggled, bool disabled, bool over, bool down) noexcept
{
    // Toggled on, enabled, over and down gives 8 + 0 + 3 = cell 11.
    const auto state = down ? (over ? 3 : 2) : (over ? 1 : 0);
    return 8 * (toggled ? 1 : 0) + 4 * (disabled ? 1 : 0) + state;
}

void SpriteButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto disabled = ! isEnabled();
    const auto cell = frameCells[(size_t) getCellIndex (getToggleState(), disabled,
                                                        shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown)];

    // Set before the draw, because the opacity applies to what the context draws next.
    if (disabled && dimsWhenDisabled)
        g.setOpacity (disabledOpacity);

    GraphicsResource::getInstance()->drawFrame (g, spriteName, cell.column, cell.row,
                                                padding.subtractedFrom (getLocalBounds()).toFloat());
}
