#include "BenchReports.h"

#include "support/LumenoRig.h"

#include <cstdio>

/*  The latency of each pitch-shift mode at the common rates: what the processor reports to
    the host beside where an impulse comes out of the assembled graph. Realtime reports 0 by
    design; its few samples of shifter delay are shown for reference. */
namespace
{
const char* modeName (int mode)
{
    return mode == 0 ? "Low Latency" : mode == 1 ? "High Quality" : "Realtime";
}
} // namespace

LUMENO_BENCH_REPORT (PitchShiftModeLatency)
{
    std::printf ("%-13s %7s %9s %9s %9s\n", "mode", "rate", "reported", "measured", "ms");

    for (const auto mode : { 1, 0, 2 })
    {
        for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        {
            lumeno::test::LumenoRig rig;
            rig.prepare (rate, 512);

            if (mode != 1)
                rig.switchModeUnderAudio (mode);

            rig.settle();
            const auto reported = rig.processor->getLatencySamples();
            const auto measured = rig.measureImpulseDelay();
            std::printf ("%-13s %7.0f %9d %9d %9.2f\n", modeName (mode), rate, reported, measured, 1000.0 * measured / rate);
        }
    }
}
