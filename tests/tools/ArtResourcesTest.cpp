/*
 * Checks the pictures, fonts, presets and SVG compiled into the program against lists of names and
 * frame grids kept here by hand. productTable and frameworkTable give the two generated namespaces
 * one shape, so the same loops serve both. allPictures turns the lists into sheets, pictureFile
 * finds a sheet's bytes and reads its pixel size from the PNG header, and decode and frameOf give
 * access to single frames. Names, sizes and grids are checked from the headers without decoding;
 * the ArtContent tests decode sheets and compare frames with one another and with their
 * double-resolution twins.
 */
#include "LumenoBinaryData.h"
#include "editor/LayoutTable.h"
#include "orvocoreCommonBinaryData.h"
#include "support/SanitizedBuild.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <cstring>
#include <map>
#include <set>

/*  The embedded resources as the art tool generates them: every picture the toolkit and the
    editor ask for is there at single and double resolution, cut into the frame grid they
    expect, at the frame sizes the editor's layout is built around, and actually drawn; the
    fonts, the graph presets and the SVG sit beside the pictures. The lists below are the
    toolkit's, written out independently of the tool. */
namespace
{
//==============================================================================
struct Table
{
    const char* name;
    // Stands ahead of the picture name in the layout rows but not in file names, so it must be cut
    // off before a row's name is looked up as a file.
    const char* prefix;
    int size;
    const char** resourceNames;
    const char** originalFilenames;
    const char* (*lookup) (const char*, int&);
    const char* (*lookupFilename) (const char*);
    // No count goes with this array: its end is marked by a row with a null name.
    const SpriteLayoutRow* layouts;
};

const Table productTable { "LumenoBinaryData", "", LumenoBinaryData::namedResourceListSize,
                           LumenoBinaryData::namedResourceList, LumenoBinaryData::originalFilenames,
                           LumenoBinaryData::getNamedResource, LumenoBinaryData::getNamedResourceOriginalFilename,
                           LumenoBinaryData::spriteLayouts };

const Table frameworkTable { "orvocoreCommonBinaryData", "orvocoreCommonBinaryData/",
                             orvocoreCommonBinaryData::namedResourceListSize,
                             orvocoreCommonBinaryData::namedResourceList, orvocoreCommonBinaryData::originalFilenames,
                             orvocoreCommonBinaryData::getNamedResource,
                             orvocoreCommonBinaryData::getNamedResourceOriginalFilename,
                             orvocoreCommonBinaryData::spriteLayouts };

struct LayoutGroup
{
    int columns;
    int rows;
    std::vector<const char*> names;
};

// Names stand here without extension and without "@2x"; the tests add both. A 1 by 1 entry must
// still have a row in the layout table, unlike the plain images below. "illegal-character-error"
// and "overwrite-tooltip" are in the framework's list as well, so a name identifies a picture only
// together with its table.
const std::vector<LayoutGroup> productLayouts {
    { 1, 1, { "background", "credit-screen", "shift-glow", "white-key-current", "black-key-current", "bypass-overlay",
              "glare", "value-editor-ms", "value-editor", "display-glow", "vantrel-display-glow",
              "set-scale-divider-lines", "illegal-character-error", "overwrite-tooltip" } },
    { 1, 2, { "tune-header", "divider-shift", "shift-header", "set-scale", "a-flat", "a", "a-sharp", "b-flat", "b", "c",
              "c-sharp", "d-flat", "d", "d-sharp", "e-flat", "e", "f", "f-sharp", "g-flat", "g", "g-sharp", "chromatic",
              "custom", "maj-pent", "maj", "min-pent", "min", "harm", "vantrel-logo-lg", "vantrel-note-slider-bg",
              "vantrel-notes-label" } },
    { 1, 3, { "prev-preset-button", "next-preset-button", "key-label-c", "key-label-c-sharp", "key-label-d",
              "key-label-d-sharp", "key-label-e", "key-label-f", "key-label-f-sharp", "key-label-g", "key-label-g-sharp",
              "key-label-a", "key-label-a-sharp", "key-label-b", "pdf-button", "update-button", "support-button",
              "gui-size-xs", "gui-size-s", "gui-size-default", "gui-size-l", "gui-size-xl", "close-button",
              "delete-button", "cancel-button", "ok-button", "trash-button" } },
    { 1, 4, { "undo-button", "redo-button", "save-button", "vantrel-key-button",
              "vantrel-cancel-button", "a-flat-set", "a-set", "a-sharp-set", "b-flat-set", "b-set", "c-set",
              "c-sharp-set", "d-flat-set", "d-set", "d-sharp-set", "e-flat-set", "e-set", "f-set", "f-sharp-set",
              "g-flat-set", "g-set", "g-sharp-set", "chromatic-set", "maj-pent-set", "maj-set", "min-pent-set",
              "min-set", "harm-set", "save-new-button", "overwrite-button" } },
    { 1, 5, { "low-latency", "hq", "realtime", "vantrel-lock-button", "vantrel-reset-button", "link-button", "fine-button" } },
    { 1, 6, { "plugin-logo", "tooltip-button", "bypass-button", "white-key-bg", "black-key-bg",
              "group-button-1", "group-button-2", "group-button-3", "group-button-4", "flat-set", "sharp-set" } },
    { 1, 7, { "white-key-add", "black-key-add", "white-key-remove", "black-key-remove", "power-button" } },
    { 1, 9, { "white-key-speaker", "black-key-speaker" } },
    { 1, 128, { "strength-knob", "sustain-knob", "transition-knob", "knob-lg", "knob-md", "knob-sm" } },
    { 2, 128, { "formant-display" } },
};

const std::vector<LayoutGroup> frameworkLayouts {
    { 1, 1, { "preset-search-bar", "export-inactive-tooltip", "factory-preset-drag-tooltip", "user-preset-drag-tooltip",
              "folder-name-error-tooltip", "preset-lock-icon", "illegal-character-error", "preset-name-entry-box",
              "author-name-entry-box", "tag-entry-box", "overwrite-tooltip", "save-new-inactive-tooltip",
              "folder-name-entry-box" } },
    { 1, 3, { "preset-browser-close-button", "new-folder-button", "new-preset-button", "presets-import-button",
              "preset-edit-button", "preset-delete-icon", "preset-cancel-button", "preset-delete-button",
              "preset-export-confirm-button", "preset-ok-button" } },
    { 1, 4, { "presets-export-button", "preset-save-new-button", "preset-overwrite-button", "preset-create-button",
              "preset-radio-button" } },
    { 1, 6, { "auto-close-button", "preset-favorite-button", "preset-home-button" } },
};

// Single pictures that must have no layout row. Moving a name between this list and productLayouts
// changes what LayoutTablesHoldExactlyTheSheets demands, even for a 1 by 1 picture. The space in
// "tooltip-low latency" belongs to the file name.
const std::vector<const char*> productPlainImages {
    "tooltip-bypass", "tooltip-formant-link", "tooltip-formant", "tooltip-group", "tooltip-low latency", "tooltip-mix",
    "tooltip-pitch-ref", "tooltip-preset", "tooltip-vantrel-key", "tooltip-save-new", "tooltip-shift-bypass",
    "tooltip-shift-fine", "tooltip-shift", "tooltip-strength", "tooltip-sustain", "tooltip-toggle",
    "tooltip-transition", "tooltip-tune-bypass", "tooltip-undo-redo",
    "b-sharp", "c-flat", "e-sharp", "f-flat", "b-sharp-set", "c-flat-set", "e-sharp-set", "f-flat-set",
    "control-character-error", "dots-name-error", "reserved-name-error",
};

const std::vector<const char*> frameworkPlainImages {
    "factory-folder-icon", "user-folder-icon", "preset-search-icon", "preset-sorting", "preset-tag-remove",
    "tag-favorite-icon", "locked-preset-cursor-mac", "locked-preset-cursor-win", "move-preset-cursor-mac",
    "move-preset-cursor-win",
};

// One frame at single resolution, as the editor's layout places them: every picture of
// LayoutTable at its row's size.
struct FrameSize
{
    const char* name;
    int width;
    int height;
};

// The array is taken by reference so that its length is deduced and the loop covers it whole. Part
// plays no role here, as just the sprite and the place are read.
template <typename Part, size_t numRows>
void addPanelFrames (std::vector<FrameSize>& sizes, const LayoutTable::PanelRow<Part> (&rows)[numRows])
{
    for (const auto& row : rows)
        sizes.push_back ({ row.sprite, row.place.width, row.place.height });
}

// Takes the sizes from the layout itself, so a changed place in LayoutTable changes the expected
// picture size without an edit here. A picture placed more than once is listed more than once and
// must fit each of its places.
std::vector<FrameSize> editorFrameSizes()
{
    using namespace LayoutTable;
    std::vector<FrameSize> sizes;

    // Rows without a picture have no sheet to measure and would put a null name in the list.
    for (const auto& row : editorRows)
        if (row.picture != nullptr)
            sizes.push_back ({ row.picture, row.place.width, row.place.height });

    for (int key = 0; key < 12; ++key)
        for (const auto& part : keyParts)
        {
            const auto place = keyPartPlace (key, part.part);
            sizes.push_back ({ keyPartSprite (key, part.part), place.width, place.height });
        }

    for (const auto& row : valueEditors)
        sizes.push_back ({ row.image, row.place.width, row.place.height });

    for (const auto& row : tooltips)
        sizes.push_back ({ row.image, row.place.width, row.place.height });

    addPanelFrames (sizes, tuneDisplayRows);
    addPanelFrames (sizes, setScaleRows);
    addPanelFrames (sizes, vantrelKeyRows);
    return sizes;
}

//==============================================================================
/** The naming rule, written out again: hyphens and "@" go, a space becomes "_", the extension
    is joined with "_". */
std::string resourceNameOf (const std::string& fileName)
{
    const auto dot = fileName.rfind ('.');
    std::string name;

    for (size_t i = 0; i < dot; ++i)
    {
        if (fileName[i] == ' ')
            name += '_';
        else if (fileName[i] != '-' && fileName[i] != '@')
            name += fileName[i];
    }

    return name + "_" + fileName.substr (dot + 1);
}

struct Picture
{
    const char* data = nullptr;
    int size = 0;
    // Width and height stay 0 when the data is missing, too short or not a PNG, so a width above 0
    // tells that a header was read.
    int width = 0;
    int height = 0;
};

/** A file of the table by its original name, with the pixel size its PNG header gives. */
Picture pictureFile (const Table& table, const std::string& fileName)
{
    Picture picture;
    picture.data = table.lookup (resourceNameOf (fileName).c_str(), picture.size);

    // The fields read below end at byte 24: 16 bytes of fixed start, then 4 each for width and
    // height. Shorter data would be read past its end.
    if (picture.data == nullptr || picture.size < 24)
        return picture;

    const auto* bytes = reinterpret_cast<const juce::uint8*> (picture.data);
    // A PNG must open with its IHDR chunk, whose length is 13. Signature, length and chunk type
    // can therefore be compared as one constant of 16 bytes, and the width follows directly after
    // it.
    static const juce::uint8 signature[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R' };

    if (std::memcmp (bytes, signature, sizeof (signature)) == 0)
    {
        picture.width = (int) juce::ByteOrder::bigEndianInt (bytes + 16);
        picture.height = (int) juce::ByteOrder::bigEndianInt (bytes + 20);
    }

    return picture;
}

struct Sheet
{
    const Table* table;
    std::string name;
    int columns;
    int rows;
};

// Flattens the lists into one, the product's first. Plain images join as sheets of one column and
// one row, so later code needs no special case for them.
std::vector<Sheet> allPictures()
{
    std::vector<Sheet> pictures;

    // The address picks the lists that belong to the table; a third table would get the
    // framework's lists unless both choices are extended.
    for (const auto* table : { &productTable, &frameworkTable })
    {
        for (const auto& group : table == &productTable ? productLayouts : frameworkLayouts)
            for (const auto* name : group.names)
                pictures.push_back ({ table, name, group.columns, group.rows });

        for (const auto* name : table == &productTable ? productPlainImages : frameworkPlainImages)
            pictures.push_back ({ table, name, 1, 1 });
    }

    return pictures;
}

// Gives an invalid image when the data cannot be decoded, so the caller has to check isValid
// before it cuts frames.
juce::Image decode (const Picture& picture)
{
    return juce::ImageFileFormat::loadFrom (picture.data, (size_t) picture.size);
}

juce::Image frameOf (const juce::Image& sheet, const Sheet& s, int column, int row)
{
    const auto w = sheet.getWidth() / s.columns, h = sheet.getHeight() / s.rows;
    return sheet.getClippedImage ({ column * w, row * h, w, h });
}

// Both images must have the same size and pixel format, since the measures of the first are used
// for both. Frames cut from one sheet do.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Compared line by line because a frame is a window into its sheet: the bytes after the end of
    // its line can belong to the next column.
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < pa.height; ++y)
        if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t) (pa.width * pa.pixelStride)) != 0)
            return false;

    return true;
}

