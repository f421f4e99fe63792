#pragma once

#include "resources/SpriteLayoutRow.h"
#include "ui/PictureDecodePool.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <unordered_map>

class PngBands;

/*  The registry of the editor's embedded PNG pictures, shared by every editor of the process.

    Every picture is known by a short name ("knob-lg", "orvocoreCommonBinaryData/preset-ok-button")
    and has two files: the single-resolution one and its "@2x" twin of exactly twice the pixel
    size. Registration only records where the embedded bytes are; a file is decoded the first
    time it is drawn, and only the resolution that the drawing context needs (the double one
    when the context's physical pixel scale is above 1). Natural sizes come from the PNG
    header, so components are laid out without decoding anything.

    A sprite sheet is a grid of equal frames (columns side by side, each with its frames from
    top to bottom), described by a layout table compiled beside each resource table. Frames
    are cut once per resolution as views of the decoded sheet (juce::Image::getClippedImage):
    they share its pixels, so a decoded sheet costs its own size and no more. An image without
    a layout row is a sheet of one frame.

    Names that are not registered give an empty picture and a zero size, never a failure; a
    frame outside the grid is an opaque magenta placeholder of one frame's size, so a wrong
    index shows on screen instead of failing.

    An editor that knows which pictures it shows and at what pixel scale has them decoded
    ahead (decodeAhead) on the few worker threads of a PictureDecodePool, largest first, while
    it finishes its construction and its window opens: its first paint then finds them decoded,
    or waits only for the one it draws, never for a second decode of it. Still one decoded
    picture per file: a decode ahead ends, like one on first drawing, in JUCE's image cache.

    A tall sheet written in bands (PngBands) is decoded ahead a band at a time, after the
    whole pictures. Drawing a frame then takes only the bands under that frame: decoded here
    when no worker has begun them, else waited for. A first paint so draws its few frames of
    each sheet without waiting for the rest, which the workers go on decoding into the same
    picture; the finished sheet is kept like any other. Asking for the whole sheet (getImage,
    getSprite) takes every band first.

    Sheets whose bands the workers finish while nothing draws them are kept by a tick on the
    message thread, which runs while any such sheet is being decoded, the editor closed or not.

    Message thread only; the workers touch nothing but the loaders' decodeImage and the bands
    they decode. A juce::DeletedAtShutdown singleton that also goes with the other process-wide
    services when the last plug-in instance does, which may be on another thread: it first
    stops its tick, waiting for one that runs (never for the message thread otherwise, so a
    thread that holds the message manager's lock may delete it), then drops the decodes not
    begun and waits for those that run, then its entries go.
*/
class GraphicsResource : public juce::DeletedAtShutdown
{
public:
    /** One embedded resource namespace, in the shape of JUCE's binary-data generator. */
    struct ResourceTable
    {
        int count = 0;
        const char* const* resourceNames = nullptr;   // "knoblg_png", "knoblg2x_png"
        const char* const* fileNames = nullptr;       // "knob-lg.png", in the same order
        /** The bytes of a resource and their count; null and 0 for a name it does not hold. */
        const char* (*getNamedResource) (const char* resourceName, int& numBytes) = nullptr;
    };

    using SpriteLayout = SpriteLayoutRow;

    /** Reads the two files of one picture: index 0 single resolution, 1 double. */
    class ResourceLoader
    {
    public:
        virtual ~ResourceLoader() = default;

        /** Copies the start of the file into the block's existing storage (the block is
            never resized). Returns the number of bytes copied. */
        virtual size_t readResource (int index, juce::MemoryBlock& block) const = 0;

        /** The decoded picture, or a null image when the file is missing or not a picture. */
        virtual juce::Image loadImage (int index) const = 0;

        /** Decodes the file to the pixels loadImage gives, keeping nothing: called on a
            worker thread (any thread), concurrently with other loaders' decodes. */
        virtual juce::Image decodeImage (int index) const = 0;

        /** The picture kept for the file by an earlier load (null when none): a decode
            ahead would be a second one. */
        virtual juce::Image findKeptImage (int /*index*/) const { return {}; }

