#pragma once

#include <juce_core/juce_core.h>

namespace lumeno::test
{
/** The product's host parameter ids in the order a host sees them, written out by hand so
    that a test notices when the processor's list changes. */
inline juce::StringArray productParameterIds()
{
    juce::StringArray ids { "globalEnable", "paramScaleDisplayFlats", "paramPitchCorrectionOn", "paramSpeed",
                            "paramStrength", "paramHumanize", "paramPitchShiftOn", "paramPitchShiftMode",
                            "paramPitchShift", "paramFormantShift", "paramLinkPitchAndFormant", "paramMix",
                            "paramPitchReference", "paramVantrelAmount" };

    for (int n = 0; n < 12; ++n)
        ids.add ("paramNoteEnable_" + juce::String (n));

    ids.add ("paramScaleRoot");
    ids.add ("paramScaleType");
    return ids;
}
} // namespace lumeno::test
