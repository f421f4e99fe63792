/*
 * Builds the parameters of a pitch and formant shifter and turns them into the state that the
 * grain synthesis, two low-pass filters and a dry/wet gain run on. A parameter change arrives in
 * parameterValueChanged, which updates ratios, filters, latency or fallback under the parent's
 * lock; several changes also call reset, which restarts the marks and snaps the ramps.
 * processBlock cleans the voice, copies the settings once and cuts the block into chunks for
 * processChunk. There the order is fixed: marks, pre-filter, history, grains, post-filter, dry
 * mix. With nothing shifted and the gain settled at 1, a chunk can end early with the delayed
 * input.
 */
#include "pitch/PsolaShifter.h"

#include "graph/ParameterText.h"
#include "graph/PlayableSamples.h"

#include <algorithm>

namespace
{
juce::String fourDecimalText (float value, int)
{
    return juce::String (value, 4);
}

// Leaves the parameter alone when it already has the wanted state, so updateShiftFilters can run
// on every related change without sending listeners repeated notifications.
void setSwitchIfChanged (juce::AudioParameterBool* parameter, bool on)
{
    if (parameter->get() != on)
    {
        // AudioParameterBool keeps its setValue override private; the base class declares it
        // public, hence the cast.
        auto& p = static_cast<juce::AudioProcessorParameter&> (*parameter);
        p.setValue (on ? 1.0f : 0.0f);
        p.sendValueChangedMessageToListeners (on ? 1.0f : 0.0f);
    }
}
} // namespace

PsolaShifter::PsolaShifter()
    : kelp::Processor (2, 1),
      preFilter (std::make_unique<kelp::IIRFilter> (juce::Array<int> { kelp::IIRFilter::LowPassButterworth })),
      postFilter (std::make_unique<kelp::IIRFilter> (juce::Array<int> { kelp::IIRFilter::LowPassButterworth })),
      synthesis (std::make_unique<PsolaGrainSynthesis>())
{
    // Sized once for the longest chunk, so processChunk can fill it by index without allocating; n
    // must not exceed maxChunkLength.
    formantRatioBuffer.resize ((size_t) PsolaGrainSynthesis::maxChunkLength);

    const auto twoDecimals = kelp::floatAttributes().withStringFromValueFunction (&kelp::twoDecimalText);

    // Hands ownership to the processor and returns a plain pointer that stays valid as long as the
    // processor holds its parameters. The order of these calls sets the parameter indices.
    auto add = [this] (auto parameter)
    {
        auto* raw = parameter.get();
        addParameter (parameter.release());
        return raw;
    };

    latencyModeParameter = add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { "paramLatencyMode", 1 }, "Mode", juce::StringArray { "Low latency", "Accurate" }, 1));

    latencyParameter = add (std::make_unique<juce::AudioParameterInt> (
        juce::ParameterID { "paramLatency", 1 }, "Accurate mode latency", 32, 4096, 880,
        juce::AudioParameterIntAttributes().withLabel ("samples")));

    pitchShiftParameter = add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "paramPitchShift", 1 }, "Pitch shift", juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f,
        twoDecimals.withLabel ("semitones")));

    formantShiftParameter = add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "paramFormantShift", 1 }, "Formant shift", juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f,
        twoDecimals.withLabel ("semitones")));

    shiftFilterModeParameter = add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { "paramShiftFilterMode", 1 }, "Formant shift filter mode",
        juce::StringArray { "Off", "Down only", "Up only", "Both" }, 3));

    shiftFilterCutoffRatioParameter = add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "paramShiftFilterCutoffRatio", 1 }, "Formant shift filter cutoff ratio",
        juce::NormalisableRange<float> (0.25f, 0.5f), 0.5f, kelp::floatAttributes().withStringFromValueFunction (&fourDecimalText)));

    shiftFilterSlopeParameter = add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "paramShiftFilterSlope", 1 }, "Formant shift filter slope",
        juce::NormalisableRange<float> (6.0f, 60.0f, 6.0f, 1.0f), 12.0f,
        kelp::floatAttributes().withLabel ("dB/oct").withStringFromValueFunction (&kelp::integerText)));

    fallbackModeParameter = add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { "paramFallbackMode", 1 }, "Fallback mode", juce::StringArray { "Last pitch", "Fixed freq" }, 0));

    fallbackFrequencyParameter = add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "paramFallbackFrequency", 1 }, "Fallback grain frequency",
        juce::NormalisableRange<float> (10.0f, 1000.0f, &kelp::logRangeFrom0To1, &kelp::logRangeTo0To1), 100.0f,
        twoDecimals.withLabel ("Hz")));

    // The skew puts 100 ms at mid-travel.
    fallbackWindowParameter = add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "paramFallbackWindow", 1 }, "Fallback last pitch window length",
        juce::NormalisableRange<float> (0.0f, 1000.0f, 0.0f, 0.30103f), 100.0f, twoDecimals.withLabel ("ms")));

    resetPhaseParameter = add (std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { "paramResetPhase", 1 }, "Reset phase on note start/end", false));

    // Every derived member, and the first latency, from the parameters' defaults.
    const auto& parameters = getParameters();

    // All parameter pointers are set by now, which matters because the first call, for the latency
    // mode, already runs reset and reads several others. The -1 is a dummy: parameterValueChanged
    // ignores its value argument and asks the parameter itself.
    for (int i = 0; i < parameters.size(); ++i)
    {
        parameters[i]->addListener (this);
        parameterValueChanged (i, -1.0f);
    }
}

