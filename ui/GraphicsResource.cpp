/*
 * Maps picture names to embedded PNG files and hands out their pixels, decoded on first use or
 * ahead on worker threads. Registration makes one entry a name; decodeAhead then gives a variant
 * either one job for the whole picture or one job a band, all writing into a single image. Drawing
 * goes through load, or through takeBands for one frame, and uses what the workers made before it
 * decodes anything itself. A timer tick collects banded sheets that are finished but not drawn.
 * Entries and counters have no lock, so workers may touch only loaders, band files, pixels and the
 * atomics in Progress.
 */
#include "ui/GraphicsResource.h"

#include "presets/ProcessWideServices.h"
#include "ui/EmbeddedResources.h"
#include "ui/PngBands.h"
#include "ui/PngDecoder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

// The image stays the same object from startBands until the last band is taken, because frames are
// cut from it as views. A damaged sheet is therefore repaired in place and not swapped for another
// image.
struct GraphicsResource::BandedDecode
{
    /** Written by whichever thread runs a band. */
    struct Progress
    {
        // Set by the first band that runs and not cleared again; getNumDecodesAhead counts the
        // sheet from then on.
        std::atomic<bool> begun { false };
        // Counts bands whose decoding has not returned yet. Damaged bands count down too, so 0
        // means that the workers are through, not that the pixels are good.
        std::atomic<int> bandsLeft { 0 };
    };

    std::shared_ptr<const PngBands> file;
    juce::Image image;
    // Held by pointer so that the jobs can share it without holding the BandedDecode. A job that
    // captured the decode would form a cycle of shared pointers, and neither would be freed.
    std::shared_ptr<Progress> progress = std::make_shared<Progress>();
    std::vector<std::shared_ptr<PictureDecodePool::Job>> jobs;   // one a band, null once taken
    // The number of non-null jobs. Unlike bandsLeft it falls when a band is taken, not when it is
    // decoded.
    int jobsLeft = 0;
};

/*  The tick on the message thread that keeps the sheets the workers have finished, for one
    registry at a time. JUCE's timer thread takes a timer from its list under its own lock
    and calls it after letting go of that lock, so a tick may still begin after stopTimer has
    returned on another thread: the tick is one object for the process, never deleted, and
    each tick runs under a lock of its own that a registry takes to let go of it. A tick that
    runs then ends first, and a later one finds no registry. */
class GraphicsResource::BandTick : private juce::Timer
{
public:
    static BandTick& get()
    {
        static auto* tick = new BandTick();
        return *tick;
    }

    /** Message thread. */
    void start (GraphicsResource& owner)
    {
        const std::scoped_lock sl (lock);
        registry = &owner;

        // A running timer is left alone, since startTimer would begin its interval anew and
        // several sheets started in a row would push the next tick back.
        if (! isTimerRunning())
            startTimer (50);
    }

    /** Any thread. Once it returns, no tick runs for the registry and none will; it waits
        for a tick that runs, never for the message thread otherwise. */
    void stop (const GraphicsResource& owner)
    {
        const std::scoped_lock sl (lock);

        // Another registry may have taken over the tick since, and its timer has to go on.
        if (registry == &owner)
        {
            registry = nullptr;
            stopTimer();
        }
    }

private:
    void timerCallback() override
    {
        // Held for the whole of keepDecodedSheets. The mutex is not recursive, so nothing called
        // from there may come back to start or stop.
        const std::scoped_lock sl (lock);

        if (registry == nullptr || ! registry->keepDecodedSheets())
        {
            registry = nullptr;
            stopTimer();
        }
    }

    std::mutex lock;
    GraphicsResource* registry = nullptr;
};

