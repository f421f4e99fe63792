#pragma once

#include "graph/KelpGraph.h"

#include <atomic>

/*  What the processor tells the host about its latency: the main graph's latency plus
    extraLatency, or 0 while the graph's latency is not to be reported (the "Realtime"
    mode). A new value waits as the pending latency until a report step on the message
    thread hands it to the host, always as two calls, 0 and then the value, so that the
    host hears every change; several updates before a report leave the last value pending.

    Threads: update and the setters on the message thread; the pending value is atomic and
    taken by whichever report step runs first.
*/
class LatencyReporter
{
public:
    LatencyReporter (juce::AudioProcessor& processorToReportFor, kelp::Graph& graphToMeasure)
        : processor (processorToReportFor),
          graph (graphToMeasure)
    {
    }

    /** Recomputes the value to report and makes it pending when it differs from the one
        pending or reported (or always, when forced). Returns whether it did. */
    bool update (bool force);

    /** Reports the pending value, if any, as 0 and then the value. */
    void reportPending();

    /** The value waiting to be reported, or -1. */
    int getPendingLatency() const noexcept { return pendingLatency.load(); }

    bool isReportingGraphLatency() const noexcept { return reportLatency; }
    void setReportingGraphLatency (bool shouldReport) noexcept { reportLatency = shouldReport; }

    /** Samples added to the graph's latency; nothing in the product sets it. */
    void setExtraLatency (int samples) noexcept { extraLatency = samples; }

private:
    juce::AudioProcessor& processor;
    kelp::Graph& graph;
    bool reportLatency = true;
    int extraLatency = 0;
    std::atomic<int> pendingLatency { -1 };
};
