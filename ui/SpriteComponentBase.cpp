/*
 * Keeps a sheet's name, grid and current cell for an owner component, which calls drawSpriteFrame
 * from its own paint. Binding a sheet reads its grid and resizes the owner; showFrame then only
 * moves between cells.
 */
#include "ui/SpriteComponentBase.h"

#include "ui/GraphicsResource.h"

void SpriteComponentBase::setSprite (const juce::String& name)
{
    auto& registry = *GraphicsResource::getInstance();
    spriteName = name;

    const auto frameSize = registry.getSpriteFrameSize (name);
    const auto grid = registry.getSpriteLayout (name);
    frameColumns = grid.columns;
    frameRows = grid.rows;
    // A grid with as many columns as rows, even a single frame, counts as horizontal.
    isVertical = frameColumns < frameRows;

    owner.setBounds (owner.getX(), owner.getY(), frameSize.x, frameSize.y);
    owner.repaint();
}

void SpriteComponentBase::drawSpriteFrame (juce::Graphics& g, juce::Rectangle<float> area)
{
    GraphicsResource::getInstance()->drawFrame (g, spriteName, frameColumn, frameRow, area);
}

void SpriteComponentBase::showFrame (int column, int row)
{
    if (frameColumn == column && frameRow == row)
        return;

    frameColumn = column;
    frameRow = row;
    owner.repaint();
}
