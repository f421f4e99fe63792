#include "ui/SpriteButton.h"

#include "ui/GraphicsResource.h"

SpriteButton::SpriteButton()
    : juce::Button ({})
{
    setFrameRow (0);
}

void SpriteButton::setSpriteName (const juce::String& name)
{
    spriteName = name;
    const auto frameSize = GraphicsResource::getInstance()->getSpriteFrameSize (name);
    setBounds (getX(), getY(), frameSize.x, frameSize.y);
    repaint();
}

void SpriteButton::setFrameRow (int row)
{
    for (size_t cell = 0; cell < frameCells.size(); ++cell)
    {
        const auto state = (int) cell % 4;
        frameCells[cell] = { 0, row + juce::jmin (state, 2) };
    }

    repaint();
}

void SpriteButton::setDisabledRow (int row)
{
    for (auto toggled : { false, true })
        for (auto over : { false, true })
            for (auto down : { false, true })
                frameCells[(size_t) getCellIndex (toggled, true, over, down)] = { 0, row };

    repaint();
}

bool SpriteButton::hitTest (int x, int y)
{
    if (hitArea.getWidth() > 0 && hitArea.getHeight() > 0)
        return hitArea.contains (x, y);

    return juce::Button::hitTest (x, y);
}

int SpriteButton::getCellIndex (bool toggled, bool disabled, bool over, bool down) noexcept
{
    const auto state = down ? (over ? 3 : 2) : (over ? 1 : 0);
    return 8 * (toggled ? 1 : 0) + 4 * (disabled ? 1 : 0) + state;
}

void SpriteButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto disabled = ! isEnabled();
    const auto cell = frameCells[(size_t) getCellIndex (getToggleState(), disabled,
                                                        shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown)];

    if (disabled && dimsWhenDisabled)
        g.setOpacity (disabledOpacity);

    GraphicsResource::getInstance()->drawFrame (g, spriteName, cell.column, cell.row,
                                                padding.subtractedFrom (getLocalBounds()).toFloat());
}
