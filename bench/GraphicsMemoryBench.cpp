#include "BenchReports.h"

#include "editor/LumenoAudioProcessorEditor.h"
#include "presets/SettingsFile.h"
#include "ui/EmbeddedResources.h"
#include "ui/GraphicsResource.h"
#include "ui/ResizableEditor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

/*  What the picture registry holds once every embedded picture has been drawn, at single
    and at double resolution: the decoded sheets, the frames cut from them as views that
    share the sheets' pixels (what the registry does), and, as the reference measured in the
    same run, what frames copied into pictures of their own would add. The heap is read from
    the allocator before and after; the pixel bytes are those of the decoded pictures. */
namespace
{
using lumeno::bench::heapBytesInUse;

struct Measure
{
    int pictures = 0, frames = 0;
    double pixelBytes = 0.0;       // decoded sheets
    double sharedHeap = 0.0;       // the registry's growth: sheets, frame views, bookkeeping
    double copiedFramesHeap = 0.0; // what copies of every frame would add
    double cutSeconds = 0.0, copySeconds = 0.0;
};

bool isKnobOrFormantSheet (const juce::String& name)
{
    return name.endsWith ("knob") || name.startsWith ("knob-") || name == "formant-display";
}

double pixelBytesOf (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    return (double) pixels.lineStride * (double) pixels.height;
}

/** The frames cut the way a copying registry would: a cleared picture per frame, the cell
    drawn into it unscaled. */
std::vector<juce::Image> copyFrames (const GraphicsResource::Sprite& sprite)
{
    std::vector<juce::Image> copies;

    for (int row = 0; row < sprite.frameRows; ++row)
        for (int column = 0; column < sprite.frameColumns; ++column)
        {
            juce::Image frame (juce::Image::ARGB, sprite.frameWidth, sprite.frameHeight, true);
            juce::Graphics g (frame);
            g.drawImage (sprite.sheet, 0, 0, sprite.frameWidth, sprite.frameHeight, column * sprite.frameWidth,
                         row * sprite.frameHeight, sprite.frameWidth, sprite.frameHeight);
            copies.push_back (std::move (frame));
        }

    return copies;
}

Measure measure (float scale, bool knobsAndFormantOnly)
{
    using Clock = std::chrono::steady_clock;
    const auto seconds = [] (Clock::time_point from) { return std::chrono::duration<double> (Clock::now() - from).count(); };

    GraphicsResource::deleteInstance();
    juce::ImageCache::releaseUnusedImages();

    juce::Image target (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (scale));

    Measure m;
    const auto heapBefore = heapBytesInUse();
    auto& registry = *GraphicsResource::getInstance();
    std::vector<GraphicsResource::Sprite*> sprites;

    const auto cutStart = Clock::now();

    for (const auto& name : registry.getImageNames())
    {
        if (knobsAndFormantOnly && ! isKnobOrFormantSheet (name))
            continue;

        auto& sprite = registry.getSprite (g.getInternalContext(), name);

        if (sprite.sheet.isNull())
            continue;

        sprites.push_back (&sprite);
        ++m.pictures;
        m.frames += sprite.frames.size();
        m.pixelBytes += pixelBytesOf (sprite.sheet);
    }

    m.cutSeconds = seconds (cutStart);
    m.sharedHeap = heapBytesInUse() - heapBefore;

    const auto copyStart = Clock::now();
    const auto heapBeforeCopies = heapBytesInUse();
    std::vector<std::vector<juce::Image>> copies;

    for (auto* sprite : sprites)
        copies.push_back (copyFrames (*sprite));

    m.copySeconds = seconds (copyStart);
    m.copiedFramesHeap = heapBytesInUse() - heapBeforeCopies;

    copies.clear();
    GraphicsResource::deleteInstance();
    juce::ImageCache::releaseUnusedImages();
    return m;
}

//==============================================================================
/*  Opening the editor as a host does, at a fixed size: the processor's createEditor, then
    the first paint of the whole window (a snapshot at the window's own scale, painted at
    once: no message loop in between, so nothing of a decode ahead is hidden behind window
    creation). The registry and JUCE's image cache start empty, as in a new process. */
/** before: JUCE's decoder on first drawing (the reference); after: decoded ahead; again: a
    second editor of the same process, every picture it shows decoded and the fonts loaded,
    so its opening is the building and painting alone. */
enum class Opening { before, after, again };

struct EditorOpening
{
    double constructionMs = 0.0, firstPaintMs = 0.0;
    double pixelBytes = 0.0;   // decoded pixels the registry holds after the first paint
    int decodesAhead = 0;

