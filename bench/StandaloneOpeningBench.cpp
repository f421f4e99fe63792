#include "BenchReports.h"

#include "presets/PlatformFolders.h"
#include "presets/SettingsFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

/*  The Standalone as a user starts it: the milliseconds from the program's start to the first
    paint of its editor in a real window, at 100 % and at 150 %, read from the X server by
    lumeno_windowshot --time-first-paint on a display of its own (Xvfb) large enough for both.
    Each start has fresh user folders holding only the interface size, so nothing else of a
    user's is read; the 100 % starts are the reference of the same run. Needs the built
    Standalone and Xvfb; prints why when it has neither. */
namespace
{
#ifndef LUMENO_BENCH_STANDALONE
 #define LUMENO_BENCH_STANDALONE ""
#endif
#ifndef LUMENO_BENCH_WINDOWSHOT
 #define LUMENO_BENCH_WINDOWSHOT ""
#endif

double loadAverage()
{
    double load[1] = { 0.0 };
    return getloadavg (load, 1) == 1 ? load[0] : 0.0;
}

/** A display of its own, larger than the editor at 150 % (the tests' one is not). */
class OwnDisplay
{
public:
    OwnDisplay()
    {
        for (int number = 140; number < 200 && name.isEmpty(); ++number)
        {
            const juce::File socket ("/tmp/.X11-unix/X" + juce::String (number));

            if (socket.exists() || juce::File ("/tmp/.X" + juce::String (number) + "-lock").exists())
                continue;

            if (! server.start (juce::StringArray { "Xvfb", ":" + juce::String (number), "-screen", "0", "2560x1600x24",
                                                    "-nolisten", "tcp", "-noreset" },
                                0))
                return;

            for (int wait = 0; wait < 1000 && server.isRunning() && ! socket.exists(); ++wait)
                juce::Thread::sleep (10);

            if (socket.exists())
                name = ":" + juce::String (number);
        }
    }

    ~OwnDisplay() { server.kill(); }

    juce::String name;   // empty when none started

private:
    juce::ChildProcess server;
};

/** The command with the user folders below `folders`, and any further variables. */
juce::StringArray withFolders (const juce::File& folders, const juce::StringArray& command, const juce::StringArray& variables = {})
{
    juce::StringArray full { "env", "HOME=" + folders.getChildFile ("home").getFullPathName(),
                             "XDG_CONFIG_HOME=" + folders.getChildFile ("config").getFullPathName(),
                             "XDG_DATA_HOME=" + folders.getChildFile ("data").getFullPathName() };
    full.addArray (variables);
    full.addArray (command);
    return full;
}

/** Fresh user folders whose settings hold the interface size, written as the product
    writes them. */
bool makeFolders (const juce::File& folders, int percent)
{
    for (const auto* name : { "home", "config", "data" })
        if (! folders.getChildFile (name).createDirectory())
            return false;

    const auto settings = folders.getChildFile ("config").getChildFile (
        SettingsFile::getDefaultFile().getRelativePathFrom (PlatformFolders::getUserConfigFolder()));

    if (! settings.getParentDirectory().createDirectory())
        return false;

    juce::PropertiesFile file (settings, SettingsFile::getOptions());
    file.setValue (SettingsFile::uiScaleKey, percent);
    return file.saveIfNeeded() && settings.existsAsFile();
}

/** One start: the milliseconds to the first paint, or below 0 with the tool's message. */
double timeOneStart (const juce::File& folders, int percent, const juce::String& display, juce::String& error)
{
    const auto size = juce::String (1094 * percent / 100) + "x" + juce::String (700 * percent / 100);
    juce::ChildProcess tool;

    if (! tool.start (withFolders (folders, { LUMENO_BENCH_WINDOWSHOT, "--title", "Lumeno", "--size", size,
                                              "--time-first-paint", "--", LUMENO_BENCH_STANDALONE },
                                   { "DISPLAY=" + display })))
    {
        error = "lumeno_windowshot did not start";
        return -1.0;
    }

    const auto output = tool.readAllProcessOutput();

    if (output.startsWith ("first paint "))
        return output.fromFirstOccurrenceOf ("first paint ", false, false).getDoubleValue();

    error = output.trim();
    return -1.0;
}
} // namespace

LUMENO_BENCH_REPORT (StandaloneOpening)
{
    std::printf ("The Standalone started in a real window: milliseconds from its start to its editor's first\n"
                 "paint, read from the X server, fresh user folders each start. Median of the runs; 150/100 is\n"
                 "the 150 %% median over the 100 %% one of the same run. Load average %.1f.\n\n", loadAverage());

    const juce::File standalone (juce::String (LUMENO_BENCH_STANDALONE)), windowShot (juce::String (LUMENO_BENCH_WINDOWSHOT));

    if (! standalone.existsAsFile() || ! windowShot.existsAsFile())
    {
        std::printf ("not measured: build the Standalone and lumeno_windowshot first\n");
        return;
    }

    const OwnDisplay display;

    if (display.name.isEmpty())
    {
        std::printf ("not measured: Xvfb could not start a display\n");
        return;
    }

    const auto runs = lumeno::bench::isQuickRun() ? 1 : 7;
    std::printf ("%-7s %5s %10s %10s %10s %8s\n", "size", "runs", "median ms", "least ms", "most ms", "150/100");
    double medianAt100 = 0.0;

    for (const auto percent : { 100, 150 })
    {
        const juce::TemporaryFile folders;
        std::vector<double> times;
        juce::String error;

        if (! makeFolders (folders.getFile(), percent))
            error = "the settings could not be written";

        for (int run = 0; run < runs && error.isEmpty(); ++run)
            if (const auto milliseconds = timeOneStart (folders.getFile(), percent, display.name, error); milliseconds >= 0.0)
                times.push_back (milliseconds);

        folders.getFile().deleteRecursively();

        if (times.empty())
        {
            std::printf ("%5d %%  not measured: %s\n", percent, error.toRawUTF8());
            continue;
        }

        std::sort (times.begin(), times.end());
        const auto median = times[times.size() / 2];
        std::printf ("%5d %% %5d %10.1f %10.1f %10.1f", percent, (int) times.size(), median, times.front(), times.back());

        if (percent == 100)
            medianAt100 = median;
        else if (medianAt100 > 0.0)
            std::printf (" %8.2f", median / medianAt100);

        std::printf ("\n");
        std::fflush (stdout);
    }
}