// The parameters belong to the base class and outlive this destructor, so the listener has to be
// taken off here.
PsolaShifter::~PsolaShifter()
{
    for (auto* p : getParameters())
        p->removeListener (this);
}

// Length of the dry gain and formant ramps: 10 ms rounded down, so 441 samples at 44100 Hz and 220
// at 22050 Hz.
int PsolaShifter::rampSamples() const
{
    return (int) std::floor (0.01 * sampleRate);
}

//==============================================================================
void PsolaShifter::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    const ScopedParentLock sl (*this);

    // Comes first because the fallback increment, the ramp lengths, the fallback window and the
    // filter cutoff are all computed from it.
    sampleRate = newSampleRate;
    fixedFallbackIncrement = fallbackFrequencyParameter->get() / sampleRate;
    // The filters see at most one chunk per call, so a larger host block needs no larger
    // preparation.
    preFilter->prepareToPlay (newSampleRate, juce::jmin (maximumBlockSize, PsolaGrainSynthesis::maxChunkLength));
    postFilter->prepareToPlay (newSampleRate, juce::jmin (maximumBlockSize, PsolaGrainSynthesis::maxChunkLength));
    reset();
}

void PsolaShifter::reset()
{
    const ScopedParentLock sl (*this);

    synthesis->resetMarks();

    // The window in milliseconds becomes a number of samples: 100 ms at 44100 Hz gives 4410. A
    // window of 0 gives a ring of one value, the smallest size allowed.
    const auto capacity = juce::roundToInt (fallbackWindowParameter->get() / 1000.0 * sampleRate);
    synthesis->resetRecentIncrements (capacity < 2 ? 1 : capacity);

    // The target has to be current before the next line, because SmoothedValue::reset jumps to the
    // target. A reset therefore ends with the gain settled at 0 or 1, not in a fade.
    updateDryGainTarget();
    dryGain.reset (rampSamples());

    formantRatio.reset (rampSamples());
    // Jumps without a ramp, unlike a change of the formant parameter. The shift filters are
    // updated after it because they read this target.
    formantRatio.setCurrentAndTargetValue (std::exp2 (formantShiftParameter->get() / 12.0));

    updateShiftFilters();
    preFilter->reset();
    postFilter->reset();
}