bool hasVisiblePixels (const juce::Image& frame)
{
    const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.getPixelColour (x, y).getAlpha() > 0)
                return true;

    return false;
}

/** What a frame shows, summed up: its premultiplied channel totals and where its ink lies. A
    double-resolution frame drawn like its single-resolution twin has four times the totals and
    the same centre; anti-aliasing moves either only a little (small text comes out some 10%
    heavier at 1x), while a picture drawn at another
    scale, at another place or only in part moves them by about its whole content. */
struct Moments
{
    double channels[4] {};   // alpha, red, green, blue
    // The centre is measured in single-resolution pixels from the frame's top left corner, so both
    // sizes compare directly.
    double centreX = 0.0;
    double centreY = 0.0;
};

// pixelSize is how many pixels of this frame make up one single-resolution pixel along an axis: 1
// for the plain picture, 2 for "@2x".
Moments momentsOf (const juce::Image& frame, double pixelSize)
{
    const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readOnly);
    Moments m;

    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            // With premultiplied values a fully transparent pixel adds nothing to the colour
            // totals.
            const auto p = pixels.getPixelColour (x, y).getPixelARGB();
            m.channels[0] += p.getAlpha();
            m.channels[1] += p.getRed();
            m.channels[2] += p.getGreen();
            m.channels[3] += p.getBlue();
            // Half a pixel is added to take the pixel's middle. The first single pixel lies at
            // 0.5; the two that cover it at double size lie at 0.25 and 0.75, which average to 0.5
            // as well.
            m.centreX += p.getAlpha() * (x + 0.5) / pixelSize;
            m.centreY += p.getAlpha() * (y + 0.5) / pixelSize;
        }
    }

    // The divisor is the unscaled alpha sum, so this has to come before the totals are scaled
    // below. The lower bound of 1 keeps a blank frame from dividing by zero; a visible pixel
    // already adds at least 1.
    m.centreX /= juce::jmax (1.0, m.channels[0]);
    m.centreY /= juce::jmax (1.0, m.channels[0]);

    // The same area has four times the pixels at double size, and dividing by 2 * 2 undoes that.
    for (auto& c : m.channels)
        c /= pixelSize * pixelSize;

    return m;
}

