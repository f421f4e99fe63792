/*
 * Each flag tests for a different host code, so at most one is set; other hosts keep the defaults.
 */
#include "processor/HostQuirks.h"

HostQuirks HostQuirks::forHostType (int hostType) noexcept
{
    HostQuirks quirks;
    quirks.offlineAlwaysOn = hostType == juce::PluginHostType::AdobeAudition;
    quirks.reportsLatencyBeforePreparation = hostType == juce::PluginHostType::AppleLogic;
    quirks.ignoresReleaseResources = hostType == juce::PluginHostType::FruityLoops;
    return quirks;
}
