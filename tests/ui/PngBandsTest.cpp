/*
 * Checks that a PNG written in bands of rows decodes to the very bytes JUCE's own loader gives,
 * whether the bands are taken backwards, all at once or by several threads. Generated pictures go
 * through artgen::encodePng, with a band height for the file under test and without one for the
 * reference, and samePixels compares the results. Files altered chunk by chunk then show what
 * PngBands::open turns away, and what it accepts but decodeBand refuses. The last part opens the
 * product's embedded art, requires certain pictures to be banded, and decodes all of them or,
 * under a sanitizer, a small selection.
 */
#include "resources/BandedPng.h"
#include "support/PngChunks.h"
#include "support/SanitizedBuild.h"
#include "tools/artgen/PngWriter.h"
#include "ui/EmbeddedResources.h"
#include "ui/PngBands.h"
#include "ui/PngDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace
{
// PrintTo indexes its list of names by these values, so both must keep the same order.
enum class Colours
{
    paletteWithAlpha,   // at most 256 colours, some see-through
    paletteOpaque,
    rgb,                // more colours than a palette holds, opaque: filtered rows
    rgba
};

/** A 23 x 40 picture whose colours vary along both axes, so that every row filter has
    something to predict and every band differs from the one above. */
juce::Image makePicture (Colours colours)
{
    juce::Image image (juce::Image::ARGB, 23, 40, true);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // The casts wrap at 256: at the last pixel (22, 39) the first sum is 515 and becomes
            // 3, the second is 975 and becomes 207. The palette index has 40 values, 0 to 39,
            // which keeps those two kinds well under 256 colours.
            const auto many = (juce::uint8) (x * 11 + y * 7), other = (juce::uint8) (x * y + 3 * y);
            const auto few = (x / 3 + y) % 40;

            switch (colours)
            {
                case Colours::paletteWithAlpha:
                    // No channel wraps: at 39 they are 234, 60 and, for alpha, 249. Every fifth
                    // index is fully transparent, and an ARGB image stores premultiplied pixels,
                    // so those eight indices all end up as one colour.
                    image.setPixelAt (x, y, juce::Colour ((juce::uint8) (few * 6), (juce::uint8) (255 - few * 5), 90,
                                                          (juce::uint8) (few % 5 == 0 ? 0 : few * 6 + 15)));
                    break;
                case Colours::paletteOpaque:
                    image.setPixelAt (x, y, juce::Colour ((juce::uint8) (few * 6), 40, (juce::uint8) (few * 3)));
                    break;
                case Colours::rgb:
                    image.setPixelAt (x, y, juce::Colour (many, other, (juce::uint8) (many ^ other)));
                    break;
                case Colours::rgba:
                    // Alpha runs from 0 at the top left to 22 * 9 + 39 = 237 at the bottom right,
                    // so no pixel of this kind is opaque.
                    image.setPixelAt (x, y, juce::Colour (many, other, (juce::uint8) (many ^ other), (juce::uint8) (x * 9 + y)));
                    break;
            }
        }

    return image;
}

juce::Image decodedByJuce (const juce::MemoryBlock& file)
{
    return juce::ImageFileFormat::loadFrom (file.getData(), file.getSize());
}

/** Same format, size and bytes of every pixel. */
::testing::AssertionResult samePixels (const juce::Image& a, const juce::Image& b)
{
    // Two missing pictures count as a failure, not as a match; otherwise a decode that failed on
    // both sides would pass.
    if (! a.isValid() || ! b.isValid())
        return ::testing::AssertionFailure() << "a picture is missing";

    // This must come before the bytes are compared: the loop below uses the width and pixel stride
    // of the first picture for both.
    if (a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return ::testing::AssertionFailure() << "format or size differ";

    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);

    // Compared row by row and only over the pixels, because a line may be padded at its end and
    // the two images need not share a line stride.
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t) (a.getWidth() * pa.pixelStride)) != 0)
            return ::testing::AssertionFailure() << "row " << y << " differs";

    return ::testing::AssertionSuccess();
}