//==============================================================================
void PsolaShifter::parameterValueChanged (int parameterIndex, float)
{
    const ScopedParentLock sl (*this);

    auto* parameter = getParameters()[parameterIndex];

    // Changing where the synthesis reads invalidates the running marks and grains, so everything
    // restarts before the new latency is reported. A setting of 880 reports 885 samples in
    // accurate mode; low-latency mode reports 5 whatever the setting.
    if (parameter == latencyModeParameter || parameter == latencyParameter)
    {
        accurateMode = latencyModeParameter->getIndex() == 1;
        latencySamples = accurateMode ? latencyParameter->get() : 0;
        reset();
        setLatencySamples (latencySamples + PsolaGrainSynthesis::readDelay);
    }
    else if (parameter == pitchShiftParameter)
    {
        // Twelve semitones double the ratio: +12 gives 2, -12 gives 0.5. It has no ramp;
        // processBlock picks it up with the next block's settings.
        pitchRatio = std::exp2 (pitchShiftParameter->get() / 12.0);
        updateDryGainTarget();
    }
    else if (parameter == formantShiftParameter)
    {
        // The read speed glides to the new ratio, while the two calls below look at the target and
        // so act on the final value at once. They must follow this line.
        formantRatio.setTargetValue (std::exp2 (formantShiftParameter->get() / 12.0));
        updateShiftFilters();
        updateDryGainTarget();
    }
    else if (parameter == shiftFilterModeParameter || parameter == shiftFilterCutoffRatioParameter)
    {
        updateShiftFilters();
    }
    else if (parameter == shiftFilterSlopeParameter)
    {
        // Both filters get the slope, bypassed or not, so that either one has it when it is
        // switched in.
        setParameterIfChanged (preFilter->getSlopeParameter(), shiftFilterSlopeParameter->get());
        setParameterIfChanged (postFilter->getSlopeParameter(), shiftFilterSlopeParameter->get());
    }
    else if (parameter == fallbackModeParameter)
    {
        fallbackMode = fallbackModeParameter->getIndex();
        reset();
    }
    else if (parameter == fallbackFrequencyParameter)
    {
        // Hertz become cycles per sample: 100 Hz at 44100 Hz is about 0.00227.
        fixedFallbackIncrement = fallbackFrequencyParameter->get() / sampleRate;
        reset();
    }
    else if (parameter == fallbackWindowParameter)
    {
        reset();
    }
}

// Fades to dry when both ratios are 1 and to wet otherwise. Comparing with the current target
// keeps a repeated call from restarting a fade that is already on its way.
void PsolaShifter::updateDryGainTarget()
{
    const auto nothingToShift = juce::approximatelyEqual (pitchRatio, 1.0)
                             && juce::approximatelyEqual (formantRatio.getTargetValue(), 1.0);

    if (nothingToShift && dryGain.getTargetValue() < 1.0f)
    {
        // Starts the new fade from wherever the gain is now. Turning round at 0.4 ramps from 0.4
        // to 1 over the full ramp length, without a jump.
        dryGain.setCurrentAndTargetValue (dryGain.getCurrentValue());
        dryGain.setTargetValue (1.0f);
    }
    else if (! nothingToShift && dryGain.getTargetValue() > 0.0f)
    {
        dryGain.setCurrentAndTargetValue (dryGain.getCurrentValue());
        dryGain.setTargetValue (0.0f);
    }
}

// Switches in at most one filter. The choice depends on the target ratio, so it is made at the
// start of a formant ramp, not at its end.
void PsolaShifter::updateShiftFilters()
{
    const auto r = formantRatio.getTargetValue();
    // The direction is a bit, 1 for down and 2 for up, matching the mode's index, where "Both" is
    // 3. With "Down only" (1) and a ratio of 1.5 (2), 1 & 2 is 0 and both filters are bypassed.
    const auto direction = juce::approximatelyEqual (r, 1.0) ? 0 : (r < 1.0 ? 1 : 2);
    const auto active = direction & shiftFilterModeParameter->getIndex();

    // Formants up: low-pass before the faster read. Formants down: low-pass the output.
    setSwitchIfChanged (preFilter->getBypassParameter(), active != 2);
    setSwitchIfChanged (postFilter->getBypassParameter(), active != 1);

    if (active == 0)
        return;

    auto& engaged = active == 1 ? *postFilter : *preFilter;
    // Taking the smaller of r and 1 / r makes octaves up and down agree: at 44100 Hz and a cutoff
    // ratio of 0.5, r = 2 and r = 0.5 both give 11025 Hz.
    const auto cutoff = (float) (shiftFilterCutoffRatioParameter->get() * sampleRate * juce::jmin (r, 1.0 / r));
    setParameterIfChanged (engaged.getCutoffParameter(), cutoff);
    setParameterIfChanged (engaged.getSlopeParameter(), shiftFilterSlopeParameter->get());
}

