/*
 * Exercises the GraphicsResource registry: naming pictures, choosing between single and double
 * resolution, cutting sheets into frames, and decoding ahead on worker threads. The drawing tests
 * register generated sheets whose cells encode their column, row and resolution in colour, then
 * read back which cell was drawn. The threading tests use loaders that wait on events, so that a
 * decode or a keep is known to be running when the test acts. Registry and image cache are shared
 * by the process, so tests use name prefixes of their own, and those that count decodes ahead
 * delete the registry first.
 */
#include "presets/ProcessWideServices.h"
#include "support/LumenoRig.h"
#include "support/MessageLoop.h"
#include "support/PngChunks.h"
#include "support/TestArt.h"
#include "support/Watchdog.h"
#include "tools/artgen/PngWriter.h"
#include "support/TestDisplay.h"
#include "ui/EmbeddedResources.h"
#include "ui/GraphicsResource.h"
#include "ui/ImageComponent.h"
#include "ui/PngBands.h"
#include "ui/SpriteComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <cstring>
#include <thread>

namespace
{
using namespace lumeno::test;

// Looked up at each call and made when there is none. Tests delete the instance, so a reference
// kept across deleteInstance would dangle.
GraphicsResource& registry()
{
    return *GraphicsResource::getInstance();
}

/** A graphics context drawing into a scratch image at a physical pixel scale. */
struct ScaledContext
{
    explicit ScaledContext (float scale) : image (juce::Image::ARGB, 8, 8, true), g (image)
    {
        // The scale transform is what the registry sees as the display's pixel scale; the image
        // itself stays 8 x 8.
        g.addTransform (juce::AffineTransform::scale (scale));
    }

    juce::LowLevelGraphicsContext& context() { return g.getInternalContext(); }

    // Must stay above g, which is built on this image and has to go before it.
    juce::Image image;
    juce::Graphics g;
};

/** Whether JUCE's image cache holds the decoded picture of these embedded bytes. */
bool isDecoded (const char* bytes)
{
    // The key is the address of the bytes and not a hash of their content, so equal files in two
    // tables count as two pictures. The lookup itself decodes nothing.
    return juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) bytes).isValid();
}

// A sheet of one cell, so the cell's size is the picture's size.
juce::MemoryBlock pngOfSize (int width, int height)
{
    return encodePng (makeSheet (1, 1, width, height, 0));
}

//==============================================================================
struct NamingCase
{
    const char* name;
    bool registered;
    // (0, 0) also for a name that is not registered.
    juce::Point<int> naturalSize;
    juce::Point<int> doubleSize;   // (0, 0): no double-resolution file
};