void expectDrawnAlike (const juce::Image& single, const juce::Image& doubled)
{
    const auto a = momentsOf (single, 1.0), b = momentsOf (doubled, 2.0);

    // The slack is 12% plus the worth of one opaque pixel, which keeps nearly empty channels from
    // failing on rounding. For a single-resolution total of 10000 it comes to 1455.
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR (b.channels[c], a.channels[c], 0.12 * a.channels[c] + 255.0) << "channel " << c;

    // Faint, large pictures quantise their low alpha differently at the two sizes.
    EXPECT_NEAR (b.centreX, a.centreX, 0.75 + 0.01 * single.getWidth());
    EXPECT_NEAR (b.centreY, a.centreY, 0.75 + 0.01 * single.getHeight());
}

//==============================================================================
TEST (ArtResources, ResourceNamesFollowTheFileNamesAndLookUpBothWays)
{
    for (const auto* table : { &productTable, &frameworkTable })
    {
        SCOPED_TRACE (table->name);
        ASSERT_GT (table->size, 0);
        std::set<std::string> names;

        for (int i = 0; i < table->size; ++i)
        {
            const std::string name = table->resourceNames[i], file = table->originalFilenames[i];
            EXPECT_EQ (name, resourceNameOf (file)) << file;
            // Dropped characters can make two files collide, as "a-b.png" and "ab.png" would, and
            // one name cannot lead to both.
            EXPECT_TRUE (names.insert (name).second) << "twice: " << name;

            // Starts at a value that is not a size, so a lookup that does not write it is noticed.
            int size = -1;
            const auto* data = table->lookup (name.c_str(), size);
            EXPECT_NE (data, nullptr) << name;
            EXPECT_GT (size, 0) << name;
            // Index size is one past the counted bytes: the closing zero is stored but not part of
            // the size.
            EXPECT_EQ (data[size], 0) << "the bytes of " << name << " end with a zero byte";
            EXPECT_STREQ (table->lookupFilename (name.c_str()), file.c_str());
        }

        // Near misses among these are a stem without its extension and a name cut short by one
        // letter. The cast gives the list a single element type; a bare nullptr would not agree
        // with the strings.
        for (const auto* missing : { (const char*) nullptr, "", "knob", "knoblg_pn", "zzz_png" })
        {
            int size = -1;
            EXPECT_EQ (table->lookup (missing, size), nullptr);
            EXPECT_EQ (size, 0);
            EXPECT_EQ (table->lookupFilename (missing), nullptr);
        }
    }

    // The names the toolkit spells out.
    int size = 0;
    EXPECT_NE (LumenoBinaryData::getNamedResource ("knoblg_png", size), nullptr);
    EXPECT_NE (LumenoBinaryData::getNamedResource ("knoblg2x_png", size), nullptr);
    EXPECT_NE (LumenoBinaryData::getNamedResource ("tooltiplow_latency_png", size), nullptr);
    EXPECT_STREQ (LumenoBinaryData::getNamedResourceOriginalFilename ("tooltiplow_latency2x_png"), "tooltip-low latency@2x.png");
    EXPECT_NE (orvocoreCommonBinaryData::getNamedResource ("PoppinsLight_ttf", size), nullptr);
    EXPECT_EQ (LumenoBinaryData::getNamedResource ("presetokbutton_png", size), nullptr) << "a framework picture";
    EXPECT_NE (orvocoreCommonBinaryData::getNamedResource ("presetokbutton_png", size), nullptr);
}

