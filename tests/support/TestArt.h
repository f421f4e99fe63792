#pragma once

#include "ui/GraphicsResource.h"

#include <optional>
#include <string>
#include <vector>

/*  Pictures for the interface toolkit's tests: flat, index-coded cells instead of golden
    images. Every frame cell of a test sheet is filled with one colour that names it: red =
    column, green = row, blue = the resolution (single or double), so one probed pixel says
    which cell of which file was drawn. The magenta placeholder and transparency decode to
    nothing.

    The pictures are encoded as PNG at start-up and registered in the GraphicsResource
    registry through a resource table of their own, under the prefix "test/". */
namespace lumeno::test
{
struct ArtCell
{
    int column = 0, row = 0, variant = 0;
    bool operator== (const ArtCell& other) const { return column == other.column && row == other.row && variant == other.variant; }
};

void PrintTo (const ArtCell& cell, std::ostream* os);

juce::Colour cellColour (int column, int row, int variant);
std::optional<ArtCell> decodeCell (juce::Colour colour);

/** A sheet of columns x rows cells, each frameWidth x frameHeight at single resolution
    (twice that at double), every cell in its index colour. */
juce::Image makeSheet (int columns, int rows, int frameWidth, int frameHeight, int variant);
juce::MemoryBlock encodePng (const juce::Image& image);

/** A resource table built at run time, in the shape of JUCE's binary-data namespaces. The
    resource names follow the generator's rule ("knob-lg@2x.png" -> "knoblg2x_png"). */
class TestResourceTable
{
public:
    TestResourceTable();
    ~TestResourceTable();
    TestResourceTable (const TestResourceTable&) = delete;
    TestResourceTable& operator= (const TestResourceTable&) = delete;

    void addFile (const std::string& fileName, juce::MemoryBlock bytes);

    /** Both resolutions of a sheet: "<name>.png" and "<name>@2x.png". */
    void addSheet (const std::string& name, int columns, int rows, int frameWidth, int frameHeight);

    /** Valid while this table lives and no file is added. */
    GraphicsResource::ResourceTable getTable() const;

    static std::string resourceNameFor (const std::string& fileName);

private:
    struct File
    {
        std::string fileName, resourceName;
        juce::MemoryBlock bytes;
    };

    static const char* getNamedResource (const char* resourceName, int& numBytes);

    std::vector<File> files;
    std::vector<const char*> resourceNames, fileNames;
};

/** The test sheets (all prefixed "test/"), frame sizes at single resolution:
      knob      1 x 128, 8 x 6      strips   3 x 128, 8 x 6     halves  2 x 64, 8 x 6
      cells     4 x 8,   6 x 6      wide     6 x 1,   4 x 4     square  3 x 3,  4 x 4
      tall      1 x 6,   5 x 5      plain    no layout row, 12 x 10
      tooltip   no layout row, 40 x 20
      single    1 x 2, 6 x 6, with no "@2x" file
    Registered once in the current registry; again after the registry was deleted. */
void registerTestArt();

inline const juce::String testPrefix = "test/";
} // namespace lumeno::test
