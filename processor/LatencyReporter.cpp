/*
 * Measures the graph's latency and parks a changed value until reportPending delivers it.
 */
#include "processor/LatencyReporter.h"

bool LatencyReporter::update (bool force)
{
    graph.updateLatency (true);

    const auto value = reportLatency ? extraLatency + graph.getLatencySamples() : 0;
    const auto pending = pendingLatency.load();
    // A waiting value counts as already told: with 512 pending, another 512 is no change.
    const auto current = pending != -1 ? pending : processor.getLatencySamples();

    if (! force && value == current)
        return false;

    pendingLatency.exchange (value);
    return true;
}

void LatencyReporter::reportPending()
{
    // Taking the value and leaving -1 is one atomic step, so no two callers report the same
    // update.
    const auto value = pendingLatency.exchange (-1);

    if (value == -1)
        return;

    // JUCE notifies the host only of a change; passing through 0 makes a forced 512 over 512
    // heard.
    processor.setLatencySamples (0);
    processor.setLatencySamples (value);
}