        /** Keeps a picture decodeImage made as loadImage keeps its own, and returns the one
            to use: a picture kept meanwhile wins over it. */
        virtual juce::Image keepImage (int /*index*/, const juce::Image& decoded) const { return decoded; }

        /** The file's bands when it is written to be decoded a band at a time, else null. */
        virtual std::shared_ptr<const PngBands> openBands (int /*index*/) const { return {}; }
    };

    /** Reads files embedded in the binary; decoded pictures are kept in JUCE's image cache.
        decodeImage reads a file written in bands band after band (PngBands), another PNG
        straight into its picture (PngDecoder; a damaged one is no picture), anything else
        through JUCE's decoder. */
    class BinaryResourceLoader : public ResourceLoader
    {
    public:
        void setFile (int index, const char* data, int numBytes);

        size_t readResource (int index, juce::MemoryBlock& block) const override;
        juce::Image loadImage (int index) const override;
        juce::Image decodeImage (int index) const override;
        juce::Image findKeptImage (int index) const override;
        juce::Image keepImage (int index, const juce::Image& decoded) const override;
        std::shared_ptr<const PngBands> openBands (int index) const override;

    private:
        std::array<const char*, 2> files { nullptr, nullptr };
        std::array<int, 2> sizes { 0, 0 };
    };

    /** How a sheet is cut: both at least 1. */
    struct FrameGrid
    {
        int columns = 1;
        int rows = 1;
    };

    /** The frames of one decoded sheet at one resolution. Frame (column, row) is at index
        column + row * frameColumns; every frame shares the sheet's pixels. */
    class Sprite
    {
    public:
        Sprite (const juce::Image& sheetImage, FrameGrid grid);

        /** The frame, or the magenta placeholder for a cell outside the grid (a null image
            when the sheet has no picture). */
        const juce::Image& getFrame (int column, int row);

        const juce::Image sheet;
        const int frameColumns, frameRows;
        const int frameWidth, frameHeight;
        juce::Array<juce::Image> frames;

    private:
        juce::Image placeholder;
    };

    /** A sheet being decoded ahead band by band: its picture, and the bands not yet taken. */
    struct BandedDecode;

    struct ImageVariant
    {
        juce::Image image;                 // null until first drawn; with bands, decoded only in part
        std::unique_ptr<Sprite> sprite;    // cut on the first sprite request
        juce::Rectangle<int> bounds;       // (0, 0, width, height) once known
        std::shared_ptr<PictureDecodePool::Job> decode;   // a decode ahead not yet taken
        std::shared_ptr<BandedDecode> bands;              // a banded one not yet wholly taken
    };

    struct ImageEntry
    {
        explicit ImageEntry (std::unique_ptr<ResourceLoader> fileLoader) : loader (std::move (fileLoader)) {}

        std::array<ImageVariant, 2> variants;   // 0 single, 1 double resolution
        int frameColumns = 0, frameRows = 0;    // from the layout table; 0 without a row
        std::unique_ptr<ResourceLoader> loader;
    };

    //==============================================================================
    /** Registers the product's and the framework's embedded tables. */
    GraphicsResource();
    ~GraphicsResource() override;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED (GraphicsResource, false)

    /** Registers every PNG file of the table under prefix + its image name (the file name
        without extension and without "@2x"; "n@2x-1.png" is the double twin of "n-1"), then
        applies the layout rows (prefixed unless they already carry the prefix). A name
        registered again replaces the earlier entry; rows of unknown names are ignored. */
    void registerResources (const ResourceTable& table, const SpriteLayout* layoutTable, const juce::String& prefix);

    /** Registers one picture read by the loader, replacing an entry of the same name; a
        grid of 0 x 0 is a picture without a layout row. */
    void registerImage (const juce::String& name, std::unique_ptr<ResourceLoader> loader, int frameColumns = 0,
                        int frameRows = 0);

    /** Has the named pictures decoded on worker threads at the resolution that the pixel
        scale needs, unless decoded or on their way already; unknown names are skipped. */
    void decodeAhead (const juce::StringArray& names, float physicalPixelScale);