//==============================================================================
void GraphicsResource::BinaryResourceLoader::setFile (int index, const char* data, int numBytes)
{
    // Pointer and size agree: null data with 10 bytes, or data with -1 bytes, both end as null and
    // 0. The bytes are not copied and their address serves as the cache key, so they have to stay
    // in place as long as the loader is used.
    files[(size_t) index] = numBytes > 0 ? data : nullptr;
    sizes[(size_t) index] = data != nullptr ? juce::jmax (0, numBytes) : 0;
}

size_t GraphicsResource::BinaryResourceLoader::readResource (int index, juce::MemoryBlock& block) const
{
    // A request for 24 bytes from a file of 10 copies 10 and leaves the rest of the block as it
    // was; callers must go by the returned count.
    const auto numBytes = juce::jmin (block.getSize(), (size_t) sizes[(size_t) index]);

    // A missing file has size 0, so memcpy is not reached with its null pointer.
    if (numBytes > 0)
        std::memcpy (block.getData(), files[(size_t) index], numBytes);

    return numBytes;
}

juce::Image GraphicsResource::BinaryResourceLoader::loadImage (int index) const
{
    // Fewer bytes than a signature cannot be a picture; JUCE would still look them up.
    if (files[(size_t) index] == nullptr || sizes[(size_t) index] <= 4)
        return {};

    return juce::ImageCache::getFromMemory (files[(size_t) index], sizes[(size_t) index]);
}

juce::Image GraphicsResource::BinaryResourceLoader::decodeImage (int index) const
{
    // Not through the image cache: its timer may only be started on one thread at a time.
    if (files[(size_t) index] == nullptr || sizes[(size_t) index] <= 4)
        return {};

    // A file in bands whose decoding fails falls through to the decoders below. A file that
    // PngDecoder takes is settled there: a null result from it is final, and JUCE's decoder is not
    // tried.
    if (const auto bands = openBands (index))
        if (auto picture = bands->decode(); picture.isValid())
            return picture;

    if (PngDecoder::takes (files[(size_t) index], (size_t) sizes[(size_t) index]))
        return PngDecoder::decode (files[(size_t) index], (size_t) sizes[(size_t) index]);

    return juce::ImageFileFormat::loadFrom (files[(size_t) index], (size_t) sizes[(size_t) index]);
}

juce::Image GraphicsResource::BinaryResourceLoader::findKeptImage (int index) const
{
    // The address of the file's bytes is the key, so two loaders on the same embedded bytes share
    // one kept picture.
    return files[(size_t) index] != nullptr
               ? juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) files[(size_t) index])
               : juce::Image();
}

std::shared_ptr<const PngBands> GraphicsResource::BinaryResourceLoader::openBands (int index) const
{
    return PngBands::open (files[(size_t) index], (size_t) sizes[(size_t) index]);
}

juce::Image GraphicsResource::BinaryResourceLoader::keepImage (int index, const juce::Image& decoded) const
{
    if (auto kept = findKeptImage (index); kept.isValid())
        return kept;

    // Under the key getFromMemory uses, so a later load finds it.
    if (files[(size_t) index] != nullptr)
        juce::ImageCache::addImageToCache (decoded, (juce::int64) (juce::pointer_sized_int) files[(size_t) index]);

    return decoded;
}

//==============================================================================
GraphicsResource::Sprite::Sprite (const juce::Image& sheetImage, FrameGrid grid)
    : sheet (sheetImage),
      frameColumns (grid.columns),
      frameRows (grid.rows),
      frameWidth (sheetImage.isValid() ? sheetImage.getWidth() / grid.columns : 0),
      frameHeight (sheetImage.isValid() ? sheetImage.getHeight() / grid.rows : 0)
{
    // The divisions round down: a sheet 100 pixels wide in 3 columns gives frames of 33 and leaves
    // the last pixel column unused. A sheet with fewer pixels than cells on a side gives 0, and no
    // frames are cut.
    if (frameWidth <= 0 || frameHeight <= 0)
        return;

    frames.ensureStorageAllocated (frameColumns * frameRows);

    // Row by row, which makes the index column + row * frameColumns: with 4 columns, frame (1, 2)
    // is number 9. The clipped images are views, so a band decoded after this loop still shows in
    // them.
    for (int row = 0; row < frameRows; ++row)
        for (int column = 0; column < frameColumns; ++column)
            frames.add (sheet.getClippedImage ({ column * frameWidth, row * frameHeight, frameWidth, frameHeight }));
}

