#include "BenchReports.h"

#include "presets/PlatformFolders.h"
#include "presets/PresetDirectoryWatcher.h"
#include "presets/PresetManager.h"
#include "processor/LumenoAudioProcessor.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

/*  What a user preset library costs the start: a first plug-in instance made and
    initialised (what the Standalone does before its first paint: the preset manager
    scans both folders, lists every preset and reads its metadata) with presets spread
    over 50 group folders, against the same start with empty folders in the same run. The
    rescan is one watcher pass that finds nothing changed, as its thread makes every two
    seconds. Median of the runs; each run starts from fresh folders. */
namespace
{
constexpr int groupFolders = 50;

double millisecondsNow() { return juce::Time::getMillisecondCounterHiRes(); }

/** The calling thread's processor time: what the start costs, whatever else the machine runs. */
double cpuMillisecondsNow()
{
    timespec now {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}

/** A preset as the product saves one: METADATA first, then one PARAM per preset parameter. */
juce::String presetText (int index)
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Orvo pluginName=\"Lumeno\" pluginVersion=\"1.0.0\">\r\n"
                       "  <METADATA author=\"Bench\"><tag name=\"lead\"/><tag name=\"take ");
    text << index % 7 << "\"/></METADATA>\r\n";

    for (int p = 0; p < 24; ++p)
        text << "  <PARAM id=\"param" << p << "\" value=\"" << (double) ((index + p) % 100) / 100.0 << "\"/>\r\n";

    return text + "</Orvo>\r\n";
}

struct Start
{
    double startMs = 0.0, startCpuMs = 0.0, rescanMs = 0.0;
    int listed = 0;
};

Start measureOnce (int presets)
{
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("lumeno-bench-presets-" + juce::String::toHexString (juce::Random().nextInt64()), {}, false);
    Start start;

    {
        const PlatformFolders::ScopedOverride folderOverride (root);
        const auto user = PresetManager::getUserPresetsFolder();

        for (int i = 0; i < presets; ++i)
        {
            const auto folder = user.getChildFile ("Group " + juce::String (i % groupFolders + 1));
            folder.createDirectory();
            folder.getChildFile ("Preset " + juce::String (i) + ".veskpr").replaceWithText (presetText (i));
        }

        const auto before = millisecondsNow();
        const auto cpuBefore = cpuMillisecondsNow();
        LumenoAudioProcessor processor;
        processor.init();
        start.startCpuMs = cpuMillisecondsNow() - cpuBefore;
        start.startMs = millisecondsNow() - before;
        start.listed = processor.getPresetManager()->getPresets().size() - 1;

        const auto rescanBefore = millisecondsNow();
        PresetDirectoryWatcher::getInstance()->update();
        start.rescanMs = millisecondsNow() - rescanBefore;
    }

    root.deleteRecursively();
    return start;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

LUMENO_BENCH_REPORT (PresetLibraryStart)
{
    const auto quick = lumeno::bench::isQuickRun();
    const std::vector<int> sizes = quick ? std::vector<int> { 0, 1000 } : std::vector<int> { 0, 1000, 10000 };
    const auto runs = quick ? 1 : 3;

    std::printf ("The first instance's start (processor made and initialised) with user presets in %d group\n"
                 "folders, against empty preset folders in the same run; median of %d runs. start = wall time,\n"
                 "cpu = the starting thread's processor time (steadier on a busy machine); over empty = minus\n"
                 "the empty folders' figure; rescan = one watcher pass with nothing changed (wall).\n"
                 "--quick measures 0 and 1000 presets once.\n\n", groupFolders, runs);
    std::printf ("%8s %8s %10s %12s %8s %10s %12s %10s\n", "presets", "listed", "start ms", "over empty", "ratio",
                 "cpu ms", "over empty", "rescan ms");

    double emptyMs = 0.0, emptyCpuMs = 0.0;

    for (const auto size : sizes)
    {
        std::vector<double> starts, cpus, rescans;
        int listed = 0;

        for (int run = 0; run < runs; ++run)
        {
            const auto start = measureOnce (size);
            starts.push_back (start.startMs);
            cpus.push_back (start.startCpuMs);
            rescans.push_back (start.rescanMs);
            listed = start.listed;
        }

        const auto startMs = median (starts), cpuMs = median (cpus);

        if (size == 0)
        {
            emptyMs = startMs;
            emptyCpuMs = cpuMs;
        }

        std::printf ("%8d %8d %10.1f %10.1fms %7.2fx %10.1f %10.1fms %10.1f\n", size, listed, startMs, startMs - emptyMs,
                     startMs / juce::jmax (1.0e-9, emptyMs), cpuMs, cpuMs - emptyCpuMs, median (rescans));
        std::fflush (stdout);
    }
}