    /** On, every picture is decoded on first drawing only, on the drawing thread, by JUCE's
        own decoder (loadImage): the reference that decodes ahead and the loaders' faster
        decodeImage are measured against. Off by default. */
    void setReferenceDecoding (bool shouldUseReference) noexcept { referenceDecoding = shouldUseReference; }

    /** Pictures whose decode ahead has run so far, whether by a worker or by the first
        drawing; a sheet in bands counts once, from its first band. */
    int getNumDecodesAhead() const;

    /** Whether the picture is decoded whole at the resolution the pixel scale needs: false
        for one not decoded yet, and while a sheet's bands are still being decoded. */
    bool isDecodedWhole (const juce::String& name, float physicalPixelScale) const;

    /** The bytes of pixels that the registry holds: pictures drawn and decodes ahead done
        but not yet drawn. */
    juce::int64 getDecodedPixelBytes() const;

    /** The picture at the resolution the context needs, decoded on first use. */
    const ImageVariant& getImage (juce::Graphics& g, const juce::String& name);

    /** The single-resolution pixel size, from the PNG header: nothing is decoded. (0, 0)
        for an unknown name or a file that does not begin like a PNG. */
    juce::Point<int> getImageSize (const juce::String& name);

    /** The frames of the sheet at the resolution the context needs, cut on first use. */
    Sprite& getSprite (juce::LowLevelGraphicsContext& context, const juce::String& name);

    /** Draws one frame of the sheet stretched into the area (the aspect ratio is not kept),
        from the sheet of the resolution the context needs: the magenta placeholder for a cell
        outside the grid, nothing for a sheet without a picture. */
    void drawFrame (juce::Graphics& g, const juce::String& name, int column, int row, juce::Rectangle<float> area);

    /** Draws the picture stretched into the area, unless it is not valid or nothing of the
        context is left to draw into. */
    static void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area);

    /** The single-resolution size of one frame. */
    juce::Point<int> getSpriteFrameSize (const juce::String& name);

    /** The sheet's grid; 1 x 1 for a plain image or an unknown name. */
    FrameGrid getSpriteLayout (const juce::String& name) const;

    bool contains (const juce::String& name) const;
    juce::StringArray getImageNames() const;

    /** 0 (single resolution) at a physical pixel scale of 1 or less, else 1. */
    static int chooseVariant (juce::LowLevelGraphicsContext& context);
    static int chooseVariant (float physicalPixelScale) noexcept;

    /** The pixel size a PNG file's header gives, or (0, 0) when the bytes do not begin with
        the PNG signature and a well-formed IHDR chunk. */
    static juce::Point<int> readPngSize (const void* bytes, size_t numBytes);

private:
    ImageEntry* find (const juce::String& name) const;
    static FrameGrid gridOf (const ImageEntry& entry);
    /** The picture whole: decoded now, or taken from its decode ahead. */
    ImageVariant& load (ImageEntry& entry, int variantIndex);
    Sprite& spriteOf (const ImageEntry& entry, ImageVariant& variant);
    static void setImage (ImageVariant& variant, const juce::Image& image);
    /** Lets go of the entry's decodes ahead, waiting for any that runs: its loader may go. */
    void discardDecodes (ImageEntry& entry);

    void startBands (ImageEntry& entry, int variantIndex, std::shared_ptr<const PngBands> file);
    /** Takes the bands that hold any of the rows; the sheet is kept once none is left. */
    void takeBands (ImageEntry& entry, int variantIndex, juce::Range<int> rows);
    void redecodeDamagedBands (ImageEntry& entry, int variantIndex);
    /** Keeps the sheets whose bands the workers have all decoded, though nothing drew them;
        false once no sheet is left in bands. */
    bool keepDecodedSheets();

    class BandTick;

    std::unordered_map<juce::String, std::unique_ptr<ImageEntry>> images;
    const ImageVariant missingImage;
    Sprite missingSprite { {}, {} };
    bool referenceDecoding = false;
    int numBandedDecodesEnded = 0;
    // Made on the first decode ahead; goes before the entries whose loaders it calls.
    std::unique_ptr<PictureDecodePool> decoder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphicsResource)
};