const juce::Image& GraphicsResource::Sprite::getFrame (int column, int row)
{
    const auto index = column + row * frameColumns;

    // Column and row are checked on their own because the index alone would let a wrong column
    // through: with 4 columns, cell (5, 0) gives index 5, which is frame (1, 1). The last check
    // covers a sheet of which no frames were cut.
    if (juce::isPositiveAndBelow (column, frameColumns) && juce::isPositiveAndBelow (row, frameRows)
        && juce::isPositiveAndBelow (index, frames.size()))
        return frames.getReference (index);

    // Made on the first wrong cell and kept as a member, since the caller gets a reference to it.
    // Without a frame size it stays null and nothing is drawn.
    if (placeholder.isNull() && frameWidth > 0 && frameHeight > 0)
    {
        placeholder = juce::Image (juce::Image::ARGB, frameWidth, frameHeight, false);
        placeholder.clear (placeholder.getBounds(), juce::Colour (0xffff00ff));
    }

    return placeholder;
}

//==============================================================================
JUCE_IMPLEMENT_SINGLETON (GraphicsResource)

GraphicsResource::GraphicsResource()
{
    // The product's names are taken as they stand and the framework's get a prefix. Without it a
    // framework picture would replace a product picture of the same name, as the later
    // registration wins.
    registerResources (EmbeddedResources::productTable(), EmbeddedResources::productLayouts(), {});
    registerResources (EmbeddedResources::frameworkTable(), EmbeddedResources::frameworkLayouts(),
                       EmbeddedResources::frameworkPrefix);

    ProcessWideServices::registerService ([] { GraphicsResource::deleteInstance(); });
}

GraphicsResource::~GraphicsResource()
{
    // The tick first, before anything it reads goes; then the decodes, before the loaders and
    // pictures they use: those queued are dropped, bands among them, those running waited for.
    BandTick::get().stop (*this);
    decoder.reset();
    // Clears the singleton's pointer, so that nothing gets hold of this object after its deletion.
    clearSingletonInstance();
}

void GraphicsResource::registerResources (const ResourceTable& table, const SpriteLayout* layoutTable,
                                          const juce::String& prefix)
{
    // Image name -> resource name of its single and double resolution file.
    std::map<juce::String, std::array<const char*, 2>> files;

    for (int k = 0; k < table.count; ++k)
    {
        if (table.fileNames[k] == nullptr || table.resourceNames[k] == nullptr)
            continue;

        const auto fileName = juce::String::fromUTF8 (table.fileNames[k]);

        if (! fileName.endsWithIgnoreCase (".png"))
            continue;

        auto baseName = fileName.dropLastCharacters (4);
        int variant = 0;

        if (baseName.endsWith ("@2x"))
        {
            baseName = baseName.dropLastCharacters (3);
            variant = 1;
        }
        else if (baseName.endsWith ("@2x-1"))
        {
            // "tab@2x-1" loses its last five characters, which leaves "tab", and gets "-1" back,
            // so it meets "tab-1.png" under the name "tab-1".
            baseName = baseName.dropLastCharacters (5) + "-1";
            variant = 1;
        }

        // Adds an empty pair only for a name not met before, so twins find each other in whichever
        // order the table lists them. Of two files with the same name and resolution the later one
        // stays.
        auto& slots = files.try_emplace (prefix + baseName, std::array<const char*, 2> { nullptr, nullptr }).first->second;
        slots[(size_t) variant] = table.resourceNames[k];
    }

    for (const auto& [name, resourceNames] : files)
    {
        auto loader = std::make_unique<BinaryResourceLoader>();

        for (int variant = 0; variant < 2; ++variant)
        {
            // A name with only one of its two files is registered all the same. The resolutions do
            // not stand in for each other: the one without a file gives a null picture.
            if (resourceNames[(size_t) variant] == nullptr || table.getNamedResource == nullptr)
                continue;

            int numBytes = 0;
            const auto* data = table.getNamedResource (resourceNames[(size_t) variant], numBytes);
            loader->setFile (variant, data, numBytes);
        }

        registerImage (name, std::move (loader));
    }

    if (layoutTable == nullptr)
        return;

    // The table has no count; a row with a null name ends it.
    for (const auto* row = layoutTable; row->name != nullptr; ++row)
    {
        auto name = juce::String::fromUTF8 (row->name);

        if (! name.startsWith (prefix))
            name = prefix + name;

        // Runs after the entries are made, as registerImage sets the grid anew. The grid has to be
        // in place before a sprite is cut, because spriteOf keeps the one it has.
        if (auto* entry = find (name))
        {
            entry->frameColumns = row->frameColumns;
            entry->frameRows = row->frameRows;
        }
    }
}