TEST (GraphicsResource, RegistersEachPngUnderItsImageNameWithBothResolutions)
{
    TestResourceTable table;
    table.addFile ("dot.png", pngOfSize (3, 2));
    table.addFile ("dot@2x.png", pngOfSize (6, 4));
    table.addFile ("bar-1.png", pngOfSize (5, 5));
    // The resolution marker may stand inside the name: this is the double of bar-1.png, and no
    // image called "bar" comes of it.
    table.addFile ("bar@2x-1.png", pngOfSize (10, 10));
    // The extension is matched in upper or mixed case, while the image name keeps its own case.
    table.addFile ("SHOUT.PNG", pngOfSize (7, 1));
    table.addFile ("mixed.Png", pngOfSize (2, 9));
    table.addFile ("graph.xml", juce::MemoryBlock ("<a/>", 4));
    table.addFile ("Poppins-Light.ttf", juce::MemoryBlock ("ttf", 3));
    table.addFile ("icon.svg", juce::MemoryBlock ("<svg/>", 6));
    registry().registerResources (table.getTable(), nullptr, "naming/");

    const NamingCase cases[] = {
        { "naming/dot",           true,  { 3, 2 }, { 6, 4 } },
        { "naming/bar-1",         true,  { 5, 5 }, { 10, 10 } },
        { "naming/SHOUT",         true,  { 7, 1 }, { 0, 0 } },
        { "naming/mixed",         true,  { 2, 9 }, { 0, 0 } },
        { "naming/bar",           false, {}, {} },
        { "naming/dot@2x",        false, {}, {} },
        { "dot",                  false, {}, {} },   // the prefix is part of the name
        { "naming/graph",         false, {}, {} },
        { "naming/Poppins-Light", false, {}, {} },
        { "naming/icon",          false, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (registry().contains (c.name), c.registered);
        EXPECT_EQ (registry().getImageSize (c.name), c.naturalSize);

        if (! c.registered)
            continue;

        ScaledContext doubleScale (2.0f);
        const auto& variant = registry().getImage (doubleScale.g, c.name);
        // A null image has width and height 0, so the same comparison covers names without a
        // double-resolution file.
        EXPECT_EQ (juce::Point<int> (variant.image.getWidth(), variant.image.getHeight()), c.doubleSize);
        EXPECT_EQ (variant.bounds.getWidth(), c.doubleSize.x);
    }
}

TEST (GraphicsResource, LayoutRowsArePrefixedOnceAndRowsWithoutAnImageChangeNothing)
{
    TestResourceTable table;
    table.addSheet ("framework-button", 1, 3, 4, 4);
    table.addSheet ("framework-strip", 5, 1, 4, 4);

    // The list ends at the row with the null name.
    const GraphicsResource::SpriteLayout layouts[] = {
        { "orvocoreCommonBinaryData/framework-button", 1, 3 },   // carries the prefix already
        { "framework-strip", 5, 1 },                             // gets it
        { "framework-nothing", 2, 2 },
        { nullptr, 0, 0 }
    };

    // The framework-strip row becomes "orvocoreCommonBinaryData/framework-strip", while the row
    // that has the prefix stays as it is. The framework-nothing row has a layout but no file, and
    // must not bring a name into being.
    registry().registerResources (table.getTable(), layouts, "orvocoreCommonBinaryData/");

    EXPECT_EQ (registry().getSpriteLayout ("orvocoreCommonBinaryData/framework-button").rows, 3);
    EXPECT_EQ (registry().getSpriteLayout ("orvocoreCommonBinaryData/framework-strip").columns, 5);
    EXPECT_FALSE (registry().contains ("framework-button"));
    EXPECT_FALSE (registry().contains ("orvocoreCommonBinaryData/framework-nothing"));
    EXPECT_FALSE (registry().contains ("orvocoreCommonBinaryData/orvocoreCommonBinaryData/framework-button"));
}

TEST (GraphicsResource, NaturalSizeComesFromTheHeaderWithoutDecoding)
{
    TestResourceTable table;
    table.addSheet ("undecoded", 1, 4, 9, 7);
    registry().registerResources (table.getTable(), nullptr, "header/");

    int numBytes = 0;
    // The addresses of both files are fetched because they are the keys isDecoded looks up.
    const auto* bytes = table.getTable().getNamedResource ("undecoded_png", numBytes);
    const auto* doubleBytes = table.getTable().getNamedResource ("undecoded2x_png", numBytes);

    // One column of 9 by four rows of 7 gives 9 x 28.
    EXPECT_EQ (registry().getImageSize ("header/undecoded"), juce::Point<int> (9, 28));
    EXPECT_EQ (registry().getSpriteFrameSize ("header/undecoded"), juce::Point<int> (9, 28));   // no layout row: one frame
    EXPECT_FALSE (isDecoded (bytes));
    EXPECT_FALSE (isDecoded (doubleBytes));

    // Drawing at double resolution decodes the double file only; the natural size stays.
    ScaledContext doubleScale (2.0f);
    registry().getImage (doubleScale.g, "header/undecoded");
    EXPECT_TRUE (isDecoded (doubleBytes));
    EXPECT_FALSE (isDecoded (bytes));
    EXPECT_EQ (registry().getImageSize ("header/undecoded"), juce::Point<int> (9, 28));
}

TEST (GraphicsResource, AFileThatIsNotAWellFormedPngHasNoSize)
{
    const auto valid = pngOfSize (6, 5);
    // Works on a copy, so each damaged file differs from the valid one in a single byte.
    auto damaged = [&valid] (size_t offset, juce::uint8 value)
    {
        auto copy = valid;
        static_cast<juce::uint8*> (copy.getData())[offset] = value;
        return copy;
    };

    TestResourceTable table;
    // A PNG begins with 8 signature bytes, then the first chunk's length at 8 to 11, its type IHDR
    // at 12 to 15, the width at 16 to 19 and the height at 20 to 23, high byte first. The IHDR
    // length is always 13, so 12 in byte 11 is wrong, and byte 15 is the R of the type.
    table.addFile ("valid.png", valid);
    table.addFile ("signature.png", damaged (1, 'Q'));
    table.addFile ("chunk-length.png", damaged (11, 12));
    table.addFile ("chunk-type.png", damaged (15, 'X'));
    table.addFile ("zero-width.png", [&] { auto c = valid; std::memset (static_cast<char*> (c.getData()) + 16, 0, 4); return c; }());
    // Byte 20 is the high byte of the height. 0x80 there sets the top bit, which is beyond the
    // largest size PNG allows and would be negative as an int.
    table.addFile ("huge-height.png", damaged (20, 0x80));
    // Twenty bytes end right after the width, so the height is missing.
    table.addFile ("short.png", juce::MemoryBlock (valid.getData(), 20));
    table.addFile ("empty.png", juce::MemoryBlock());
    registry().registerResources (table.getTable(), nullptr, "png/");

    EXPECT_EQ (registry().getImageSize ("png/valid"), juce::Point<int> (6, 5));

    for (auto* name : { "png/signature", "png/chunk-length", "png/chunk-type", "png/zero-width", "png/huge-height",
                        "png/short", "png/empty" })
    {
        SCOPED_TRACE (name);
        // A bad file still has its name registered; it is the size that comes out as nothing.
        EXPECT_TRUE (registry().contains (name));
        EXPECT_EQ (registry().getImageSize (name), juce::Point<int>());
        EXPECT_EQ (registry().getSpriteFrameSize (name), juce::Point<int>());
    }
}

//==============================================================================
class GraphicsResourceScale : public ::testing::TestWithParam<std::pair<float, int>>
{
};

TEST_P (GraphicsResourceScale, ThePixelScaleChoosesTheResolution)
{
    // Variant 0 is the single file and 1 the double. At 1.5 the double is expected, so a picture
    // is scaled down and not enlarged.
    const auto [scale, variant] = GetParam();
    registerTestArt();

    SpriteComponent sprite;
    sprite.setSprite (testPrefix + "cells");
    sprite.frameColumn = 2;
    sprite.frameRow = 5;

    ImageComponent picture;
    picture.setImageName (testPrefix + "plain");

    // The point lies inside the frame in unscaled units, and the decoded cell tells column, row
    // and resolution at once.
    EXPECT_EQ (decodeCell (pixelAt (snapshot (sprite, scale), scale, { 3, 3 })), (ArtCell { 2, 5, variant }));
    EXPECT_EQ (decodeCell (pixelAt (snapshot (picture, scale), scale, { 6, 5 })), (ArtCell { 0, 0, variant }));

    // The choice asked for directly must agree with what the two components just drew.
    ScaledContext context (scale);
    EXPECT_EQ (GraphicsResource::chooseVariant (context.context()), variant);
}

INSTANTIATE_TEST_SUITE_P (Scales, GraphicsResourceScale,
                          ::testing::Values (std::pair { 1.0f, 0 }, std::pair { 1.5f, 1 }, std::pair { 2.0f, 1 }));

TEST (GraphicsResource, FramesShareTheSheetsPixels)
{
    registerTestArt();

    for (const auto scale : { 1.0f, 2.0f })
    {
        ScaledContext context (scale);
        auto& sprite = registry().getSprite (context.context(), testPrefix + "strips");
        // Three columns by 128 rows, 384 frames at either scale.
        ASSERT_EQ (sprite.frames.size(), 3 * 128);
        EXPECT_EQ (sprite.frameWidth, 8 * (int) scale);
        EXPECT_EQ (sprite.frameHeight, 6 * (int) scale);

        const juce::Image::BitmapData sheetPixels (sprite.sheet, juce::Image::BitmapData::readOnly);

        for (const auto& [column, row] : { std::pair { 0, 0 }, { 2, 0 }, { 1, 77 }, { 2, 127 } })
        {
            const auto& frame = sprite.getFrame (column, row);
            const juce::Image::BitmapData framePixels (frame, juce::Image::BitmapData::readOnly);
            // Equal addresses prove that a frame is a view into the sheet and no copy. At scale 2
            // a frame is 16 x 12, so frame (1, 77) has to begin at pixel (16, 924) of the sheet.
            EXPECT_EQ (framePixels.data, sheetPixels.getPixelPointer (column * sprite.frameWidth, row * sprite.frameHeight));
            // Scale 1 gives variant 0 and scale 2 gives variant 1.
            EXPECT_EQ (decodeCell (frame.getPixelAt (1, 1)), (ArtCell { column, row, (int) scale - 1 }));
        }

        // Cut once per resolution.
        EXPECT_EQ (&registry().getSprite (context.context(), testPrefix + "strips"), &sprite);
    }
}

TEST (GraphicsResource, AFrameOutsideTheGridIsAMagentaPlaceholderOfOneFrame)
{
    registerTestArt();

    for (const auto scale : { 1.0f, 2.0f })
    {
        ScaledContext context (scale);
        auto& sprite = registry().getSprite (context.context(), testPrefix + "knob");

        // The knob sheet has one column and rows 0 to 127, so these pairs step just past each of
        // its four edges, and the last one lies far outside.
        for (const auto& [column, row] : { std::pair { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 128 }, { 5, 500 } })
        {
            const auto& frame = sprite.getFrame (column, row);
            ASSERT_TRUE (frame.isValid());
            // The placeholder follows the resolution in use: 8 x 6 at scale 1 and 16 x 12 at scale
            // 2.
            EXPECT_EQ (frame.getWidth(), 8 * (int) scale);
            EXPECT_EQ (frame.getHeight(), 6 * (int) scale);
            EXPECT_EQ (frame.getPixelAt (frame.getWidth() - 1, 0), juce::Colour (0xffff00ff));
        }
    }
}

TEST (GraphicsResource, APlainImageIsASheetOfOneFrame)
{
    registerTestArt();
    const auto name = testPrefix + "plain";

    EXPECT_EQ (registry().getSpriteLayout (name).columns, 1);
    EXPECT_EQ (registry().getSpriteLayout (name).rows, 1);
    EXPECT_EQ (registry().getSpriteFrameSize (name), juce::Point<int> (12, 10));

    ScaledContext context (1.0f);
    auto& sprite = registry().getSprite (context.context(), name);
    ASSERT_EQ (sprite.frames.size(), 1);
    // The one frame covers the sheet from edge to edge.
    EXPECT_EQ (sprite.getFrame (0, 0).getBounds(), sprite.sheet.getBounds());
}

TEST (GraphicsResource, UnknownNamesAndMissingFilesDrawNothing)
{
    registerTestArt();
    ScaledContext doubleScale (2.0f);

    EXPECT_EQ (registry().getImageSize ("no-such-image"), juce::Point<int>());
    EXPECT_EQ (registry().getSpriteFrameSize ("no-such-image"), juce::Point<int>());
    EXPECT_TRUE (registry().getImage (doubleScale.g, "no-such-image").image.isNull());
    // Unlike a frame outside the grid of a real sheet, this is an invalid image and not the
    // magenta placeholder.
    EXPECT_FALSE (registry().getSprite (doubleScale.context(), "no-such-image").getFrame (0, 0).isValid());

    // "single" has no double-resolution file: on a double-scale display it draws nothing,
    // while its natural size still comes from the single file.
    EXPECT_EQ (registry().getSpriteFrameSize (testPrefix + "single"), juce::Point<int> (6, 6));
    EXPECT_TRUE (registry().getImage (doubleScale.g, testPrefix + "single").image.isNull());
    EXPECT_FALSE (registry().getSprite (doubleScale.context(), testPrefix + "single").getFrame (0, 1).isValid());

    SpriteComponent sprite;
    sprite.setSprite (testPrefix + "single");
    // The component is drawn for real, and a fully transparent pixel shows that neither a
    // placeholder nor the single file stepped in.
    EXPECT_EQ (pixelAt (snapshot (sprite, 2.0f), 2.0f, { 2, 2 }).getAlpha(), 0);
    EXPECT_EQ (decodeCell (pixelAt (snapshot (sprite, 1.0f), 1.0f, { 2, 2 })), (ArtCell { 0, 0, 0 }));
}

TEST (GraphicsResource, ANewRegistryAfterDeletionRegistersAgain)
{
    registerTestArt();
    ASSERT_TRUE (registry().contains (testPrefix + "knob"));

    GraphicsResource::deleteInstance();
    // Asked without creating, because the registry() call on the next line makes a new instance.
    EXPECT_EQ (GraphicsResource::getInstanceWithoutCreating(), nullptr);
    EXPECT_FALSE (registry().contains (testPrefix + "knob"));   // test art is not embedded

    registerTestArt();
    EXPECT_TRUE (registry().contains (testPrefix + "knob"));
}
} // namespace