TEST (ArtResources, EveryPictureIsEmbeddedAtBothResolutionsOnAnEvenGrid)
{
    for (const auto& s : allPictures())
    {
        SCOPED_TRACE (std::string (s.table->prefix) + s.name);
        const auto single = pictureFile (*s.table, s.name + ".png");
        const auto doubled = pictureFile (*s.table, s.name + "@2x.png");

        ASSERT_NE (single.data, nullptr);
        ASSERT_NE (doubled.data, nullptr);
        ASSERT_GT (single.width, 0) << "not a PNG";
        ASSERT_GT (doubled.width, 0) << "not a PNG";
        EXPECT_EQ (doubled.width, 2 * single.width);
        EXPECT_EQ (doubled.height, 2 * single.height);
        // frameOf uses integer division, so leftover pixels would be lost and later frames
        // shifted. The doubled sheet needs no check of its own: twice a multiple is still a
        // multiple.
        EXPECT_EQ (single.width % s.columns, 0);
        EXPECT_EQ (single.height % s.rows, 0);
    }

    // A fixed sample in plain numbers: 45312 / 128 = 354, so a frame of this knob is square, 177
    // pixels wide at single size.
    const auto knob = pictureFile (productTable, "knob-lg@2x.png");
    EXPECT_EQ (knob.width, 354);
    EXPECT_EQ (knob.height, 45312);
}