void PsolaShifter::setParameterIfChanged (juce::RangedAudioParameter* parameter, float value)
{
    const auto& range = parameter->getNormalisableRange();
    const auto normalised = parameter->convertTo0to1 (juce::jlimit (range.start, range.end, value));

    auto& p = static_cast<juce::AudioProcessorParameter&> (*parameter);

    // Compared after normalising, the form in which the parameter stores its value, so rounding in
    // the conversion does not count as a change.
    if (! juce::approximatelyEqual (normalised, p.getValue()))
    {
        p.setValue (normalised);
        p.sendValueChangedMessageToListeners (normalised);
    }
}

//==============================================================================
void PsolaShifter::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const ScopedParentLock sl (*this);

    const auto numSamples = buffer.getNumSamples();

    // Without two voice channels the buffer is left as it came. A missing third channel is allowed
    // and is passed on as a null period pointer.
    if (buffer.getNumChannels() < 2 || numSamples == 0)
        return;

    // One copy serves all chunks of the block, so they share the same ratio, latency and fallback.
    PsolaGrainSynthesis::Settings settings;
    settings.pitchRatio = pitchRatio;
    settings.latency = latencySamples;
    settings.accurate = accurateMode;
    settings.resetPhase = resetPhaseParameter->get();
    settings.fallback = fallbackMode == 1 ? PsolaGrainSynthesis::Fallback::fixedFrequency
                                          : PsolaGrainSynthesis::Fallback::lastPitch;
    settings.fixedFallbackIncrement = fixedFallbackIncrement;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto* period = buffer.getNumChannels() > 2 ? buffer.getReadPointer (2) : nullptr;

    // Has to happen before the filters and the history: a NaN in a recursive filter's state would
    // spread to all later output.
    kelp::silenceUnplayableSamples (left, numSamples);
    kelp::silenceUnplayableSamples (right, numSamples);

    // A chunk longer than the history would read samples it has just overwritten.
    for (int start = 0; start < numSamples; start += PsolaGrainSynthesis::maxChunkLength)
    {
        // A block of 10000 samples runs as chunks of 4096, 4096 and 1808.
        const auto n = juce::jmin (PsolaGrainSynthesis::maxChunkLength, numSamples - start);
        processChunk (left + start, right + start, period != nullptr ? period + start : nullptr, n, settings);
    }
}

void PsolaShifter::processChunk (float* left, float* right, const float* period, int n,
                                 const PsolaGrainSynthesis::Settings& settings)
{
    // Wraps the caller's memory without copying, so the filters work in place on the same samples
    // that the synthesis reads and writes.
    float* channels[] = { left, right };
    juce::AudioBuffer<float> audio (channels, 2, n);

    // Runs before the history write, while positions still count from this chunk's first sample,
    // and before the loop below moves the formant ratio past the chunk's start.
    synthesis->placeMarksAndStartGrains (period, n, settings, formantRatio.getCurrentValue());

    // A filter that passes the audio through would only silence what processBlock already has.
    if (! preFilter->isPassingThrough())
        preFilter->processBlock (audio, noMidi);

    // Takes the pre-filtered samples. From here on left and right are free to be overwritten by
    // the output.
    synthesis->writeHistory (left, right, n, settings.latency);

    // The ratio must advance by n samples even if the dry shortcut is taken. If a ramp ends inside
    // the chunk, the remaining entries hold its final value.
    if (formantRatio.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
            formantRatioBuffer[(size_t) i] = formantRatio.isSmoothing() ? formantRatio.getNextValue()
                                                                        : formantRatio.getCurrentValue();
    }
    else
    {
        std::fill_n (formantRatioBuffer.begin(), n, formantRatio.getCurrentValue());
    }

    // Nothing shifted and the dry gain settled at 1: the output is the delayed input, and
    // the grains only need to move on.
    if (! dryGain.isSmoothing() && dryGain.getCurrentValue() == 1.0f && postFilter->isPassingThrough()
        && synthesis->copyDryIfExact (left, right, n, settings.latency))
    {
        // Read positions and start samples keep pace with the input, so a shift that begins later
        // continues from the right place in each grain.
        synthesis->advanceGrains (n, formantRatioBuffer.data());
        return;
    }

    // The post-filter sits between these two steps so that it low-passes the shifted voice but not
    // the dry signal mixed in afterwards.
    synthesis->overlapAdd (left, right, n, formantRatioBuffer.data());
    postFilter->processBlock (audio, noMidi);
    synthesis->mixDry (left, right, n, settings.latency, dryGain);
}
