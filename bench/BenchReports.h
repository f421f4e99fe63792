#pragma once

#include <functional>
#include <string>

/*  Figures that are not timings (accuracy tables, quality measures) register a report
    here; the benchmark executable prints every report before running the timings.

        LUMENO_BENCH_REPORT (DetectorAccuracy) { std::printf (...); }

    Reports print tables; they never fail. `lumeno_bench --reports-only` skips the timings,
    `--no-reports` skips the reports, `--quick` asks reports for a short run, `--seconds N`
    asks reports that process a signal for N seconds of it (a longer, steadier run). */
namespace lumeno::bench
{
using Report = std::function<void()>;

bool registerReport (const std::string& name, Report report);

/** True when the run was asked to be short (CI): reports should use shorter signals. */
bool isQuickRun();

/** Seconds of signal for a report that takes a duration: what --seconds gives, else
    `quick` under --quick, else `normal`. */
double reportSeconds (double normal, double quick);

/** Bytes the allocator has handed out and not had back (mallinfo2, mapped blocks
    included); 0 where that cannot be read. */
double heapBytesInUse();

/** The machine's load over the last minute, 0 where it cannot be read: the figures mean
    little on a busy machine, so reports print it beside them. */
double loadAverage();
} // namespace lumeno::bench

#define LUMENO_BENCH_REPORT(name)                                                         \
    static void lumenoBenchReport_##name();                                               \
    static const bool lumenoBenchReportRegistered_##name =                                \
        ::lumeno::bench::registerReport (#name, &lumenoBenchReport_##name);               \
    static void lumenoBenchReport_##name()
