/*
 * Allocates one software image for the whole grid and calls the picture's painter once per cell,
 * row by row.
 */
#include "SheetRenderer.h"

namespace artgen
{

juce::Image renderSheet (const ArtImage& image, int scale)
{
    juce::Image sheet (juce::Image::ARGB, image.sheetWidth (scale), image.sheetHeight (scale), true,
                       juce::SoftwareImageType());
    juce::Graphics g (sheet);

    for (int row = 0; row < image.rows; ++row)
    {
        for (int column = 0; column < image.columns; ++column)
        {
            // Undoes the transform and the clip after each cell, which would otherwise pile up
            // from cell to cell.
            const juce::Graphics::ScopedSaveState state (g);
            // The offset is scaled too: column 3 of a 40-wide frame starts at 120 * 2 = 240 pixels
            // at 2x.
            g.addTransform (juce::AffineTransform::translation ((float) (column * image.frameWidth),
                                                                (float) (row * image.frameHeight))
                                .scaled ((float) scale));
            // A cell never paints into its neighbours.
            g.reduceClipRegion (0, 0, image.frameWidth, image.frameHeight);

            Frame frame;
            frame.column = column;
            frame.row = row;
            frame.width = (float) image.frameWidth;
            frame.height = (float) image.frameHeight;
            image.paint (g, frame);
        }
    }

    return sheet;
}

} // namespace artgen
