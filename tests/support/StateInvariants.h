#pragma once

#include "processor/LumenoAudioProcessor.h"

#include <cmath>

/*  What must hold after any saved state, good or bad, was handed to the processor: every
    parameter finite, the scale in range with its sync on and the key, scale type and note
    switches equal to it, and the processor's own saved state accepted back. Shared by the
    seed-corpus test and the state fuzzer. */
namespace lumeno::test
{
/** The first broken rule of the live state (parameters and scale), or an empty string. */
inline juce::String brokenLiveStateInvariant (LumenoAudioProcessor& p)
{
    using Scales = PackedScales;
    const auto& parameters = p.getHostParameters();

    for (auto* parameter : p.getParameters())
        if (! std::isfinite (parameter->getValue()))
            return "parameter " + parameter->getName (100) + " is not finite";

    const auto scale = p.getScale();

    if (! p.isScaleSyncFromParameters())
        return "the scale's sync was left off";

    if (Scales::getRoot (scale) >= 12 || Scales::getScaleType (scale) >= 7 || (scale & 0xF000u) != 0)
        return "scale word out of range: " + juce::String::toHexString ((int) scale);

    if (parameters.paramScaleRoot->getIndex() != Scales::getRoot (scale)
        || parameters.paramScaleType->getIndex() != Scales::getScaleType (scale))
        return "key or scale type out of step with the scale";

    for (int n = 0; n < 12; ++n)
        if (parameters.paramNoteEnable[(size_t) n]->get() != (((Scales::getNoteMask (scale) >> n) & 1) != 0))
            return "note switch " + juce::String (n) + " out of step with the scale";

    return {};
}

/** "" when the processor's own saved state is accepted back. */
inline juce::String brokenSavedStateInvariant (LumenoAudioProcessor& p)
{
    juce::MemoryBlock saved;
    p.getStateInformation (saved);

    if (OrvoAudioProcessor::parseStateBytes (saved.getData(), (int) saved.getSize()) == nullptr)
        return "the processor's own saved state is refused";

    return {};
}

/** The first broken rule, or an empty string. */
inline juce::String brokenStateInvariant (LumenoAudioProcessor& p)
{
    const auto broken = brokenLiveStateInvariant (p);
    return broken.isNotEmpty() ? broken : brokenSavedStateInvariant (p);
}
} // namespace lumeno::test
