#pragma once

#include "pitch/PsolaShifter.h"
#include "signals/Signals.h"

#include <algorithm>
#include <memory>
#include <vector>

/*  Drives a PsolaShifter the way the graph does: voice on channels 0 and 1, the pitch
    period on channel 2. Header-only so that tests and benchmarks share it. */
namespace lumeno::test
{
using signals::Signal;

/** The shifter's settings; the defaults are the "High Quality" mode's. */
struct ShifterSettings
{
    bool accurate = true;
    int latency = 1064;
    float pitchShift = 0.0f, formantShift = 0.0f;
    int filterMode = 3;         // Both
    float cutoffRatio = 0.5f;
    float filterSlope = 48.0f;
    int fallbackMode = 0;       // Last pitch
    float fallbackHz = 440.0f;
    float fallbackWindowMs = 100.0f;
    bool resetPhase = false;
};

inline void setPlainValue (juce::RangedAudioParameter* p, float value)
{
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

inline void applySettings (PsolaShifter& s, const ShifterSettings& settings)
{
    setPlainValue (s.getLatencyModeParameter(), settings.accurate ? 1.0f : 0.0f);
    setPlainValue (s.getLatencyParameter(), (float) settings.latency);
    setPlainValue (s.getShiftFilterModeParameter(), (float) settings.filterMode);
    setPlainValue (s.getShiftFilterCutoffRatioParameter(), settings.cutoffRatio);
    setPlainValue (s.getShiftFilterSlopeParameter(), settings.filterSlope);
    setPlainValue (s.getFallbackModeParameter(), (float) settings.fallbackMode);
    setPlainValue (s.getFallbackFrequencyParameter(), settings.fallbackHz);
    setPlainValue (s.getFallbackWindowParameter(), settings.fallbackWindowMs);
    setPlainValue (s.getResetPhaseParameter(), settings.resetPhase ? 1.0f : 0.0f);
    setPlainValue (s.getPitchShiftParameter(), settings.pitchShift);
    setPlainValue (s.getFormantShiftParameter(), settings.formantShift);
}

inline std::unique_ptr<PsolaShifter> makeShifter (const ShifterSettings& settings, double sampleRate, int blockSize)
{
    auto s = std::make_unique<PsolaShifter>();
    applySettings (*s, settings);
    s->prepareToPlay (sampleRate, blockSize);
    return s;
}

struct StereoOutput { Signal left, right; };

/** Runs the voice (both channels; a separate right channel when given) and its period
    track through the shifter in blocks. */
inline StereoOutput runShifter (PsolaShifter& shifter, const Signal& voice, const Signal& period, int blockSize,
                                const Signal* rightVoice = nullptr)
{
    const auto total = (int) voice.size();
    StereoOutput out { Signal ((size_t) total), Signal ((size_t) total) };
    juce::AudioBuffer<float> buffer (4, std::max (1, std::min (blockSize, total)));
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blockSize)
    {
        const auto n = std::min (blockSize, total - start);
        buffer.setSize (4, n, false, false, true);
        buffer.copyFrom (0, 0, voice.data() + start, n);
        buffer.copyFrom (1, 0, (rightVoice != nullptr ? rightVoice->data() : voice.data()) + start, n);
        buffer.copyFrom (2, 0, period.data() + start, n);
        buffer.clear (3, 0, n);
        shifter.processBlock (buffer, midi);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, out.left.begin() + start);
        std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + n, out.right.begin() + start);
    }

    return out;
}

/** The exact period track of a steady tone. */
inline Signal steadyPeriod (double hz, double sampleRate, int numSamples)
{
    return Signal ((size_t) numSamples, (float) (sampleRate / hz));
}
} // namespace lumeno::test
