/*
 * Prints the registered reports, then runs the Google Benchmark timings. Reports arrive by name
 * through registerReport during static initialisation, before main starts. main takes its own
 * options off the command line and keeps the run length in two globals that reports read through
 * isQuickRun and reportSeconds, so parsing has to finish before a report is called. Arguments it
 * doesn't recognise go on to the benchmark library.
 */
#include "BenchReports.h"
#include "support/IsolatedUserFolders.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#if defined(__GLIBC__)
 #include <malloc.h>
#endif

namespace lumeno::bench
{
namespace
{
std::map<std::string, Report>& reports()
{
    // Built on first call, because registrations run from static initialisers in other files, in
    // no fixed order relative to this one. The map also makes reports run in name order.
    static std::map<std::string, Report> registry;
    return registry;
}

bool quickRun = false;
double requestedSeconds = 0.0;
} // namespace

bool registerReport (const std::string& name, Report report)
{
    reports()[name] = std::move (report);
    return true;
}

bool isQuickRun() { return quickRun; }

double reportSeconds (double normal, double quick)
{
    // With --seconds 10 both arguments are ignored; text that atof reads as 0, or a negative
    // number, falls back to the quick or normal length.
    return requestedSeconds > 0.0 ? requestedSeconds : (quickRun ? quick : normal);
}

double heapBytesInUse()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const auto info = mallinfo2();
    return (double) info.uordblks + (double) info.hblkhd;
#else
    return 0.0;
#endif
}

double loadAverage()
{
    double load[1] = { 0.0 };
    return getloadavg (load, 1) == 1 ? load[0] : 0.0;
}
} // namespace lumeno::bench

int main (int argc, char** argv)
{
    // Every processor instance creates the settings file and preset folders: not the user's.
    const lumeno::test::IsolatedUserFolders isolatedFolders;
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    bool runReports = true, runTimings = true;
    std::string onlyReport;   // --report NAME: that report alone
    std::vector<char*> remaining;

    // Starts at 0 so that the program name stays first in remaining, where benchmark::Initialize
    // expects it.
    for (int i = 0; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--reports-only") == 0)      runTimings = false;
        else if (std::strcmp (argv[i], "--no-reports") == 0)   runReports = false;
        else if (std::strcmp (argv[i], "--quick") == 0)        lumeno::bench::quickRun = true;
        else if (std::strcmp (argv[i], "--report") == 0 && i + 1 < argc)
            onlyReport = argv[++i];
        else if (std::strcmp (argv[i], "--seconds") == 0 && i + 1 < argc)
            lumeno::bench::requestedSeconds = std::atof (argv[++i]);
        else remaining.push_back (argv[i]);
    }

    if (! onlyReport.empty() && lumeno::bench::reports().count (onlyReport) == 0)
    {
        std::fprintf (stderr, "No report named '%s'\n", onlyReport.c_str());
        return 2;
    }

    if (runReports)
    {
        for (auto& [name, report] : lumeno::bench::reports())
        {
            if (! onlyReport.empty() && name != onlyReport)
                continue;

            std::printf ("\n== %s\n", name.c_str());
            report();
            std::fflush (stdout);
        }
    }

    if (runTimings)
    {
        int count = (int) remaining.size();
        benchmark::Initialize (&count, remaining.data());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    return 0;
}