    double blockingMs() const { return constructionMs + firstPaintMs; }
};

EditorOpening openEditor (int percent, Opening mode)
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [] (Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double, std::milli> (to - from).count(); };

    GraphicsResource::deleteInstance();
    juce::ImageCache::releaseUnusedImages();

    auto processor = std::make_unique<LumenoAudioProcessor>();
    processor->init();
    SettingsFile::getInstance()->setValue (SettingsFile::uiScaleKey, percent);
    GraphicsResource::getInstance()->setReferenceDecoding (mode == Opening::before);

    if (mode == Opening::again)
    {
        std::unique_ptr<juce::AudioProcessorEditor> first (processor->createEditor());
        first->createComponentSnapshot (first->getLocalBounds());
    }

    EditorOpening opening;
    const auto start = Clock::now();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    const auto built = Clock::now();
    const auto firstPaint = editor->createComponentSnapshot (editor->getLocalBounds());
    const auto painted = Clock::now();

    opening.constructionMs = ms (start, built);
    opening.firstPaintMs = ms (built, painted);
    opening.pixelBytes = (double) GraphicsResource::getInstance()->getDecodedPixelBytes();
    opening.decodesAhead = GraphicsResource::getInstance()->getNumDecodesAhead();

    editor.reset();
    processor.reset();
    GraphicsResource::deleteInstance();
    juce::ImageCache::releaseUnusedImages();
    return opening;
}

constexpr const char* openingVariable = "LUMENO_BENCH_EDITOR_OPENING";   // "PERCENT:MODE", for a child

/** One opening in a new process of this executable: a process that has freed large pictures
    before hands their memory out again without the page faults of a first opening, and
    threads of its own do not share that, so a measurement in a used process favours the
    message thread. */
EditorOpening openEditorInNewProcess (int percent, Opening mode)
{
    const juce::StringArray command { "env", juce::String (openingVariable) + "=" + juce::String (percent) + ":" + juce::String ((int) mode),
                                      juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                      "--reports-only", "--report", "GraphicsMemory" };
    juce::ChildProcess child;
    EditorOpening opening;

    if (! child.start (command, juce::ChildProcess::wantStdOut))
        return opening;

    for (const auto& line : juce::StringArray::fromLines (child.readAllProcessOutput()))
        if (line.startsWith ("opening "))
        {
            const auto figures = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("opening ", false, false), false);
            opening.constructionMs = figures[0].getDoubleValue();
            opening.firstPaintMs = figures[1].getDoubleValue();
            opening.pixelBytes = figures[2].getDoubleValue();
            opening.decodesAhead = figures[3].getIntValue();
        }

    return opening;
}

/** The run with the median blocking time of a few, each in a new process. */
EditorOpening medianOpening (int percent, Opening mode, int runs)
{
    std::vector<EditorOpening> openings;

    for (int i = 0; i < runs; ++i)
        openings.push_back (openEditorInNewProcess (percent, mode));

    std::sort (openings.begin(), openings.end(), [] (const auto& a, const auto& b) { return a.blockingMs() < b.blockingMs(); });
    return openings[openings.size() / 2];
}

