/*
 * Paints index-coloured sheets, encodes them as PNG and serves the bytes by resource name from
 * memory. Files added to a table are also entered in one process-wide map, because the lookup
 * function that getTable() hands out is given a name and no table. registerTestArt() fills its
 * table completely before passing it on, as adding a file renews the pointers a table gives out.
 * cellColour() and decodeCell() share the blue codes, so a drawn pixel leads back to its cell.
 */
#include "support/TestArt.h"

#include <algorithm>
#include <map>
#include <ostream>

namespace lumeno::test
{
namespace
{
constexpr juce::uint8 variantBlue[] = { 0x40, 0x80 };

/** Every live table's files, by resource name: the lookup function has no context. */
std::map<std::string, const juce::MemoryBlock*>& allResources()
{
    static std::map<std::string, const juce::MemoryBlock*> resources;
    return resources;
}
} // namespace

void PrintTo (const ArtCell& cell, std::ostream* os)
{
    *os << "cell (" << cell.column << ", " << cell.row << ") at " << (cell.variant == 0 ? "1x" : "2x");
}

juce::Colour cellColour (int column, int row, int variant)
{
    // The variant indexes a two-entry array, so it must be 0 or 1. Column and row each fit one
    // byte: above 255 they would wrap and name another cell.
    return juce::Colour ((juce::uint8) column, (juce::uint8) row, variantBlue[variant], (juce::uint8) 0xff);
}

std::optional<ArtCell> decodeCell (juce::Colour colour)
{
    if (colour.getAlpha() != 0xff)
        return std::nullopt;

    // The blue must match exactly: (2, 5, 0x80) gives column 2, row 5, variant 1, while a blue
    // blended between two cells of different resolution matches neither code.
    for (int variant = 0; variant < 2; ++variant)
        if (colour.getBlue() == variantBlue[variant])
            return ArtCell { colour.getRed(), colour.getGreen(), variant };

    return std::nullopt;
}

juce::Image makeSheet (int columns, int rows, int frameWidth, int frameHeight, int variant)
{
    const auto scale = variant + 1;
    const auto w = frameWidth * scale, h = frameHeight * scale;
    // The pixels start uncleared, which is fine because the cells tile the whole sheet. For 4 x 8
    // cells of 6 x 6 at variant 1, w and h are 12, the sheet is 48 x 96 and cell (1, 2) starts at
    // (12, 24).
    juce::Image sheet (juce::Image::ARGB, columns * w, rows * h, false);

    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            sheet.clear ({ column * w, row * h, w, h }, cellColour (column, row, variant));

    return sheet;
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    // PNG is lossless, so the index colours survive the round trip exactly.
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

//==============================================================================
std::string TestResourceTable::resourceNameFor (const std::string& fileName)
{
    std::string name;

    for (auto c : fileName)
    {
        if (c == '-' || c == '@')
            continue;

        name += (c == ' ' || c == '.') ? '_' : c;
    }

    return name;
}

// The lookup outlives every table, static ones included: made before them, gone after them.
TestResourceTable::TestResourceTable()
{
    allResources();
}

TestResourceTable::~TestResourceTable()
{
    // The map points into this table's files, so its entries must go before the blocks do.
    for (auto& file : files)
        allResources().erase (file.resourceName);
}

void TestResourceTable::addFile (const std::string& fileName, juce::MemoryBlock bytes)
{
    files.push_back ({ fileName, resourceNameFor (fileName), std::move (bytes) });

    // Growing the vector can move every File, and a short string keeps its characters inside
    // itself. All the pointers, those in the map included, are therefore taken afresh.
    resourceNames.clear();
    fileNames.clear();

    for (auto& file : files)
    {
        resourceNames.push_back (file.resourceName.c_str());
        fileNames.push_back (file.fileName.c_str());
        allResources()[file.resourceName] = &file.bytes;
    }
}

void TestResourceTable::addSheet (const std::string& name, int columns, int rows, int frameWidth, int frameHeight)
{
    addFile (name + ".png", encodePng (makeSheet (columns, rows, frameWidth, frameHeight, 0)));
    addFile (name + "@2x.png", encodePng (makeSheet (columns, rows, frameWidth, frameHeight, 1)));
}

GraphicsResource::ResourceTable TestResourceTable::getTable() const
{
    return { (int) files.size(), resourceNames.data(), fileNames.data(), &TestResourceTable::getNamedResource };
}

const char* TestResourceTable::getNamedResource (const char* resourceName, int& numBytes)
{
    numBytes = 0;

    if (resourceName == nullptr)
        return nullptr;

    const auto found = allResources().find (resourceName);

    if (found == allResources().end())
        return nullptr;

    // The bytes still belong to the table; the caller gets a view of them.
    numBytes = (int) found->second->getSize();
    return static_cast<const char*> (found->second->getData());
}

//==============================================================================
void registerTestArt()
{
    static const auto& table = []() -> const TestResourceTable&
    {
        static TestResourceTable art;
        art.addSheet ("knob", 1, 128, 8, 6);
        art.addSheet ("strips", 3, 128, 8, 6);
        art.addSheet ("halves", 2, 64, 8, 6);
        art.addSheet ("cells", 4, 8, 6, 6);
        art.addSheet ("wide", 6, 1, 4, 4);
        art.addSheet ("square", 3, 3, 4, 4);
        art.addSheet ("tall", 1, 6, 5, 5);
        art.addSheet ("plain", 1, 1, 12, 10);
        art.addSheet ("tooltip", 1, 1, 40, 20);
        // Only the single resolution is added, unlike addSheet(), which makes both.
        art.addFile ("single.png", encodePng (makeSheet (1, 2, 6, 6, 0)));
        return art;
    }();

    // The array is passed without a count, so the null name marks its end.
    static const GraphicsResource::SpriteLayout layouts[] = {
        { "knob", 1, 128 },   { "strips", 3, 128 }, { "halves", 2, 64 }, { "cells", 4, 8 },
        { "wide", 6, 1 },     { "square", 3, 3 },   { "tall", 1, 6 },    { "single", 1, 2 },
        { nullptr, 0, 0 }
    };

    auto& registry = *GraphicsResource::getInstance();

    // The table is built once, but the registry can be a new, empty one; "knob" stands for the
    // whole set.
    if (! registry.contains (testPrefix + "knob"))
        registry.registerResources (table.getTable(), layouts, testPrefix);
}
} // namespace lumeno::test