//==============================================================================
namespace
{

// Walks a layout table up to its null name and compares each row with what the registry holds.
// Rows may carry the prefix already, so it is added just where it is absent.
void expectEveryRowRegistered (const GraphicsResource::SpriteLayout* rows, const juce::String& prefix)
{
    int count = 0;

    for (const auto* row = rows; row->name != nullptr; ++row, ++count)
    {
        auto name = juce::String::fromUTF8 (row->name);
        name = name.startsWith (prefix) ? name : prefix + name;
        SCOPED_TRACE (name);

        ASSERT_TRUE (registry().contains (name));
        EXPECT_EQ (registry().getSpriteLayout (name).columns, row->frameColumns);
        EXPECT_EQ (registry().getSpriteLayout (name).rows, row->frameRows);

        const auto size = registry().getImageSize (name);
        // The frame size is the sheet's size divided by the grid, in whole pixels.
        EXPECT_EQ (registry().getSpriteFrameSize (name), juce::Point<int> (size.x / row->frameColumns, size.y / row->frameRows));
    }

    // A table that ended at its first row would pass without a single check.
    EXPECT_GT (count, 0);
}

TEST (GraphicsResource, TheEmbeddedTablesAreRegisteredWithTheirLayouts)
{
    expectEveryRowRegistered (EmbeddedResources::productLayouts(), {});
    expectEveryRowRegistered (EmbeddedResources::frameworkLayouts(), EmbeddedResources::frameworkPrefix);

    EXPECT_TRUE (registry().contains ("orvocoreCommonBinaryData/preset-ok-button"));
    EXPECT_FALSE (registry().contains ("preset-ok-button"));
    EXPECT_TRUE (registry().contains ("tooltip-low latency"));
    EXPECT_TRUE (registry().contains ("b-sharp-set"));
    EXPECT_FALSE (registry().contains ("Lumeno-HQ"));   // graph presets, fonts and the SVG are not pictures
    EXPECT_FALSE (registry().contains ("orvocoreCommonBinaryData/Poppins-Light"));
    EXPECT_FALSE (registry().contains ("orvocoreCommonBinaryData/power-icon"));
}

TEST (GraphicsResource, KnobAndFormantSheetsAreCutIntoTheirFrames)
{
    const auto knob = registry().getImageSize ("knob-lg");
    // With a height of 0 the comparison below would be 0 with 0 and prove nothing.
    ASSERT_GT (knob.y, 0);
    EXPECT_EQ (registry().getSpriteFrameSize ("knob-lg"), juce::Point<int> (knob.x, knob.y / 128));

    const auto formant = registry().getImageSize ("formant-display");
    ASSERT_GT (formant.y, 0);
    EXPECT_EQ (registry().getSpriteFrameSize ("formant-display"), juce::Point<int> (formant.x / 2, formant.y / 128));

    // Drawn at double resolution from the double sheet, frame for frame.
    ScaledContext doubleScale (2.0f);
    auto& sprite = registry().getSprite (doubleScale.context(), "knob-lg");
    EXPECT_EQ (sprite.frameWidth, 2 * knob.x);
    // Divided before doubling, so the result is exactly twice the single frame, even if the
    // sheet's height left a remainder.
    EXPECT_EQ (sprite.frameHeight, 2 * (knob.y / 128));
    EXPECT_EQ (sprite.frames.size(), 128);
}
} // namespace