void GraphicsResource::registerImage (const juce::String& name, std::unique_ptr<ResourceLoader> loader, int frameColumns,
                                      int frameRows)
{
    auto& slot = images[name];

    // Jobs call the old entry's loader through a reference, so they must have ended before the
    // assignment below frees it.
    if (slot != nullptr)
        discardDecodes (*slot);

    // References that getImage or getSprite gave out for the old entry end here.
    slot = std::make_unique<ImageEntry> (std::move (loader));
    slot->frameColumns = frameColumns;
    slot->frameRows = frameRows;
}

void GraphicsResource::discardDecodes (ImageEntry& entry)
{
    for (auto& variant : entry.variants)
    {
        // The move empties the field, so the variant no longer counts as being decoded. A job
        // exists only once decodeAhead has made the decoder, which is why the pointer needs no
        // check.
        if (const auto job = std::move (variant.decode))
            decoder->discard (*job);

        if (const auto bands = std::move (variant.bands))
            for (const auto& job : bands->jobs)
                if (job != nullptr)
                    decoder->discard (*job);
    }
}

//==============================================================================
void GraphicsResource::decodeAhead (const juce::StringArray& names, float physicalPixelScale)
{
    if (referenceDecoding)
        return;

    const auto variantIndex = chooseVariant (physicalPixelScale);

    // A picture still to be decoded, held back until the list is sorted. The pixel count serves
    // the order only; bands is null for a file decoded as a whole.
    struct Wanted
    {
        ImageEntry* entry;
        juce::int64 pixels;
        std::shared_ptr<const PngBands> bands;
    };

    std::vector<Wanted> wanted;

    for (const auto& name : names)
    {
        auto* entry = find (name);

        if (entry == nullptr)
            continue;

        auto& variant = entry->variants[(size_t) variantIndex];

        // Jobs are added only after the sort, so an entry already in the list does not show it in
        // its variant. Without this search a name given twice would be decoded twice.
        const auto isWanted = [entry] (const auto& w) { return w.entry == entry; };

        if (variant.image.isValid() || variant.decode != nullptr || std::any_of (wanted.begin(), wanted.end(), isWanted))
            continue;

        if (const auto kept = entry->loader->findKeptImage (variantIndex); kept.isValid())
        {
            setImage (variant, kept);
            continue;
        }

        // 24 bytes reach just to the end of the height: signature 8, chunk length 4, chunk type 4,
        // width 4, height 4. A file without a readable header counts as 0 pixels and goes last in
        // its group.
        juce::MemoryBlock header (24, true);
        const auto size = readPngSize (header.getData(), entry->loader->readResource (variantIndex, header));
        wanted.push_back ({ entry, (juce::int64) size.x * size.y, entry->loader->openBands (variantIndex) });
    }

    // Whole pictures first, as a first paint needs each of them whole, and largest first: the
    // workers then end close together, and a first paint that meets a large one finds it begun
    // rather than queued behind small ones. Sheets of frames in bands last: a first paint
    // takes the few bands it draws itself.
    const auto drawnInParts = [] (const Wanted& w) { return w.bands != nullptr && gridOf (*w.entry).rows > 1; };
    // false sorts before true, and the negated count puts large before small: whole pictures of
    // 400 and 900 pixels and a banded sheet of 5000 come out as 900, 400, 5000. A file in bands
    // with a single row of frames belongs to the first group. Equal ones keep the caller's order.
    std::stable_sort (wanted.begin(), wanted.end(), [&] (const auto& a, const auto& b)
                      { return std::tuple (drawnInParts (a), -a.pixels) < std::tuple (drawnInParts (b), -b.pixels); });

    if (! wanted.empty() && decoder == nullptr)
        decoder = std::make_unique<PictureDecodePool> (PictureDecodePool::defaultNumWorkers());

    for (auto& [entry, pixels, bands] : wanted)
    {
        if (bands != nullptr)
        {
            startBands (*entry, variantIndex, std::move (bands));
            continue;
        }

        // The job holds a reference to the loader, not a copy. That is valid because the loader
        // lives as long as its entry, and discardDecodes or the destructor ends the job before the
        // entry goes.
        const auto& loader = *entry->loader;
        entry->variants[(size_t) variantIndex].decode = decoder->add ([&loader, variantIndex] { return loader.decodeImage (variantIndex); });
    }
}