TEST (ArtResources, LayoutTablesHoldExactlyTheSheets)
{
    for (const auto* table : { &productTable, &frameworkTable })
    {
        SCOPED_TRACE (table->name);
        // From row name to columns and rows. Comparing the maps whole finds a missing row, a
        // surplus row and a wrong grid alike.
        std::map<std::string, std::pair<int, int>> expected, actual;

        for (const auto& group : table == &productTable ? productLayouts : frameworkLayouts)
            for (const auto* name : group.names)
                expected[std::string (table->prefix) + name] = { group.columns, group.rows };

        for (const auto* row = table->layouts; row->name != nullptr; ++row)
        {
            // emplace keeps the first entry and reports false when a name comes twice; the
            // comparison of the maps would not show the repeat.
            EXPECT_TRUE (actual.emplace (row->name, std::make_pair (row->frameColumns, row->frameRows)).second) << row->name;

            // Every row names a picture of its own table, by file.
            std::string file = row->name;
            file = file.substr (std::strlen (table->prefix)) + ".png";
            EXPECT_NE (pictureFile (*table, file).data, nullptr) << row->name;
        }

        EXPECT_EQ (actual, expected);
    }
}

TEST (ArtResources, FramesHaveTheSizesTheEditorLayoutIsBuiltAround)
{
    std::map<std::string, std::pair<int, int>> grid;

    for (const auto& s : allPictures())
        if (s.table == &productTable)
            grid[s.name] = { s.columns, s.rows };

    for (const auto& expected : editorFrameSizes())
    {
        SCOPED_TRACE (expected.name);
        const auto picture = pictureFile (productTable, std::string (expected.name) + ".png");
        // Has to come before the divisions: operator[] would add an unknown name with a grid of 0
        // by 0, and the next lines would divide by zero.
        ASSERT_EQ (grid.count (expected.name), 1u);
        EXPECT_EQ (picture.width / grid[expected.name].first, expected.width);
        EXPECT_EQ (picture.height / grid[expected.name].second, expected.height);
    }

    // Two sheets whose whole size is fixed by their frames: the six-frame logo and the two-column formant display.
    EXPECT_EQ (pictureFile (productTable, "plugin-logo.png").height, 318);
    // Two columns of 75 pixels and 128 rows of 150, so one formant frame is 75 by 150.
    EXPECT_EQ (pictureFile (productTable, "formant-display.png").width, 150);
    EXPECT_EQ (pictureFile (productTable, "formant-display.png").height, 19200);
}