//==============================================================================
namespace
{
constexpr int patienceMs = 10000;   // only a failure waits this long

/** What a CountingLoader did, kept beyond the loader's life in the registry. */
struct LoaderLog
{
    // Atomic because workers write these while the test's thread reads them. decoding is above
    // zero as long as a decode is under way.
    std::atomic<int> decodes { 0 }, loads { 0 }, decoding { 0 };
    std::atomic<bool> destroyedWhileDecoding { false };
    // Both events are manual-reset: once signalled they stay so, which lets several waiters
    // through and makes a later wait return at once.
    juce::WaitableEvent begun { true }, release { true };
};

/** A picture of one colour at each resolution whose decodes hold until released. */
class CountingLoader : public GraphicsResource::ResourceLoader
{
public:
    explicit CountingLoader (std::shared_ptr<LoaderLog> logToKeep) : log (std::move (logToKeep)) {}

    ~CountingLoader() override
    {
        // A decode still counted here is using the object being destroyed. The finding goes to the
        // log, which the test holds on to after the loader has gone.
        if (log->decoding > 0)
            log->destroyedWhileDecoding = true;
    }

    // Copies no more than the caller's block holds and returns the number of bytes copied, so
    // reading a header does not need the whole file.
    size_t readResource (int index, juce::MemoryBlock& block) const override
    {
        const auto numBytes = juce::jmin (block.getSize(), files[(size_t) index].getSize());
        std::memcpy (block.getData(), files[(size_t) index].getData(), numBytes);
        return numBytes;
    }