void GraphicsResource::startBands (ImageEntry& entry, int variantIndex, std::shared_ptr<const PngBands> file)
{
    auto decode = std::make_shared<BandedDecode>();
    decode->file = std::move (file);
    decode->image = decode->file->createImage();
    // Set before the first job is added, since a worker may finish a band while the loop below
    // still runs.
    decode->progress->bandsLeft = decode->file->getNumBands();

    const auto destination = PngBands::destinationOf (decode->image);

    // The jobs hold what a band needs, never the decode that holds them.
    for (int band = 0; band < decode->file->getNumBands(); ++band)
        decode->jobs.push_back (decoder->add (
            [file = decode->file, image = decode->image, progress = decode->progress, destination, band]
            {
                progress->begun = true;
                const auto decoded = file->decodeBand (band, destination);
                // Counted down for a damaged band as well; otherwise the tick would wait for this
                // sheet without end.
                --progress->bandsLeft;
                // The picture itself is the shared one in either case; a null result only tells
                // takeBands that the band was damaged.
                return decoded ? image : juce::Image();
            },
            false));

    decode->jobsLeft = (int) decode->jobs.size();

    auto& variant = entry.variants[(size_t) variantIndex];
    // From here on the variant has a valid image whose pixels are not all there. Code that needs
    // the whole picture has to look at bands too, not only at the image.
    setImage (variant, decode->image);
    variant.bands = std::move (decode);
    BandTick::get().start (*this);
}