//==============================================================================
/** The pictures, checked by their pixels in groups (decoding every sheet takes a moment). */
enum class Kind { valueSheets, stateSheets, pictures };

// GoogleTest finds this through the parameter's type and prints the text, so it has to stay in the
// namespace of Kind.
void PrintTo (Kind kind, std::ostream* out)
{
    *out << (kind == Kind::valueSheets ? "value sheets" : kind == Kind::stateSheets ? "state sheets" : "pictures");
}

// Sorts by the number of frames: 1 is a picture, 2 to 127 a state sheet, 128 and more a value
// sheet, so a sheet falls in exactly one kind. The formant display counts as 2 * 128 = 256.
bool belongs (const Sheet& s, Kind kind)
{
    const auto frames = s.columns * s.rows;
    return kind == Kind::valueSheets ? frames >= 128 : kind == Kind::stateSheets ? frames > 1 && frames < 128 : frames == 1;
}

class ArtContent : public ::testing::TestWithParam<Kind>
{
};

/** Every sheet of the kind in the optimised build. Under a sanitizer, where decoding and
    summing up the tall value sheets takes minutes, the smallest value sheet of each number of
    columns: the art is drawn by the same code in every build. */
std::vector<Sheet> sheetsToCheck (Kind kind)
{
    std::vector<Sheet> sheets;

    for (const auto& s : allPictures())
        if (belongs (s, kind))
            sheets.push_back (s);

    if (! lumeno::test::sanitizedBuild || kind != Kind::valueSheets)
        return sheets;

    // Ranks sheets by the area their PNG headers give, so choosing one needs no decoding.
    const auto pixels = [] (const Sheet& sheet)
    {
        const auto picture = pictureFile (*sheet.table, sheet.name + "@2x.png");
        return (juce::int64) picture.width * picture.height;
    };

    // Keyed by the number of columns. The value sheets listed above have one or two, so two are
    // left: the smallest of six knobs and the formant display.
    std::map<int, Sheet> smallestOfColumns;

    // The strict comparison keeps the sheet listed first when two are equally large.
    // insert_or_assign replaces an existing entry, which insert would not do.
    for (const auto& s : sheets)
        if (const auto found = smallestOfColumns.find (s.columns); found == smallestOfColumns.end() || pixels (s) < pixels (found->second))
            smallestOfColumns.insert_or_assign (s.columns, s);

    sheets.clear();

    for (const auto& columnsAndSheet : smallestOfColumns)
        sheets.push_back (columnsAndSheet.second);

    return sheets;
}