    // Counted apart from decodeImage, so a test can tell a decode on the drawing thread from one
    // made ahead.
    juce::Image loadImage (int index) const override
    {
        ++log->loads;
        return juce::ImageFileFormat::loadFrom (files[(size_t) index].getData(), files[(size_t) index].getSize());
    }

    juce::Image decodeImage (int index) const override
    {
        // Raised before begun is signalled, so whoever wakes on begun finds this decode already
        // counted as running.
        ++log->decoding;
        ++log->decodes;
        log->begun.signal();
        // The wait has a limit, so a test that fails to release reports it here and does not block
        // a worker for good.
        EXPECT_TRUE (log->release.wait (patienceMs)) << "never released";
        auto picture = juce::ImageFileFormat::loadFrom (files[(size_t) index].getData(), files[(size_t) index].getSize());
        --log->decoding;
        return picture;
    }

    static juce::Colour colourOf (int index) { return juce::Colour (index == 0 ? 0xff102030 : 0xff405060); }

private:
    static juce::MemoryBlock filled (int size, int index)
    {
        juce::Image image (juce::Image::ARGB, size, size, false);
        image.clear (image.getBounds(), colourOf (index));
        return encodePng (image);
    }

    std::shared_ptr<LoaderLog> log;
    // Index 0 is a 4 x 4 picture and index 1 an 8 x 8 one, so both size and colour tell which
    // resolution was drawn.
    const std::array<juce::MemoryBlock, 2> files { filled (4, 0), filled (8, 1) };
};

// The registry takes the loader and the caller keeps a share of its log, which stays readable
// after the loader is destroyed.
std::shared_ptr<LoaderLog> registerCounted (const juce::String& name)
{
    auto log = std::make_shared<LoaderLog>();
    registry().registerImage (name, std::make_unique<CountingLoader> (log));
    return log;
}

struct AheadCase
{
    float scale;
    int variant;
};

class GraphicsResourceAhead : public ::testing::TestWithParam<AheadCase>
{
};

TEST_P (GraphicsResourceAhead, APictureDecodedAheadIsTheOneDrawnAndKeptOnce)
{
    const auto [scale, variant] = GetParam();
    TestResourceTable table;
    table.addSheet ("ahead", 2, 4, 8, 6);

    // A registry of its own, so that only this sheet is counted.
    GraphicsResource::deleteInstance();
    // Drops cached pictures that nothing holds. The cache goes by address, and these files may lie
    // where an earlier table's bytes were.
    juce::ImageCache::releaseUnusedImages();
    const GraphicsResource::SpriteLayout layout[] = { { "ahead", 2, 4 }, { nullptr, 0, 0 } };
    registry().registerResources (table.getTable(), layout, "ahead/");

    // The name is given twice here and again in the next call, and an unknown one is mixed in;
    // together they must count as one decode.
    registry().decodeAhead ({ "ahead/ahead", "ahead/ahead", "ahead/no-such-picture" }, scale);
    registry().decodeAhead ({ "ahead/ahead" }, scale);

    ScaledContext context (scale);
    // Whether the decode ahead is queued, running or finished by now, drawing has to end up with
    // its picture and not start another.
    auto& sprite = registry().getSprite (context.context(), "ahead/ahead");
    EXPECT_EQ (registry().getNumDecodesAhead(), 1) << "once, however often it was asked for";
    EXPECT_EQ (decodeCell (sprite.getFrame (1, 3).getPixelAt (2, 2)), (ArtCell { 1, 3, variant }));

    int numBytes = 0;
    const auto* bytes = table.getTable().getNamedResource (variant == 0 ? "ahead_png" : "ahead2x_png", numBytes);
    const auto* otherBytes = table.getTable().getNamedResource (variant == 0 ? "ahead2x_png" : "ahead_png", numBytes);
    const auto cached = juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) bytes);
    ASSERT_TRUE (cached.isValid()) << "kept in the image cache as a picture decoded on drawing is";
    // The same pixel address means the cache and the sprite share one decoded picture.
    EXPECT_EQ (juce::Image::BitmapData (cached, juce::Image::BitmapData::readOnly).data,
               juce::Image::BitmapData (sprite.sheet, juce::Image::BitmapData::readOnly).data);
    EXPECT_FALSE (isDecoded (otherBytes)) << "the other resolution is left alone";

    // Drawn and kept, it is never decoded ahead again.
    registry().decodeAhead ({ "ahead/ahead" }, scale);
    EXPECT_EQ (registry().getNumDecodesAhead(), 1);

    GraphicsResource::deleteInstance();
    juce::ImageCache::releaseUnusedImages();
}

INSTANTIATE_TEST_SUITE_P (Scales, GraphicsResourceAhead, ::testing::Values (AheadCase { 1.0f, 0 }, AheadCase { 1.5f, 1 }));

TEST (GraphicsResource, ASheetDrawnWhileItsDecodeAheadRunsWaitsForThatDecode)
{
    const auto log = registerCounted ("counted/running");
    registry().decodeAhead ({ "counted/running" }, 2.0f);
    // Makes sure a worker is inside decodeImage, so the drawing below meets a running decode and
    // not a queued one.
    ASSERT_TRUE (log->begun.wait (patienceMs));

    // Released from a second thread because this one goes on to block in getImage until the decode
    // ends. Releasing after that call would come too late.
    std::thread releaser ([&log] { log->release.signal(); });
    ScaledContext doubleScale (2.0f);
    const auto picture = registry().getImage (doubleScale.g, "counted/running").image;
    releaser.join();

    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), 8);
    EXPECT_EQ (picture.getPixelAt (3, 3), CountingLoader::colourOf (1));
    EXPECT_EQ (log->decodes.load(), 1);
    EXPECT_EQ (log->loads.load(), 0) << "no second decode on the drawing thread";
    // Image equality compares the shared pixel data, so this is the same picture and not an equal
    // one.
    EXPECT_TRUE (registry().getImage (doubleScale.g, "counted/running").image == picture);
}

