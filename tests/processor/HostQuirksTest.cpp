/*
 * Checks which host types switch on which behaviour flags. A table of cases passes a host type
 * straight to HostQuirks::forHostType and compares the three flags, so none of the hosts has to be
 * running. A separate test ties that mapping to a processor, whose flags must be those of the host
 * type it reports.
 */
#include "processor/HostQuirks.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct QuirkCase
{
    const char* name;
    int hostType;
    bool offline, earlyLatency, ignoresRelease;
};

class HostQuirkTable : public ::testing::TestWithParam<QuirkCase> {};

TEST_P (HostQuirkTable, OnlyThreeHostsChangeBehaviour)
{
    const auto& c = GetParam();
    const auto quirks = HostQuirks::forHostType (c.hostType);

    EXPECT_EQ (quirks.offlineAlwaysOn, c.offline);
    EXPECT_EQ (quirks.reportsLatencyBeforePreparation, c.earlyLatency);
    EXPECT_EQ (quirks.ignoresReleaseResources, c.ignoresRelease);
}

using Host = juce::PluginHostType;

// The first three rows each set a different flag; the rest expect none, so a flag spreading from
// Logic to GarageBand, say, fails.
INSTANTIATE_TEST_SUITE_P (Table, HostQuirkTable, ::testing::Values (
    QuirkCase { "AdobeAudition", Host::AdobeAudition, true, false, false },
    QuirkCase { "AppleLogic", Host::AppleLogic, false, true, false },
    QuirkCase { "FruityLoops", Host::FruityLoops, false, false, true },
    QuirkCase { "UnknownHost", Host::UnknownHost, false, false, false },
    QuirkCase { "Ardour", Host::Ardour, false, false, false },
    QuirkCase { "AppleGarageBand", Host::AppleGarageBand, false, false, false },
    QuirkCase { "AdobePremierePro", Host::AdobePremierePro, false, false, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (HostQuirks, AProcessorTakesThemFromTheDetectedHost)
{
    lumeno::test::TestProcessor processor;
    EXPECT_EQ (processor.getHostType(), juce::PluginHostType().type);
    EXPECT_TRUE (processor.getHostQuirks() == HostQuirks::forHostType (processor.getHostType()));
}
} // namespace
