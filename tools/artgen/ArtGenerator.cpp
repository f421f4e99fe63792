#include "ArtGenerator.h"

#include "PngWriter.h"
#include "SheetRenderer.h"

#include <atomic>
#include <set>

namespace artgen
{

juce::File tableFolder (const juce::File& artFolder, Table table)
{
    return artFolder.getChildFile (table == Table::product ? "product" : "framework");
}

namespace
{
    // Drawing stays on this thread (JUCE's FreeType glyph loading is not thread-safe); the
    // compression, which takes most of the time, runs on the pool. At most a few drawn sheets
    // wait for compression, so memory stays bounded by the largest sheets.
    class EncodeQueue
    {
    public:
        explicit EncodeQueue (int threads) : pool (juce::jmax (1, threads)), maxWaiting (juce::jmax (1, threads)) {}

        void add (juce::Image sheet, juce::File file, int rowsPerBand)
        {
            while (pool.getNumJobs() >= maxWaiting)
                juce::Thread::sleep (2);

            pool.addJob ([this, sheet = std::move (sheet), file = std::move (file), rowsPerBand]() mutable
            {
                const auto png = encodePng (sheet, rowsPerBand);
                sheet = {};

                if (png.isEmpty() || ! writeIfChanged (file, png.getData(), png.getSize()))
                    failed = true;
            });
        }

        bool finish()
        {
            while (pool.getNumJobs() > 0)
                juce::Thread::sleep (2);

            return ! failed;
        }

    private:
        juce::ThreadPool pool;
        int maxWaiting;
        std::atomic<bool> failed { false };
    };

    /** A tall sheet of value frames is written a row of frames to a band, so that the editor
        draws a frame once its band is decoded instead of waiting for the whole sheet; any
        other large picture in bands of a fixed height, so that threads share its decode. */
    int rowsPerBand (const ArtImage& image, int scale)
    {
        constexpr int fewestBandedRows = 16, fewestBandedPixels = 1 << 20, plainBandRows = 128;

        if (image.rows >= fewestBandedRows)
            return image.frameHeight * scale;

        return image.sheetWidth (scale) * image.sheetHeight (scale) >= fewestBandedPixels ? plainBandRows : 0;
    }

    void removeStalePngs (const juce::File& folder, const std::set<juce::String>& keep)
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.png"))
            if (keep.count (file.getFileName()) == 0)
                file.deleteFile();
    }

    ResourceNamespace namespaceFor (const Catalogue& catalogue, Table table, const juce::File& artFolder,
                                    const std::vector<juce::File>& extraFiles)
    {
        ResourceNamespace space;
        space.name = table == Table::product ? productNamespace : frameworkNamespace;
        const juce::String prefix = table == Table::product ? "" : frameworkPrefix;

        for (const auto& image : catalogue.getImages())
        {
            if (image.table != table)
                continue;

            for (const auto scale : { 1, 2 })
                space.files.push_back ({ tableFolder (artFolder, table).getChildFile (image.fileName (scale)),
                                         image.fileName (scale) });

            if (image.hasLayoutRow)
                space.layoutRows.push_back ({ prefix + image.name, image.columns, image.rows });
        }

        for (const auto& file : extraFiles)
            space.files.push_back ({ file, file.getFileName() });

        return space;
    }
}

bool generateArt (const Catalogue& catalogue, const GeneratorSettings& settings, juce::String& error)
{
    std::set<juce::String> productPngs, frameworkPngs;

    {
        EncodeQueue queue (settings.threads);

        for (const auto& image : catalogue.getImages())
        {
            const auto folder = tableFolder (settings.artFolder, image.table);

            for (const auto scale : { 1, 2 })
            {
                (image.table == Table::product ? productPngs : frameworkPngs).insert (image.fileName (scale));
                queue.add (renderSheet (image, scale), folder.getChildFile (image.fileName (scale)), rowsPerBand (image, scale));
            }
        }

        if (! queue.finish())
        {
            error = "cannot write the pictures into " + settings.artFolder.getFullPathName();
            return false;
        }
    }

    removeStalePngs (tableFolder (settings.artFolder, Table::product), productPngs);
    removeStalePngs (tableFolder (settings.artFolder, Table::framework), frameworkPngs);

    if (! settings.codeFolder.createDirectory())
    {
        error = "cannot create " + settings.codeFolder.getFullPathName();
        return false;
    }

    for (const auto table : { Table::product, Table::framework })
    {
        const auto& extra = table == Table::product ? settings.productFiles : settings.frameworkFiles;

        if (! writeResourceCode (namespaceFor (catalogue, table, settings.artFolder, extra), settings.codeFolder, error))
            return false;
    }

    if (settings.stampFile != juce::File() && ! settings.stampFile.replaceWithText ("done\n"))
    {
        error = "cannot write " + settings.stampFile.getFullPathName();
        return false;
    }

    return true;
}

} // namespace artgen