/** A sheet of 2 x 16 cells written a row of cells to a band, under "banded/<name>". */
struct BandedSheet
{
    explicit BandedSheet (const std::string& name, int damagedBand = -1)
    {
        for (const auto variant : { 0, 1 })
        {
            // A cell is 6 pixels high at single and 12 at double resolution, so the band height
            // puts one row of cells into each of 16 bands, and band n holds row n of the frames.
            auto file = artgen::encodePng (makeSheet (2, 16, 8, 6, variant), 6 * (variant + 1));
            table.addFile (name + (variant == 0 ? ".png" : "@2x.png"), damagedBand < 0 ? file : withBandCutShort (file, damagedBand));
        }

        const GraphicsResource::SpriteLayout layout[] = { { name.c_str(), 2, 16 }, { nullptr, 0, 0 } };
        registry().registerResources (table.getTable(), layout, "banded/");
    }

    /** The cell the frame drawn at double resolution shows, when it shows one. */
    static std::optional<ArtCell> drawnCell (const juce::String& name, int column, int row)
    {
        // One 8 x 6 frame at scale 2 fills 16 x 12 pixels, and the pixel read at (8, 6) is in its
        // middle. The image starts transparent, so a frame that draws nothing decodes to no cell.
        juce::Image target (juce::Image::ARGB, 16, 12, true);
        {
            // The inner scope ends the graphics context before the pixel is read, so the drawing
            // is complete by then.
            juce::Graphics g (target);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            registry().drawFrame (g, name, column, row, { 8.0f, 6.0f });
        }
        return decodeCell (target.getPixelAt (8, 6));
    }

    TestResourceTable table;
};

/** Every worker held by a whole picture queued ahead of what comes next; released on going. */
struct HeldWorkers
{
    // As many pictures as the pool has workers, since one decode that waits keeps one worker busy.
    HeldWorkers()
    {
        for (int i = 0; i < PictureDecodePool::defaultNumWorkers(); ++i)
        {
            names.add ("held/" + juce::String (i));
            logs.push_back (registerCounted (names[i]));
        }
    }

    // A failed assertion leaves the test early; releasing here keeps the workers from sitting out
    // their full wait.
    ~HeldWorkers() { release(); }

    bool hold (const juce::String& next)
    {
        // The order matters: the holding pictures are queued first, so next stands behind them.
        // Once all of them have begun, no worker is free to reach it.
        registry().decodeAhead (names, 2.0f);
        registry().decodeAhead ({ next }, 2.0f);
        return std::all_of (logs.begin(), logs.end(), [] (const auto& log) { return log->begun.wait (patienceMs); });
    }

    // May run twice, by hand and from the destructor, as signalling an event that is already
    // signalled changes nothing.
    void release()
    {
        for (auto& log : logs)
            log->release.signal();
    }

    juce::StringArray names;
    std::vector<std::shared_ptr<LoaderLog>> logs;
};

TEST (GraphicsResource, AFrameOfASheetInBandsIsDrawnFromItsOwnBandWhileTheWorkersGoOnWithTheRest)
{
    GraphicsResource::deleteInstance();
    juce::ImageCache::releaseUnusedImages();
    BandedSheet sheet ("bands");

    {
        // The inner scope sets the moment of release: when it ends, the workers are let go and
        // come to the sheet.
        HeldWorkers workers;
        ASSERT_TRUE (workers.hold ("banded/bands"));

        // No worker can reach the sheet: the frame drawn is decoded here, and only its band.
        EXPECT_EQ (BandedSheet::drawnCell ("banded/bands", 1, 5), (ArtCell { 1, 5, 1 }));
        // Row 9 is in another band than row 5, so this needs a second band; two of the 16 are then
        // decoded, and the sheet is not whole.
        EXPECT_EQ (BandedSheet::drawnCell ("banded/bands", 0, 9), (ArtCell { 0, 9, 1 }));
        EXPECT_FALSE (registry().isDecodedWhole ("banded/bands", 2.0f));
        // One for each holding picture and one for the sheet, whatever the number of its bands or
        // of the frames drawn here.
        EXPECT_EQ (registry().getNumDecodesAhead(), workers.names.size() + 1) << "the sheet counts once";
    }

    // The workers decode the rest, and the sheet is kept though nothing draws it.
    ASSERT_TRUE (pumpMessagesUntil ([] { return registry().isDecodedWhole ("banded/bands", 2.0f); }));
    int numBytes = 0;
    // The whole picture is cached under the address of the double file, as one decoded in a single
    // piece would be.
    EXPECT_TRUE (isDecoded (sheet.table.getTable().getNamedResource ("bands2x_png", numBytes)));
    EXPECT_FALSE (registry().isDecodedWhole ("banded/bands", 1.0f)) << "the other resolution is left alone";

    ScaledContext doubleScale (2.0f);
    auto& sprite = registry().getSprite (doubleScale.context(), "banded/bands");

    // All 32 cells are read, because a band set at the wrong height would show another row's
    // cells.
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ (decodeCell (sprite.getFrame (column, row).getPixelAt (2, 2)), (ArtCell { column, row, 1 }));

    // Taking the whole sheet after drawing single frames has not added a second decode.
    EXPECT_EQ (registry().getNumDecodesAhead(), PictureDecodePool::defaultNumWorkers() + 1);
    GraphicsResource::deleteInstance();
    juce::ImageCache::releaseUnusedImages();
}