struct BandCase
{
    Colours colours;
    int rowsPerBand;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter of a
// failed case.
void PrintTo (const BandCase& c, std::ostream* os)
{
    static constexpr const char* names[] = { "palette with alpha", "opaque palette", "RGB", "RGBA" };
    *os << names[(int) c.colours] << ", " << c.rowsPerBand << " rows a band";
}

class PngBandsKinds : public ::testing::TestWithParam<BandCase>
{
};

// Decodes one banded file in three ways, backwards, whole and on three threads, and holds each
// result against JUCE's decode of the same picture written without bands.
TEST_P (PngBandsKinds, BandsDecodedInAnyOrderAndOnSeveralThreadsGiveJucesPixels)
{
    const auto [colours, rowsPerBand] = GetParam();
    const auto picture = makePicture (colours);
    const auto banded = artgen::encodePng (picture, rowsPerBand);
    const auto reference = decodedByJuce (artgen::encodePng (picture));

    // The writer's bands are an ordinary PNG to any decoder.
    ASSERT_TRUE (samePixels (decodedByJuce (banded), reference));

    const auto bands = PngBands::open (banded.getData(), banded.getSize());
    ASSERT_NE (bands, nullptr);
    // The count is rounded up: 40 rows in bands of 7 make (40 + 6) / 7 = 6 bands, the last with 5
    // rows. That last band must end exactly at the picture's height.
    EXPECT_EQ (bands->getNumBands(), (picture.getHeight() + rowsPerBand - 1) / rowsPerBand);
    EXPECT_EQ (bands->getBandRows (bands->getNumBands() - 1).getEnd(), picture.getHeight());

    auto backwards = bands->createImage();
    const auto destination = PngBands::destinationOf (backwards);

    // Starting from the bottom, each band is decoded while the rows above it are still unwritten,
    // so a band that relied on its predecessor's pixels would come out wrong.
    for (int band = bands->getNumBands(); --band >= 0;)
        ASSERT_TRUE (bands->decodeBand (band, destination)) << band;

    EXPECT_TRUE (samePixels (backwards, reference));
    EXPECT_TRUE (samePixels (bands->decode(), reference));

    auto shared = bands->createImage();
    const auto sharedDestination = PngBands::destinationOf (shared);
    std::vector<std::thread> threads;
    std::atomic<int> failures { 0 };

    // Thread 0 takes bands 0, 3, 6 and so on, thread 1 takes 1, 4, 7: no band is decoded twice,
    // and all write through the one destination. With only two bands the third thread has nothing
    // to do. Failures are counted atomically and checked after the joins.
    for (int first = 0; first < 3; ++first)
        threads.emplace_back ([&, first]
        {
            for (int band = first; band < bands->getNumBands(); band += 3)
                if (! bands->decodeBand (band, sharedDestination))
                    ++failures;
        });

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (failures.load(), 0);
    EXPECT_TRUE (samePixels (shared, reference));
}

// For the 40 rows, 16 leaves a last band of 8 rows, 1 makes every row a band of its own, and 39
// leaves a second band of a single row.
INSTANTIATE_TEST_SUITE_P (Kinds, PngBandsKinds,
                          ::testing::Values (BandCase { Colours::paletteWithAlpha, 7 }, BandCase { Colours::paletteOpaque, 16 },
                                             BandCase { Colours::rgb, 1 }, BandCase { Colours::rgb, 7 },
                                             BandCase { Colours::rgba, 6 }, BandCase { Colours::rgba, 39 }));

//==============================================================================
using namespace lumeno::test;

// 40 rows in bands of 8 divide evenly, so the IDAT chunks are numbered 0 to 4; the cases below
// rely on those indices.
juce::MemoryBlock bandedFile()
{
    return artgen::encodePng (makePicture (Colours::rgba), 8);   // five bands
}

// Each case alters a good banded file in one respect, or starts from one without bands, and
// expects open itself to return null before any band is decoded.
TEST (PngBands, WhatItDoesNotDecodeExactlyIsLeftToTheOtherDecoders)
{
    using Change = std::function<juce::MemoryBlock()>;

    const std::vector<std::pair<const char*, Change>> cases {
        { "a PNG not written in bands", [] { return artgen::encodePng (makePicture (Colours::rgba)); } },
        { "a band's bytes changed, its CRC not", []
          {
              auto file = bandedFile();
              // Flips a single bit, a change that a CRC-32 is certain to notice.
              static_cast<char*> (file.getData())[file.getSize() / 2] ^= 0x10;
              return file;
          } },
        { "the last band missing", []
          {
              auto chunks = chunksOf (bandedFile());
              // Index 4 is the fifth and last IDAT, so the file then holds fewer bands than its
              // height and band height call for.
              chunks.erase (chunks.begin() + (long) indexOfChunk (chunks, "IDAT", 4));
              return fileOf (chunks);
          } },
        { "the band height after the first band", []
          {
              auto chunks = chunksOf (bandedFile());
              // A copy, taken before the erase that removes the original. The insert position is
              // looked up again afterwards because the erase shifts the later chunks; inserting at
              // IDAT 1 puts the chunk between the first and second bands.
              const auto band = chunks[indexOfChunk (chunks, BandedPng::chunkType)];
              chunks.erase (chunks.begin() + (long) indexOfChunk (chunks, BandedPng::chunkType));
              chunks.insert (chunks.begin() + (long) indexOfChunk (chunks, "IDAT", 1), band);
              return fileOf (chunks);
          } },
        { "a band height of 0", []
          {
              auto chunks = chunksOf (bandedFile());
              chunks[indexOfChunk (chunks, BandedPng::chunkType)].data = { 0, 0, 0, 0 };
              return fileOf (chunks);
          } },
        { "16 bits a sample", []
          {
              auto chunks = chunksOf (bandedFile());
              // IHDR begins with width and height, four bytes each, so byte 8 is the bit depth.
              chunks[indexOfChunk (chunks, "IHDR")].data[8] = 16;
              return fileOf (chunks);
          } },
        { "a critical chunk it does not know", []
          {
              auto chunks = chunksOf (bandedFile());
              // Position 1 is directly after IHDR, which has to stay first. The capital first
              // letter is what marks a chunk as critical in PNG.
              chunks.insert (chunks.begin() + 1, PngChunk { "ZZZZ", { 1, 2 } });
              return fileOf (chunks);
          } },
        { "cut short", []
          {
              auto file = bandedFile();
              // The closing IEND chunk takes 12 bytes, so cutting 20 also removes the last 8 of
              // the chunk before it.
              file.setSize (file.getSize() - 20);
              return file;
          } },
    };

    for (const auto& [name, change] : cases)
    {
        SCOPED_TRACE (name);
        const auto file = change();
        EXPECT_EQ (PngBands::open (file.getData(), file.getSize()), nullptr);
    }

    EXPECT_EQ (PngBands::open (nullptr, 0), nullptr);
}

// Unlike the cases above, this file still opens: the damage shows only when band 2 is decoded. The
// other bands must succeed, before and after it, while decode gives no picture at all instead of a
// partial one.
TEST (PngBands, ADamagedBandFailsAloneAndTheWholeDecodeWithIt)
{
    const auto file = withBandCutShort (bandedFile(), 2);

    const auto bands = PngBands::open (file.getData(), file.getSize());
    ASSERT_NE (bands, nullptr);

    auto picture = bands->createImage();
    const auto destination = PngBands::destinationOf (picture);

    for (int band = 0; band < bands->getNumBands(); ++band)
        EXPECT_EQ (bands->decodeBand (band, destination), band != 2) << band;

    EXPECT_FALSE (bands->decode().isValid());
    EXPECT_FALSE (PngDecoder::decode (file.getData(), file.getSize()).isValid()) << "libpng finds it too";
}

//==============================================================================
struct BandedArt
{
    const char* fileName;
    // Points at the embedded resource, which this struct does not own. It is kept beside the
    // opened bands so that JUCE can decode the same bytes for comparison.
    const void* data;
    size_t numBytes;
    std::unique_ptr<PngBands> bands;
};

/** The banded pictures of the product's art, in the table's order. */
std::vector<BandedArt> bandedArt()
{
    const auto table = EmbeddedResources::productTable();
    std::vector<BandedArt> banded;

    for (int i = 0; i < table.count; ++i)
    {
        int numBytes = 0;
        const auto* data = table.getNamedResource (table.resourceNames[i], numBytes);

        // A null result means the resource is not a banded PNG, and it is left out; this is how
        // the banded pictures are told from the rest of the table.
        if (auto bands = PngBands::open (data, (size_t) numBytes))
            banded.push_back ({ table.fileNames[i], data, (size_t) numBytes, std::move (bands) });
    }

    return banded;
}

/*  What the decoder does differently between pictures: it unfilters by colour type (palette,
    RGB, RGBA), and apart from that it places the rows of bands that divide the picture or
    leave a shorter last band. A sheet of frames and a large plain picture of the same kind
    take the same path. */
int colourTypeOf (const BandedArt& art)
{
    // 8 bytes of signature, 8 of chunk length and type, then 9 into IHDR past width, height and
    // bit depth: 8 + 8 + 9 = 25.
    return static_cast<const juce::uint8*> (art.data)[25];   // IHDR's, after the signature
}

bool hasShortLastBand (const BandedArt& art)
{
    // Band 0 gives the regular band height: 40 rows in bands of 7 leave 5, so the last is short;
    // in bands of 8 they leave none.
    return art.bands->getHeight() % art.bands->getBandRows (0).getLength() != 0;
}

/** Every picture in the optimised build; under a sanitizer, where the largest sheets take
    many seconds each, the smallest picture of each colour type and of each band layout. */
std::vector<const BandedArt*> artToDecode (const std::vector<BandedArt>& banded)
{
    // The pointers refer to elements of the vector passed in, which must outlive the result and
    // not be resized meanwhile.
    std::vector<const BandedArt*> chosen;

    if (! sanitizedBuild)
    {
        for (const auto& art : banded)
            chosen.push_back (&art);

        return chosen;
    }

    const auto pixels = [] (const BandedArt& art) { return (juce::int64) art.bands->getWidth() * art.bands->getHeight(); };
    std::map<int, const BandedArt*> smallestOfType;
    std::map<bool, const BandedArt*> smallestOfLayout;

    for (const auto& art : banded)
    {
        // operator[] adds a null pointer for a type not met before, so its first picture is taken
        // unconditionally. The reference makes the assignment land in the map, and on equal sizes
        // the earlier picture stays.
        if (auto& smallest = smallestOfType[colourTypeOf (art)]; smallest == nullptr || pixels (art) < pixels (*smallest))
            smallest = &art;

        if (auto& smallest = smallestOfLayout[hasShortLastBand (art)]; smallest == nullptr || pixels (art) < pixels (*smallest))
            smallest = &art;
    }

    // The types go in first, since their pictures often settle the layouts too: if every one of
    // them has a full last band, only the smallest picture with a short one is added.
    for (const auto& typeAndArt : smallestOfType)
        chosen.push_back (typeAndArt.second);

    // A layout that no colour type's smallest picture has yet.
    for (const auto& layoutAndArt : smallestOfLayout)
        if (std::none_of (chosen.begin(), chosen.end(),
                          [&] (const BandedArt* art) { return hasShortLastBand (*art) == layoutAndArt.first; }))
            chosen.push_back (layoutAndArt.second);

    return chosen;
}

TEST (ArtInBands, TheTallSheetsAndTheLargePicturesAreWrittenInBandsThatDecodeToJucesPixels)
{
    const auto banded = bandedArt();
    juce::StringArray names;

    for (const auto& art : banded)
        names.add (art.fileName);

    // Checked by name because a picture no longer written in bands would just drop out of the
    // list, and the decode loop below would pass without it.
    for (const auto* name : { "knob-lg.png", "knob-lg@2x.png", "transition-knob@2x.png", "formant-display.png",
                              "formant-display@2x.png", "background@2x.png" })
        EXPECT_TRUE (names.contains (name)) << name;

    EXPECT_FALSE (names.contains ("background.png")) << "small pictures stay whole";

    for (const auto* art : artToDecode (banded))
    {
        SCOPED_TRACE (art->fileName);
        EXPECT_TRUE (samePixels (art->bands->decode(), juce::ImageFileFormat::loadFrom (art->data, art->numBytes)));
    }
}
} // namespace
