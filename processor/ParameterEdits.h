#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/*  How the processor writes the parameters it keeps in line with others: only when the
    value differs, so that nothing is notified for a write that changes nothing. The
    listeners run on the calling thread. */
namespace lumeno
{
/** A switch counts as on at 0.5 and above. */
inline bool isOn (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getValue() >= 0.5f;
}

/** A node's switch. */
inline void setNodeSwitch (juce::AudioProcessorParameter& parameter, bool on)
{
    if (isOn (parameter) != on)
        parameter.setValueNotifyingHost (on ? 1.0f : 0.0f);
}

/** A node's number, in its plain units, clamped into its range. */
inline void setNodeNumber (juce::RangedAudioParameter& parameter, float plainValue)
{
    const auto& range = parameter.getNormalisableRange();
    const auto normalised = parameter.convertTo0to1 (juce::jlimit (range.start, range.end, plainValue));

    if (! juce::approximatelyEqual (parameter.getValue(), normalised))
        parameter.setValueNotifyingHost (normalised);
}

/** A host choice or switch, to an index, inside a change gesture, so that the host records
    it as automation. */
inline void setHostIndex (juce::RangedAudioParameter& parameter, int index)
{
    const auto differs = [&] { return juce::roundToInt (parameter.convertFrom0to1 (parameter.getValue())) != index; };

    if (! differs())
        return;

    parameter.beginChangeGesture();

    if (differs())
        parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) index));

    parameter.endChangeGesture();
}
} // namespace lumeno