// Needs variant.bands to be set and may reset it, so a caller has to look at it again afterwards.
// With bands of 64 rows, a request for rows 100 to 150 takes the second and third band (64 to 128,
// 128 to 192) and leaves the others to the workers.
void GraphicsResource::takeBands (ImageEntry& entry, int variantIndex, juce::Range<int> rows)
{
    auto& variant = entry.variants[(size_t) variantIndex];
    auto& decode = *variant.bands;
    auto damaged = false;

    // The bands no worker has begun first, here, then those a worker runs: this thread helps
    // instead of waiting while bands it could decode are queued.
    for (const auto runningToo : { false, true })
    {
        for (size_t band = 0; band < decode.jobs.size(); ++band)
        {
            auto& job = decode.jobs[band];

            if (job == nullptr || ! decode.file->getBandRows ((int) band).intersects (rows)
                || (! runningToo && decoder->hasBegun (*job)))
                continue;

            // The call stands before the "or" so that it runs for each band; the other way round,
            // the first damaged band would keep the later ones from being taken.
            damaged = decoder->take (*job).isNull() || damaged;
            job.reset();
            --decode.jobsLeft;
        }
    }

    // Comes before the check of jobsLeft, which it sets to 0, so a repaired sheet is kept and
    // closed in this same call.
    if (damaged)
        redecodeDamagedBands (entry, variantIndex);

    if (decode.jobsLeft > 0)
        return;

    // Not replaced by a picture kept meanwhile: frames are cut from this one.
    entry.loader->keepImage (variantIndex, decode.image);
    // Replaces the sheet's begun flag, which getNumDecodesAhead no longer sees once bands is
    // reset, so its total stays the same.
    ++numBandedDecodesEnded;
    // Frees what the reference decode refers to; it must not be used after this.
    variant.bands.reset();
}

void GraphicsResource::redecodeDamagedBands (ImageEntry& entry, int variantIndex)
{
    auto& decode = *entry.variants[(size_t) variantIndex].bands;

    // Bands that run are waited for, so no worker still writes into the pixels when they are
    // cleared below.
    for (auto& job : decode.jobs)
        if (const auto running = std::move (job))
            decoder->discard (*running);

    decode.jobsLeft = 0;

    // The whole file again by the loader's other decoders, drawn into the same pixels so that
    // frames cut from them stay right; nothing at all when it is no picture.
    const auto whole = entry.loader->decodeImage (variantIndex);
    // Cleared to transparent first because drawImageAt blends: rows left from the failed decode
    // would otherwise show through translucent parts.
    decode.image.clear (decode.image.getBounds());

    if (whole.isValid())
    {
        juce::Graphics g (decode.image);
        g.drawImageAt (whole, 0, 0);
    }
}

bool GraphicsResource::keepDecodedSheets()
{
    auto pending = false;

    for (auto& [name, entry] : images)
    {
        for (int variantIndex = 0; variantIndex < 2; ++variantIndex)
        {
            auto& variant = entry->variants[(size_t) variantIndex];

            // Sheets with bands still to come are passed over, so the tick neither decodes a band
            // itself nor waits for a long one.
            if (variant.bands != nullptr && variant.bands->progress->bandsLeft == 0)
                takeBands (*entry, variantIndex, variant.image.getBounds().getVerticalRange());

            // Read after takeBands, which resets bands when the sheet is complete; only unfinished
            // sheets keep the timer running.
            pending = pending || variant.bands != nullptr;
        }
    }

    return pending;
}

int GraphicsResource::getNumDecodesAhead() const
{
    auto count = numBandedDecodesEnded + (decoder != nullptr ? decoder->getNumDecodesRun() : 0);

    // Sheets still in bands are added from their begun flags; those completed are already in
    // numBandedDecodesEnded.
    for (const auto& [name, entry] : images)
        for (const auto& variant : entry->variants)
            if (variant.bands != nullptr && variant.bands->progress->begun)
                ++count;

    return count;
}

bool GraphicsResource::isDecodedWhole (const juce::String& name, float physicalPixelScale) const
{
    const auto* entry = find (name);

    if (entry == nullptr)
        return false;

    const auto& variant = entry->variants[(size_t) chooseVariant (physicalPixelScale)];
    // A sheet in bands has a valid image from its start, so the image alone would not tell.
    return variant.image.isValid() && variant.bands == nullptr;
}