TEST_P (ArtContent, FramesAreDrawnDistinctAndTheDoubleResolutionIsDrawnAlike)
{
    // Counts the decoded sheets, because a loop over an empty list would pass without testing
    // anything.
    int checked = 0;

    for (const auto& s : sheetsToCheck (GetParam()))
    {
        SCOPED_TRACE (std::string (s.table->prefix) + s.name);
        const auto single = decode (pictureFile (*s.table, s.name + ".png"));
        const auto doubled = decode (pictureFile (*s.table, s.name + "@2x.png"));
        ASSERT_TRUE (single.isValid());
        ASSERT_TRUE (doubled.isValid());
        ++checked;

        // Filled column by column, so a frame's index is column * rows + row. In the formant
        // display 0 to 127 are the first column and 128 to 255 the second.
        std::vector<juce::Image> frames;

        for (int column = 0; column < s.columns; ++column)
        {
            for (int row = 0; row < s.rows; ++row)
            {
                frames.push_back (frameOf (single, s, column, row));
                EXPECT_TRUE (hasVisiblePixels (frames.back())) << "blank frame " << column << ", " << row;
                SCOPED_TRACE ("frame " + std::to_string (column) + ", " + std::to_string (row));
                expectDrawnAlike (frames.back(), frameOf (doubled, s, column, row));
            }
        }

        // Long sheets compare neighbours: 127 comparisons for 128 frames, where all pairs would be
        // 8128. Shorter sheets do compare all pairs, 15 for six frames, and a single picture has
        // none.
        if (s.rows >= 128)
        {
            // Value sheets: each step shows, and the columns differ from each other.
            for (size_t i = 1; i < frames.size(); ++i)
            {
                // At i = 128 the pair would be the last frame of one column and the first of the
                // next, which are not neighbouring steps.
                if ((int) i % s.rows != 0)
                {
                    EXPECT_FALSE (samePixels (frames[i - 1], frames[i])) << "frames " << i - 1 << " and " << i;
                }
            }

            if (s.columns > 1)
            {
                // One sample halfway down stands for the columns: with 128 rows, frames 64 and 192
                // both show row 64.
                EXPECT_FALSE (samePixels (frames[64], frames[(size_t) s.rows + 64]));
            }
        }
        else
        {
            // State sheets: every look (normal, over, down, selected, disabled) is its own.
            for (size_t i = 0; i < frames.size(); ++i)
                for (size_t j = i + 1; j < frames.size(); ++j)
                    EXPECT_FALSE (samePixels (frames[i], frames[j])) << "rows " << i << " and " << j;
        }
    }

    EXPECT_GT (checked, 0);
}

