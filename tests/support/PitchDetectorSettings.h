/*
 * Builds the text-form values of the detector's parameters for one of three modes and writes them
 * onto a processor. A mode's list begins with the values common to all modes, and a switch then
 * appends the ones that are set per mode. applyTexts walks such a list and passes each pair
 * through a lookup by parameter ID, the parameter's own text parsing and a host notification.
 * Nothing is kept between calls, so a list can be edited before it is applied, or applied to
 * several processors.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

/*  The pitch detector's parameter values as the three pitch-shift modes' graph presets
    store them (text forms), for tests and benchmarks that need the product's tuning
    without the processor. */
namespace lumeno::test
{
enum class DetectorMode { highQuality, lowLatency, realtime };

using ParameterTexts = std::vector<std::pair<juce::String, juce::String>>;

inline ParameterTexts detectorPresetTexts (DetectorMode mode)
{
    // These 17 pairs are shared; each case below appends four more, so a complete list has 21.
    ParameterTexts texts {
        { "paramRunAt44100", "On" },
        { "paramGateThreshold", "-80.00" },
        { "paramDownsampleRatio", "8" },
        { "paramMinL", "2" },
        { "paramMaxL", "85" },
        { "paramDetectionReqZC", "On" },
        { "paramDetectionValleyMode", "Local descent" },
        { "paramDetectionEpsilon", "0.250" },
        { "paramTrackingEpsilon", "0.200" },
        { "paramOctaveEpsilon", "0.160" },
        { "paramN", "13" },
        { "paramEnableSecondPeakDetection", "Off" },
        { "paramEnableOctaveTracking", "On" },
        { "paramOctaveSwitchMinTime", "15.0" },
        { "paramOctaveSwitchThreshold", "0.100" },
        { "paramOctaveSwitchBias", "2.000" },
        { "paramPitchTrackingInterval", "8" },
    };

    // A new mode needs its own case here, or it would get the shared pairs alone.
    switch (mode)
    {
        case DetectorMode::highQuality:
            texts.insert (texts.end(), { { "paramOctaveSwitchLookahead", "50.0" }, { "paramMinNoteLength[0]", "5.0" },
                                         { "paramMinNoteLength[1]", "15.0" }, { "paramUseLatencyForMinNoteLength", "On" } });
            break;
        // This differs from the realtime case only in the lookahead, 0.1 against 0.0.
        case DetectorMode::lowLatency:
            texts.insert (texts.end(), { { "paramOctaveSwitchLookahead", "0.1" }, { "paramMinNoteLength[0]", "3.0" },
                                         { "paramMinNoteLength[1]", "5.0" }, { "paramUseLatencyForMinNoteLength", "Off" } });
            break;
        case DetectorMode::realtime:
            texts.insert (texts.end(), { { "paramOctaveSwitchLookahead", "0.0" }, { "paramMinNoteLength[0]", "3.0" },
                                         { "paramMinNoteLength[1]", "5.0" }, { "paramUseLatencyForMinNoteLength", "Off" } });
            break;
    }

    return texts;
}

inline const char* detectorModeName (DetectorMode mode)
{
    switch (mode)
    {
        case DetectorMode::highQuality: return "High Quality";
        case DetectorMode::lowLatency:  return "Low Latency";
        case DetectorMode::realtime:    return "Realtime";
    }

    // Reached only by a value outside the enumerators.
    return "";
}

// Linear search by exact ID. The cast passes over parameters that are not ranged, since the ID is
// read through the ranged type. The processor keeps ownership of the result, which is null when no
// ID matches.
inline juce::RangedAudioParameter* findParameter (juce::AudioProcessor& node, const juce::String& id)
{
    for (auto* p : node.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == id)
                return ranged;

    return nullptr;
}

/** Sets one parameter from its text form, the way a graph preset does, notifying the node. */
inline void setParameterText (juce::AudioProcessor& node, const juce::String& id, const juce::String& text)
{
    // getValueForText yields the normalised 0 to 1 value that setValueNotifyingHost expects. An
    // unknown ID asserts in a debug build and changes nothing in a release build.
    if (auto* p = findParameter (node, id))
        p->setValueNotifyingHost (p->getValueForText (text));
    else
        jassertfalse;
}

/** Sets a parameter to a plain (unnormalised) value, notifying the node. */
inline void setParameterValue (juce::AudioProcessor& node, const juce::String& id, float value)
{
    // convertTo0to1 maps the plain value through the parameter's own range, so callers pass real
    // units here.
    if (auto* p = findParameter (node, id))
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    else
        jassertfalse;
}

inline void applyTexts (juce::AudioProcessor& node, const ParameterTexts& texts)
{
    // Pairs are applied in list order, so a pair appended later with the same ID wins.
    for (auto& [id, text] : texts)
        setParameterText (node, id, text);
}
} // namespace lumeno::test