juce::int64 GraphicsResource::getDecodedPixelBytes() const
{
    juce::int64 bytes = 0;

    for (const auto& [name, entry] : images)
    {
        for (const auto& variant : entry->variants)
        {
            // A picture decoded ahead but not yet drawn is still with its job, while variant.image
            // is null.
            const auto image = variant.decode != nullptr ? decoder->getPictureIfDone (*variant.decode) : variant.image;

            if (image.isValid())
            {
                const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
                // The line stride includes any padding at the end of a row: a stride of 400 bytes
                // and 50 rows count as 20000. A sheet in bands counts in full from the start, as
                // its image is allocated at once.
                bytes += (juce::int64) pixels.lineStride * pixels.height;
            }
        }
    }

    return bytes;
}

//==============================================================================
GraphicsResource::ImageEntry* GraphicsResource::find (const juce::String& name) const
{
    // Entries sit behind pointers, so one found here stays where it is while the map grows, until
    // its name is registered again.
    const auto found = images.find (name);
    return found != images.end() ? found->second.get() : nullptr;
}

bool GraphicsResource::contains (const juce::String& name) const
{
    return find (name) != nullptr;
}

juce::StringArray GraphicsResource::getImageNames() const
{
    juce::StringArray names;

    for (const auto& image : images)
        names.add (image.first);

    // The map has no order of its own; sorting, with case taken into account, makes the list the
    // same each time.
    names.sort (false);
    return names;
}

int GraphicsResource::chooseVariant (juce::LowLevelGraphicsContext& context)
{
    return chooseVariant (context.getPhysicalPixelScaleFactor());
}

int GraphicsResource::chooseVariant (float physicalPixelScale) noexcept
{
    // A scale of 1.0 gives 0 and 1.25 already gives 1: the larger file is scaled down rather than
    // the smaller one up.
    return physicalPixelScale > 1.0f ? 1 : 0;
}

GraphicsResource::FrameGrid GraphicsResource::gridOf (const ImageEntry& entry)
{
    // A plain picture, or a row that names no grid, is one frame: never a division by zero.
    return { juce::jmax (1, entry.frameColumns), juce::jmax (1, entry.frameRows) };
}

GraphicsResource::ImageVariant& GraphicsResource::load (ImageEntry& entry, int variantIndex)
{
    auto& variant = entry.variants[(size_t) variantIndex];

    // Completes a sheet in bands. Its image is valid already, so the block below is then passed
    // over.
    if (variant.bands != nullptr)
        takeBands (entry, variantIndex, variant.image.getBounds().getVerticalRange());

    // The sources are tried from cheapest to dearest, except that reference decoding goes to
    // loadImage as soon as no decode ahead is under way. A null result is not remembered, so a
    // file that gives no picture is tried again on the next call.
    if (variant.image.isNull())
    {
        if (const auto job = std::move (variant.decode))
            setImage (variant, entry.loader->keepImage (variantIndex, decoder->take (*job)));
        else if (referenceDecoding)
            setImage (variant, entry.loader->loadImage (variantIndex));
        else if (const auto kept = entry.loader->findKeptImage (variantIndex); kept.isValid())
            setImage (variant, kept);
        else
            setImage (variant, entry.loader->keepImage (variantIndex, entry.loader->decodeImage (variantIndex)));
    }

    return variant;
}

void GraphicsResource::setImage (ImageVariant& variant, const juce::Image& image)
{
    variant.image = image;

    // Bounds that getImageSize has read from the header stay as they are, so a size used for
    // layout does not change when the picture is decoded.
    if (variant.bounds.isEmpty())
        variant.bounds = variant.image.getBounds();
}

//==============================================================================
const GraphicsResource::ImageVariant& GraphicsResource::getImage (juce::Graphics& g, const juce::String& name)
{
    if (auto* entry = find (name))
        return load (*entry, chooseVariant (g.getInternalContext()));

    return missingImage;
}

GraphicsResource::Sprite& GraphicsResource::getSprite (juce::LowLevelGraphicsContext& context, const juce::String& name)
{
    auto* entry = find (name);

    if (entry == nullptr)
        return missingSprite;

    return spriteOf (*entry, load (*entry, chooseVariant (context)));
}

