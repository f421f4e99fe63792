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
constexpr const char* referenceVariable = "LUMENO_BENCH_REFERENCE_STANDALONE";

#ifndef LUMENO_BENCH_STANDALONE
 #define LUMENO_BENCH_STANDALONE ""
#endif
#ifndef LUMENO_BENCH_WINDOWSHOT
 #define LUMENO_BENCH_WINDOWSHOT ""
#endif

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
double timeOneStart (const juce::File& program, const juce::File& folders, int percent, const juce::String& display,
                     juce::String& error)
{
    const auto size = juce::String (1094 * percent / 100) + "x" + juce::String (700 * percent / 100);
    juce::ChildProcess tool;

    if (! tool.start (withFolders (folders, { LUMENO_BENCH_WINDOWSHOT, "--title", "Lumeno", "--size", size,
                                              "--time-first-paint", "--", program.getFullPathName() },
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
                 "the 150 %% median over the 100 %% one of the same program in the same run. %s names another\n"
                 "build's Standalone to time as the reference, the starts taken in turn. Load average %.1f.\n\n",
                 referenceVariable, lumeno::bench::loadAverage());

    const juce::File windowShot (juce::String (LUMENO_BENCH_WINDOWSHOT));
    std::vector<std::pair<juce::String, juce::File>> programs { { "this", juce::File (juce::String (LUMENO_BENCH_STANDALONE)) } };

    if (const auto* reference = std::getenv (referenceVariable); reference != nullptr && juce::File::isAbsolutePath (reference))
        programs.insert (programs.begin(), { "reference", juce::File (reference) });

    if (! windowShot.existsAsFile() || ! std::all_of (programs.begin(), programs.end(), [] (const auto& p) { return p.second.existsAsFile(); }))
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

    constexpr int percents[] = { 100, 150 };
    const auto runs = lumeno::bench::isQuickRun() ? 1 : 7;
    std::vector<juce::TemporaryFile> folders (std::size (percents));
    std::vector<std::vector<std::vector<double>>> times (programs.size(), std::vector<std::vector<double>> (std::size (percents)));
    juce::String error;

    for (size_t k = 0; k < std::size (percents) && error.isEmpty(); ++k)
        if (! makeFolders (folders[k].getFile(), percents[k]))
            error = "the settings could not be written";

    // In turn, so that a machine growing busy meets every program and size alike.
    for (int run = 0; run < runs && error.isEmpty(); ++run)
        for (size_t p = 0; p < programs.size() && error.isEmpty(); ++p)
            for (size_t k = 0; k < std::size (percents) && error.isEmpty(); ++k)
                if (const auto ms = timeOneStart (programs[p].second, folders[k].getFile(), percents[k], display.name, error); ms >= 0.0)
                    times[p][k].push_back (ms);

    for (auto& folder : folders)
        folder.getFile().deleteRecursively();

    if (error.isNotEmpty())
    {
        std::printf ("not measured: %s\n", error.toRawUTF8());
        return;
    }

    std::printf ("%-10s %-7s %5s %10s %10s %10s %8s\n", "program", "size", "runs", "median ms", "least ms", "most ms", "150/100");

    for (size_t p = 0; p < programs.size(); ++p)
    {
        double medianAt100 = 0.0;

        for (size_t k = 0; k < std::size (percents); ++k)
        {
            auto& t = times[p][k];
            std::sort (t.begin(), t.end());
            const auto median = t[t.size() / 2];
            std::printf ("%-10s %5d %% %5d %10.1f %10.1f %10.1f", programs[p].first.toRawUTF8(), percents[k], (int) t.size(), median,
                         t.front(), t.back());

            if (percents[k] == 100)
                medianAt100 = median;
            else if (medianAt100 > 0.0)
                std::printf (" %8.2f", median / medianAt100);

            std::printf ("\n");
        }
    }
}