// The suffix becomes part of the test's name, where GoogleTest allows no spaces, so the texts of
// PrintTo cannot serve here.
INSTANTIATE_TEST_SUITE_P (Art, ArtContent, ::testing::Values (Kind::valueSheets, Kind::stateSheets, Kind::pictures),
                          [] (const auto& info)
                          {
                              return info.param == Kind::valueSheets ? std::string ("ValueSheets")
                                     : info.param == Kind::stateSheets ? std::string ("StateSheets")
                                                                       : std::string ("Pictures");
                          });

//==============================================================================
TEST (ArtResources, FontsAreThePoppinsAndElectrolizeFaces)
{
    struct Face { const char* resource; const char* family; const char* style; };
    const Face faces[] {
        { "PoppinsLight_ttf", "Poppins", "Light" },         { "PoppinsRegular_ttf", "Poppins", "Regular" },
        { "PoppinsItalic_ttf", "Poppins", "Italic" },       { "PoppinsMedium_ttf", "Poppins", "Medium" },
        { "PoppinsSemiBold_ttf", "Poppins", "SemiBold" },   { "PoppinsBold_ttf", "Poppins", "Bold" },
        { "PoppinsExtraLight_ttf", "Poppins", "ExtraLight" }, { "ElectrolizeRegular_ttf", "Electrolize", "Regular" },
    };

    for (const auto& face : faces)
    {
        SCOPED_TRACE (face.resource);
        int size = 0;
        const auto* data = orvocoreCommonBinaryData::getNamedResource (face.resource, size);
        ASSERT_NE (data, nullptr);

        const auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), face.family);
        EXPECT_EQ (typeface->getStyle(), face.style);
        // The right names do not show that the face can set text, so six letters at height 20 must
        // measure wider than 20.
        EXPECT_GT (juce::Font (typeface).withHeight (20.0f).getStringWidthFloat ("Lumeno"), 20.0f);
    }
}

TEST (ArtResources, GraphPresetsAndTheSvgLieBesideThePictures)
{
    std::multiset<std::string> productKinds, frameworkKinds;

    // A bare file name is not the full path that the usual File constructor expects; this way of
    // making a File takes it as it is.
    for (int i = 0; i < productTable.size; ++i)
        productKinds.insert (juce::File::createFileWithoutCheckingPath (productTable.originalFilenames[i]).getFileExtension().toStdString());

    for (int i = 0; i < frameworkTable.size; ++i)
        frameworkKinds.insert (juce::File::createFileWithoutCheckingPath (frameworkTable.originalFilenames[i]).getFileExtension().toStdString());

    EXPECT_EQ (productKinds.count (".xml"), 3u);
    EXPECT_EQ (productKinds.count (".png") + 3u, productKinds.size()) << "nothing else in the product's table";
    EXPECT_EQ (frameworkKinds.count (".ttf"), 8u);
    EXPECT_EQ (frameworkKinds.count (".svg"), 1u);
    // Eight fonts and one SVG make the 9; with the pictures they must account for the whole table.
    EXPECT_EQ (frameworkKinds.count (".png") + 9u, frameworkKinds.size());

    for (const auto* preset : { "LumenoLowLatency_xml", "LumenoHQ_xml", "LumenoRealtime_xml" })
    {
        int size = 0;
        const auto* data = LumenoBinaryData::getNamedResource (preset, size);
        ASSERT_NE (data, nullptr) << preset;
        EXPECT_NE (juce::parseXML (juce::String::fromUTF8 (data, size)), nullptr) << preset;
    }

    for (int i = 0; i < frameworkTable.size; ++i)
    {
        // The SVG is found by its extension, as its name is not fixed here. This loop would pass
        // without one, so the count above has to check that it is there.
        if (! juce::String (frameworkTable.originalFilenames[i]).endsWith (".svg"))
            continue;

        int size = 0;
        const auto* data = frameworkTable.lookup (frameworkTable.resourceNames[i], size);
        const auto svg = juce::parseXML (juce::String::fromUTF8 (data, size));
        ASSERT_NE (svg, nullptr);
        EXPECT_TRUE (svg->hasTagName ("svg"));
    }
}

} // namespace
