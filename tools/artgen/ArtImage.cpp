/*
 * Collects the pictures to be generated, each with its grid, cell size and painter, in one list
 * that the area-specific functions fill in turn. Nothing is drawn here: the painters are stored
 * and run later.
 */
#include "ArtImage.h"

namespace artgen
{

ArtImage& Catalogue::add (Table table, const juce::String& name, int columns, int rows,
                          int frameWidth, int frameHeight, Painter paint)
{
    // A name has to be unique within its table, though both tables may use the same one.
    jassert (find (table, name) == nullptr);
    jassert (columns > 0 && rows > 0 && frameWidth > 0 && frameHeight > 0);

    ArtImage image;
    image.name = name;
    image.table = table;
    image.columns = columns;
    image.rows = rows;
    image.frameWidth = frameWidth;
    image.frameHeight = frameHeight;
    image.paint = std::move (paint);
    images.push_back (std::move (image));
    // The reference points into the vector, so it holds only until the next picture is added.
    return images.back();
}

ArtImage& Catalogue::addPlain (Table table, const juce::String& name, int width, int height, Painter paint)
{
    auto& image = add (table, name, 1, 1, width, height, std::move (paint));
    image.hasLayoutRow = false;
    return image;
}

const ArtImage* Catalogue::find (Table table, const juce::String& name) const
{
    for (const auto& image : images)
        if (image.table == table && image.name == name)
            return &image;

    return nullptr;
}

Catalogue buildCatalogue()
{
    // The call order is the order of the list.
    Catalogue catalogue;
    addPanelArt (catalogue);
    addHeaderArt (catalogue);
    addTuneArt (catalogue);
    addKeyboardArt (catalogue);
    addShiftArt (catalogue);
    addFooterArt (catalogue);
    addKnobArt (catalogue);
    addDialogArt (catalogue);
    addTooltipArt (catalogue);
    addFrameworkArt (catalogue);
    return catalogue;
}

} // namespace artgen