void reportEditorOpening()
{
    const auto quick = lumeno::bench::isQuickRun();
    const auto runs = quick ? 1 : 5;

    std::printf ("\nThe editor opened at a fixed size: construction and first paint on the message thread, the\n"
                 "median of %d runs each, each the first editor of a new process. before = every picture\n"
                 "decoded by JUCE's decoder when first drawn (the reference, same run); after = the pictures\n"
                 "shown decoded ahead on %d worker threads by the registry's own PNG decoders, the sheets\n"
                 "written in bands a band at a time (the first paint takes only the bands it draws), the\n"
                 "rest decoded when first drawn; again = a second editor of the same process, every\n"
                 "picture it shows decoded and the fonts loaded: building and painting alone.\n"
                 "150/100 = the blocking time at 150 %% over that at 100 %% in the same mode. Load average %.1f.\n\n",
                 runs, PictureDecodePool::defaultNumWorkers(), lumeno::bench::loadAverage());
    std::printf ("%-7s %-7s %9s %11s %11s %9s %8s %8s\n", "size", "mode", "build ms", "1st paint", "blocking", "pixels",
                 "ahead", "150/100");

    for (const auto mode : { Opening::before, Opening::after, Opening::again })
    {
        double blockingAt100 = 0.0;

        for (const auto percent : { 100, 150 })
        {
            if (quick && percent != 100)
                continue;

            const auto o = medianOpening (percent, mode, runs);

            if (percent == 100)
                blockingAt100 = o.blockingMs();

            std::printf ("%5d %%  %-7s %9.1f %11.1f %11.1f %7.1fMB %8d", percent, mode == Opening::before ? "before" : mode == Opening::after ? "after" : "again",
                         o.constructionMs, o.firstPaintMs, o.blockingMs(), o.pixelBytes / 1.0e6, o.decodesAhead);

            if (percent == 150 && blockingAt100 > 0.0)
                std::printf (" %8.2f", o.blockingMs() / blockingAt100);

            std::printf ("\n");
            std::fflush (stdout);
        }
    }
}
} // namespace

LUMENO_BENCH_REPORT (GraphicsMemory)
{
    if (const auto* opening = std::getenv (openingVariable))
    {
        const auto parts = juce::StringArray::fromTokens (opening, ":", "");
        const auto o = openEditor (parts[0].getIntValue(), (Opening) parts[1].getIntValue());
        std::printf ("opening %.3f %.3f %.0f %d\n", o.constructionMs, o.firstPaintMs, o.pixelBytes, o.decodesAhead);
        return;
    }

    std::printf ("Every embedded picture decoded and cut into its frames at one resolution, in a fresh registry.\n"
                 "pixels = the decoded sheets; shared = the registry's heap growth with frames that share the\n"
                 "sheets' pixels (what it does); copies = what copying every frame into a picture of its own\n"
                 "would add (the reference, same run); MB = 10^6 bytes. Times: decoding and cutting, then copying.\n"
                 "--quick measures the knob and formant sheets at single resolution only.\n\n");
    std::printf ("%-26s %5s %8s %6s %10s %10s %10s %10s %9s %9s\n", "pictures", "scale", "sheets", "frames", "pixels",
                 "shared", "copies", "if copied", "decode ms", "copy ms");

    for (const auto knobsOnly : { true, false })
        for (const auto scale : { 1.0f, 2.0f })
        {
            if (lumeno::bench::isQuickRun() && (! knobsOnly || scale > 1.0f))
                continue;

            const auto m = measure (scale, knobsOnly);
            std::printf ("%-26s %4.0fx %8d %6d %8.1fMB %8.1fMB %8.1fMB %8.1fMB %9.1f %9.1f\n",
                         knobsOnly ? "knobs and formant display" : "all", (double) scale, m.pictures, m.frames,
                         m.pixelBytes / 1.0e6, m.sharedHeap / 1.0e6, m.copiedFramesHeap / 1.0e6,
                         (m.sharedHeap + m.copiedFramesHeap) / 1.0e6, m.cutSeconds * 1000.0, m.copySeconds * 1000.0);
            std::fflush (stdout);
        }

    reportEditorOpening();
}