GraphicsResource::Sprite& GraphicsResource::spriteOf (const ImageEntry& entry, ImageVariant& variant)
{
    // The image has to be set before the first call, since the sprite cut from it is kept. It need
    // not be decoded in full: a banded sheet has its final size from the start.
    if (variant.sprite == nullptr)
        variant.sprite = std::make_unique<Sprite> (variant.image, gridOf (entry));

    return *variant.sprite;
}

void GraphicsResource::drawFrame (juce::Graphics& g, const juce::String& name, int column, int row,
                                  juce::Rectangle<float> area)
{
    auto* entry = find (name);

    if (entry == nullptr)
        return;

    const auto variantIndex = chooseVariant (g.getInternalContext());
    auto& variant = entry->variants[(size_t) variantIndex];

    // Only the bands under this frame; a cell outside the grid draws the placeholder.
    if (variant.bands == nullptr)
        load (*entry, variantIndex);

    auto& sprite = spriteOf (*entry, variant);

    // The frame's pixels must be in before it is drawn. With frames 40 pixels high, row 3 asks for
    // pixel rows 120 to 160, the end not included. A wrong cell takes no band, as the placeholder
    // needs none.
    if (variant.bands != nullptr && juce::isPositiveAndBelow (column, sprite.frameColumns)
        && juce::isPositiveAndBelow (row, sprite.frameRows))
        takeBands (*entry, variantIndex, { row * sprite.frameHeight, (row + 1) * sprite.frameHeight });

    drawStretched (g, sprite.getFrame (column, row), area);
}

void GraphicsResource::drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    if (image.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
}

juce::Point<int> GraphicsResource::getImageSize (const juce::String& name)
{
    auto* entry = find (name);

    if (entry == nullptr)
        return {};

    // Always the single resolution, whatever is drawn, so layout does not depend on the display's
    // scale. The bounds double as a cache that is filled here or by setImage.
    auto& bounds = entry->variants[0].bounds;

    if (bounds.isEmpty())
    {
        juce::MemoryBlock header (24, true);
        const auto numBytes = entry->loader->readResource (0, header);
        const auto size = readPngSize (header.getData(), numBytes);
        bounds = { size.x, size.y };
    }

    return { bounds.getWidth(), bounds.getHeight() };
}

juce::Point<int> GraphicsResource::getSpriteFrameSize (const juce::String& name)
{
    const auto size = getImageSize (name);
    const auto grid = getSpriteLayout (name);
    // Rounds down just as Sprite does, so layout and cutting agree: 100 pixels in 3 columns give
    // 33. The grid is at least 1 x 1, and an unknown name gives (0, 0).
    return { size.x / grid.columns, size.y / grid.rows };
}

GraphicsResource::FrameGrid GraphicsResource::getSpriteLayout (const juce::String& name) const
{
    if (auto* entry = find (name))
        return gridOf (*entry);

    return {};
}

juce::Point<int> GraphicsResource::readPngSize (const void* bytes, size_t numBytes)
{
    static constexpr unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    const auto* data = static_cast<const unsigned char*> (bytes);

    // Signature, then the IHDR chunk: its length (13), its type, then width and height.
    if (numBytes < 24 || std::memcmp (data, signature, sizeof (signature)) != 0
        || juce::ByteOrder::bigEndianInt (data + 8) != 13 || std::memcmp (data + 12, "IHDR", 4) != 0)
        return {};

    // PNG stores numbers with the highest byte first: the bytes 00 00 01 2C are 300.
    const auto width = juce::ByteOrder::bigEndianInt (data + 16);
    const auto height = juce::ByteOrder::bigEndianInt (data + 20);

    // The format allows 1 to 2^31 - 1 pixels per side.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
        return {};

    // The range check above is what lets the casts to int keep the value.
    return { (int) width, (int) height };
}
