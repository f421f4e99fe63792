#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace artgen
{

/** Which generated resource namespace a picture goes into. */
enum class Table
{
    product,    // LumenoBinaryData: the product editor's pictures, registered under their plain names
    framework   // orvocoreCommonBinaryData: the toolkit's own pictures, registered with a prefix
};

/** The cell being painted. Painters draw in single-resolution pixels; the renderer scales. */
struct Frame
{
    int column = 0;
    int row = 0;
    float width = 0.0f;
    float height = 0.0f;

    juce::Rectangle<float> bounds() const { return { width, height }; }
};

using Painter = std::function<void (juce::Graphics&, const Frame&)>;

/** One embedded picture: a plain image or a sprite sheet of equal cells. */
struct ArtImage
{
    juce::String name;                  // "knob-lg", "tooltip-low latency"; no prefix, no extension
    Table table = Table::product;
    int columns = 1;                    // cells side by side
    int rows = 1;                       // cells from top to bottom
    int frameWidth = 0;                 // one cell at single resolution
    int frameHeight = 0;
    bool hasLayoutRow = true;           // false: registered as a plain picture
    Painter paint;

    int sheetWidth (int scale) const    { return columns * frameWidth * scale; }
    int sheetHeight (int scale) const   { return rows * frameHeight * scale; }
    juce::String fileName (int scale) const { return name + (scale == 2 ? "@2x.png" : ".png"); }
};

/** Every picture the editor and the toolkit ask for, in the order they are embedded. */
class Catalogue
{
public:
    ArtImage& add (Table table, const juce::String& name, int columns, int rows,
                   int frameWidth, int frameHeight, Painter paint);

    /** A picture without a layout row (tooltips, icons, cursors). */
    ArtImage& addPlain (Table table, const juce::String& name, int width, int height, Painter paint);

    const std::vector<ArtImage>& getImages() const { return images; }
    const ArtImage* find (Table table, const juce::String& name) const;

private:
    std::vector<ArtImage> images;
};

/** Builds the whole catalogue. The fonts must be loaded first: text sprites are sized by their text. */
Catalogue buildCatalogue();

// The parts of the catalogue, one per area of the interface.
void addKnobArt (Catalogue&);
void addHeaderArt (Catalogue&);
void addKeyboardArt (Catalogue&);
void addTuneArt (Catalogue&);
void addShiftArt (Catalogue&);
void addFooterArt (Catalogue&);
void addPanelArt (Catalogue&);
void addDialogArt (Catalogue&);
void addTooltipArt (Catalogue&);
void addFrameworkArt (Catalogue&);

} // namespace artgen