TEST (GraphicsResource, ASheetWithADamagedBandDrawsNothingAsADamagedPictureDoes)
{
    // Found by drawing a frame of the damaged band, or by taking the whole sheet.
    for (const auto takeTheWholeSheet : { false, true })
    {
        SCOPED_TRACE (takeTheWholeSheet);
        // A new registry for each pass, so the second does not inherit what the first found out
        // about the sheet.
        GraphicsResource::deleteInstance();
        // Band 3 is the one cut short, which is where the frames of row 3 lie.
        BandedSheet sheet ("damaged", 3);
        registry().decodeAhead ({ "banded/damaged" }, 2.0f);

        if (takeTheWholeSheet)
        {
            ScaledContext doubleScale (2.0f);
            // Row 0 lies in an undamaged band, yet taking the whole sheet fails and leaves it
            // nothing to show.
            const auto& frame = registry().getSprite (doubleScale.context(), "banded/damaged").getFrame (1, 0);
            EXPECT_EQ (decodeCell (frame.getPixelAt (2, 2)), std::nullopt);
        }

        // Drawn ahead of row 0 on purpose: without the whole sheet taken, this frame is what is
        // sure to find the damage.
        EXPECT_EQ (BandedSheet::drawnCell ("banded/damaged", 0, 3), std::nullopt);
        EXPECT_EQ (BandedSheet::drawnCell ("banded/damaged", 1, 0), std::nullopt) << "the whole sheet is no picture";
        // Here whole means that decoding is finished, not that it gave a picture; a damaged sheet
        // is not left pending.
        EXPECT_TRUE (registry().isDecodedWhole ("banded/damaged", 2.0f));
        GraphicsResource::deleteInstance();
    }
}

enum class Ending { deleteTheRegistry, registerTheNameAgain };

class GraphicsResourceEnding : public ::testing::TestWithParam<Ending>
{
};

TEST_P (GraphicsResourceEnding, NoLoaderGoesWhileItsDecodeAheadRuns)
{
    std::vector<std::shared_ptr<LoaderLog>> logs;
    juce::StringArray names;

    // There may be more pictures than workers, so some entries can end while still queued and
    // others while running.
    for (int i = 0; i < 8; ++i)
    {
        names.add ("ending/" + juce::String (i));
        logs.push_back (registerCounted (names[i]));
    }

    registry().decodeAhead (names, 1.0f);
    // At least the first decode is under way when the entries are ended, or there would be nothing
    // to wait for.
    ASSERT_TRUE (logs[0]->begun.wait (patienceMs));

    // Released from elsewhere once this thread has ended the entries, or has been held
    // in doing so for a while, as it should be.
    juce::WaitableEvent ended (true);
    std::thread releaser ([&logs, &ended]
    {
        // The limit breaks a circle: ending an entry waits for its decode, and the decode waits
        // for this thread's release. If the ending does not wait, ended arrives sooner and the
        // loaders' destructors have noted it.
        ended.wait (100);

        for (auto& log : logs)
            log->release.signal();
    });

    // Deleting the registry ends all entries in one go, while registering a null loader under the
    // same name ends them one by one. Either way a running decode must finish before its loader is
    // destroyed.
    if (GetParam() == Ending::deleteTheRegistry)
        GraphicsResource::deleteInstance();
    else
        for (const auto& name : names)
            registry().registerImage (name, nullptr);

    ended.signal();
    releaser.join();

    for (const auto& log : logs)
    {
        EXPECT_FALSE (log->destroyedWhileDecoding.load());
        // None for an entry that ended while still queued, one for an entry that was running.
        EXPECT_LE (log->decodes.load(), 1);
    }

    // Clears away the registry that is still there after names were registered again.
    GraphicsResource::deleteInstance();
}

INSTANTIATE_TEST_SUITE_P (Endings, GraphicsResourceEnding,
                          ::testing::Values (Ending::deleteTheRegistry, Ending::registerTheNameAgain));

/** What a SlowKeepLoader did, kept beyond the loader's life in the registry. */
struct KeepLog
{
    // keeps counts the calls in total, while keeping is above zero just as long as one is running.
    std::atomic<int> keeps { 0 }, keeping { 0 };
    std::atomic<bool> destroyedWhileKeeping { false };
    juce::WaitableEvent keepBegun { true }, release { true }, loaderGone { true };
};

/** A sheet in bands (one file for both resolutions) whose decoded picture is kept only once
    released. */
class SlowKeepLoader : public GraphicsResource::ResourceLoader
{
public:
    explicit SlowKeepLoader (std::shared_ptr<KeepLog> logToKeep) : log (std::move (logToKeep)) {}

    ~SlowKeepLoader() override
    {
        // Noted before loaderGone is signalled, so a thread woken by that event finds the flag
        // already set.
        if (log->keeping > 0)
            log->destroyedWhileKeeping = true;

        log->loaderGone.signal();
    }

    size_t readResource (int, juce::MemoryBlock& block) const override
    {
        const auto numBytes = juce::jmin (block.getSize(), file.getSize());
        std::memcpy (block.getData(), file.getData(), numBytes);
        return numBytes;
    }

    juce::Image loadImage (int) const override { return juce::ImageFileFormat::loadFrom (file.getData(), file.getSize()); }
    juce::Image decodeImage (int index) const override { return loadImage (index); }
    // Offering bands makes the workers decode this sheet piece by piece; the finished picture then
    // goes through keepImage.
    std::shared_ptr<const PngBands> openBands (int) const override { return PngBands::open (file.getData(), file.getSize()); }

