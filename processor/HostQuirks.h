#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/*  The three host-specific behaviours of the processor, in one place.

    The processor reads its host only through this type. It is filled from JUCE's host
    detection (juce::PluginHostType) when the processor is constructed; tests set it
    directly, since JUCE's detection on Linux never reports these hosts.
*/
struct HostQuirks
{
    /** Every setNonRealtime call counts as offline rendering (AdobeAudition). */
    bool offlineAlwaysOn = false;

    /** Latency is reported before the first preparation (AppleLogic). */
    bool reportsLatencyBeforePreparation = false;

    /** releaseResources does nothing (FruityLoops). */
    bool ignoresReleaseResources = false;

    /** The quirks of a juce::PluginHostType host code; none for any other host. */
    static HostQuirks forHostType (int hostType) noexcept;

    bool operator== (const HostQuirks& other) const noexcept
    {
        return offlineAlwaysOn == other.offlineAlwaysOn
               && reportsLatencyBeforePreparation == other.reportsLatencyBeforePreparation
               && ignoresReleaseResources == other.ignoresReleaseResources;
    }
};
