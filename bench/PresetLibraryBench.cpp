#include "BenchReports.h"

#include "presets/PlatformFolders.h"
#include "presets/PresetDirectoryWatcher.h"
#include "presets/PresetManager.h"
#include "processor/LumenoAudioProcessor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

/*  What a user preset library costs the start: a first plug-in instance made and
    initialised (what the Standalone does before its first paint: the preset manager
    scans both folders, lists every preset and reads its metadata) with presets spread
    over 50 group folders, against the same start with empty folders in the same run. The
    rescan is one watcher pass that finds nothing changed, made on the starting thread as a
    deletion makes it (the watcher's own thread makes one every two seconds, listing alone). Median of the runs; each run starts from fresh folders. The start reads the
    presets on worker threads as well, so its processor time is taken over the whole
    process; the machine's load average shows whether other work shared it. */
namespace
{
constexpr int groupFolders = 50;

double millisecondsNow() { return juce::Time::getMillisecondCounterHiRes(); }

/** Processor time of the calling thread, or of every thread of the process: what the start
    costs, whatever else the machine runs. */
double cpuMillisecondsNow (clockid_t clock)
{
    timespec now {};
    ::clock_gettime (clock, &now);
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
    double startMs = 0.0, startCpuMs = 0.0, startThreadCpuMs = 0.0, rescanMs = 0.0;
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
        const auto cpuBefore = cpuMillisecondsNow (CLOCK_PROCESS_CPUTIME_ID);
        const auto threadCpuBefore = cpuMillisecondsNow (CLOCK_THREAD_CPUTIME_ID);
        LumenoAudioProcessor processor;
        processor.init();
        start.startThreadCpuMs = cpuMillisecondsNow (CLOCK_THREAD_CPUTIME_ID) - threadCpuBefore;
        start.startCpuMs = cpuMillisecondsNow (CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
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
    const auto runs = quick ? 1 : 5;

    std::printf ("The first instance's start (processor made and initialised) with user presets in %d group\n"
                 "folders, against empty preset folders in the same run; median of %d runs. start = wall time;\n"
                 "cpu = processor time of all the process's threads during the start (the readers' included);\n"
                 "thread = the starting thread's own; over empty = minus the empty folders' figure; rescan =\n"
                 "one watcher pass with nothing changed, on the starting thread (wall); load = the 1-minute\n"
                 "load average before the row's runs (8 cores: well below 8 is a quiet machine).\n"
                 "--quick measures 0 and 1000 presets once.\n\n",
                 groupFolders, runs);
    std::printf ("%8s %7s %9s %11s %9s %11s %9s %10s %6s\n", "presets", "listed", "start ms", "over empty", "cpu ms",
                 "over empty", "thread", "rescan ms", "load");

    double emptyMs = 0.0, emptyCpuMs = 0.0;

    for (const auto size : sizes)
    {
        std::vector<double> starts, cpus, threadCpus, rescans;
        int listed = 0;
        const auto load = lumeno::bench::loadAverage();

        for (int run = 0; run < runs; ++run)
        {
            const auto start = measureOnce (size);
            starts.push_back (start.startMs);
            cpus.push_back (start.startCpuMs);
            threadCpus.push_back (start.startThreadCpuMs);
            rescans.push_back (start.rescanMs);
            listed = start.listed;
        }

        const auto startMs = median (starts), cpuMs = median (cpus);

        if (size == 0)
        {
            emptyMs = startMs;
            emptyCpuMs = cpuMs;
        }

        std::printf ("%8d %7d %9.1f %9.1fms %9.1f %9.1fms %9.1f %10.1f %6.2f\n", size, listed, startMs, startMs - emptyMs,
                     cpuMs, cpuMs - emptyCpuMs, median (threadCpus), median (rescans), load);
        std::fflush (stdout);
    }
}