    // Holds the calling thread, here the message thread during the registry's tick, so that the
    // registry can be deleted while a keep is in progress.
    juce::Image keepImage (int, const juce::Image& decoded) const override
    {
        ++log->keeping;
        ++log->keeps;
        log->keepBegun.signal();
        EXPECT_TRUE (log->release.wait (patienceMs)) << "never released";
        --log->keeping;
        return decoded;
    }

private:
    std::shared_ptr<KeepLog> log;
    // Cells at double resolution are 12 pixels high, so each of the 16 bands holds one row of
    // cells.
    const juce::MemoryBlock file = artgen::encodePng (makeSheet (2, 16, 8, 6, 1), 12);
};

/** A picture whose decode ahead holds its worker until the pool stops, then gives none. */
class UntilThePoolStopsLoader : public GraphicsResource::ResourceLoader
{
public:
    explicit UntilThePoolStopsLoader (std::shared_ptr<std::atomic<int>> count) : numStopped (std::move (count)) {}

    size_t readResource (int, juce::MemoryBlock&) const override { return 0; }
    juce::Image loadImage (int) const override { return {}; }

    juce::Image decodeImage (int) const override
    {
        // Null on a thread that is not a juce::Thread; the method then returns at once and does
        // not count.
        auto* worker = juce::Thread::getCurrentThread();
        // Twice the usual patience, so that this loader is not the first to give up when the rest
        // of the test runs slowly.
        const auto deadline = juce::Time::getMillisecondCounter() + 2 * patienceMs;

        while (worker != nullptr && ! worker->threadShouldExit() && juce::Time::getMillisecondCounter() < deadline)
            worker->wait (100);

        // Counts a worker told to stop but not one that ran into the deadline, so the total tells
        // how many were really held until the pool stopped.
        if (worker != nullptr && worker->threadShouldExit())
            ++*numStopped;

        return {};
    }

private:
    std::shared_ptr<std::atomic<int>> numStopped;
};

TEST (GraphicsResource, TheLastInstanceGoingOnAnotherThreadWaitsForTheTickThatKeepsASheet)
{
    // A fault here would most likely show as threads waiting for one another, which no assertion
    // could report.
    const Watchdog watchdog (std::chrono::seconds (120), "the last instance going on another thread");
    GraphicsResource::deleteInstance();
    juce::ImageCache::releaseUnusedImages();

    LumenoRig rig;
    // The rig's processor must be the one live instance, or deleting it would not take the shared
    // services with it.
    ASSERT_EQ (ProcessWideServices::getNumLiveInstances(), 1);

    // The workers held, with a sheet of bands queued behind them, then a picture for each
    // worker that holds it until the pool stops, then an editor's pictures: those are still
    // queued when the registry goes.
    HeldWorkers workers;
    const auto log = std::make_shared<KeepLog>();
    // The layout of 2 columns by 16 rows is given directly, since no table is involved.
    registry().registerImage ("teardown/sheet", std::make_unique<SlowKeepLoader> (log), 2, 16);
    ASSERT_TRUE (workers.hold ("teardown/sheet"));

    const auto numStopped = std::make_shared<std::atomic<int>> (0);
    juce::StringArray untilStopped;

    for (int i = 0; i < PictureDecodePool::defaultNumWorkers(); ++i)
    {
        untilStopped.add ("teardown/until-stopped-" + juce::String (i));
        registry().registerImage (untilStopped[i], std::make_unique<UntilThePoolStopsLoader> (numStopped));
    }

    // Queued behind the sheet, so a worker that runs out of bands picks up one of these and stays
    // with it.
    registry().decodeAhead (untilStopped, 2.0f);
    // The editor is destroyed straight away; making it is enough to queue its pictures behind the
    // others.
    std::unique_ptr<juce::AudioProcessorEditor> (rig.processor->createEditor()).reset();

    // Deleted newest first, this runs on the deleting thread just before the registry goes:
    // the workers decode the sheet, and the registry's tick on the message thread keeps it.
    ProcessWideServices::registerService ([&workers, log]
    {
        // Runs on the deleting thread, so the wait that follows depends on the message loop pumped
        // further down: without it there would be no tick to keep the sheet.
        workers.release();
        EXPECT_TRUE (log->keepBegun.wait (patienceMs)) << "the tick never kept the sheet";
    });

    // Let go once the registry is gone (it must not be, while its tick runs), or after a while.
    std::thread releaser ([log]
    {
        log->keepBegun.wait (patienceMs);
        // If the registry went too early, its loader's destructor would end this wait while
        // keeping is still above zero, and the log would say so. When the registry waits as it
        // must, the 300 ms run out and the keep is released.
        log->loaderGone.wait (300);
        log->release.signal();
    });

    std::atomic<bool> deleted { false };
    // deleted is set after the reset returns, so the loop below pumps until the whole teardown is
    // over.
    std::thread deleter ([&rig, &deleted] { rig.processor.reset(); deleted = true; });

    // The processor takes the message thread's lock while it goes: the loop runs, as a host's would.
    EXPECT_TRUE (pumpMessagesUntil ([&deleted] { return deleted.load(); }, 3 * patienceMs));
    // Joined here because the thread refers to rig and deleted, which are locals of this test.
    deleter.join();
    releaser.join();

    EXPECT_EQ (GraphicsResource::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (log->keeps.load(), 1);
    EXPECT_FALSE (log->destroyedWhileKeeping.load()) << "the registry went while its tick kept a sheet";
    // There is one such picture for each worker, so an equal count means that all workers were
    // held until the pool stopped.
    EXPECT_EQ (numStopped->load(), untilStopped.size()) << "a worker was free to decode the editor's pictures";
}
} // namespace
