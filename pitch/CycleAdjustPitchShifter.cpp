/*
 * Shifts a stereo voice in place by moving the read position of a delay line, steered for each
 * sample by a period and a ratio channel. processBlock picks a processSamples overload once per
 * block, and runSamples then walks the samples, handing each pair of delays to a callback that
 * pushes, reads and writes the audio. Parameter changes arrive through parameterValueChanged,
 * which updates the cached values or swaps the line. The line needs prepareToPlay before it holds
 * channels; until then blocks return untouched. Offsets and cross-fade position are members, so
 * splices carry on across block borders.
 */
#include "pitch/CycleAdjustPitchShifter.h"

#include "graph/ParameterText.h"
#include "graph/PlayableSamples.h"
#include "pitch/LagrangeDelayLine.h"

#include <cmath>

namespace
{
/** Audio that cannot be played back becomes silence before it enters the line, so that it
    can never come out again. */
double playableSample (float x) noexcept
{
    return kelp::isPlayableSample (x) ? (double) x : 0.0;
}
/** Writes sample i of both channels into the line and replaces it with the line's output
    at `delay`, or cross-faded from `previousDelay` while the fade runs. */
template <typename Line>
void passSample (Line& line, float* const (&audio)[2], int i, double delay, double previousDelay, double crossfadePosition)
{
    for (int k = 0; k < 2; ++k)
    {
        line.pushSample (k, playableSample (audio[k][i]));

        double out;

        if (crossfadePosition < 1.0)
        {
            // The first tap leaves the read pointer alone and the second moves it, so the pointer
            // advances once per pushed sample and both taps count their delay from the same place.
            const auto a = line.popSample (k, delay, false);
            const auto b = line.popSample (k, previousDelay, true);
            out = crossfadePosition * a + (1.0 - crossfadePosition) * b;
        }
        else
        {
            out = line.popSample (k, delay, true);
        }

        audio[k][i] = (float) out;
    }
}

} // namespace

CycleAdjustPitchShifter::CycleAdjustPitchShifter()
    : kelp::Processor (2, 1)
{
    auto pitchShift = std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "paramPitchShift", 1 }, "Pitch shift",
        juce::NormalisableRange<float> (-24.0f, 24.0f, 0.0f, 1.0f), 0.0f,
        kelp::floatAttributes().withLabel ("semitones").withStringFromValueFunction (kelp::twoDecimalText));
    auto crossfade = std::make_unique<juce::AudioParameterInt> (
        juce::ParameterID { "paramCrossfade", 1 }, "Crossfade", 1, 64, 64,
        juce::AudioParameterIntAttributes().withLabel ("samples"));
    auto latency = std::make_unique<juce::AudioParameterInt> (
        juce::ParameterID { "paramLatency", 1 }, "Latency", 5, 1024, 64,
        juce::AudioParameterIntAttributes().withLabel ("samples"));
    auto interpolation = std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { "paramInterpolation", 1 }, "Interpolation",
        juce::StringArray { "Nearest Neighbour", "Linear", "Lagrange" }, 1);

    // The plain pointers are taken before release() hands the parameters to the processor, which
    // owns them from then on.
    pitchShiftParameter = pitchShift.get();
    crossfadeParameter = crossfade.get();
    latencyParameter = latency.get();
    interpolationParameter = interpolation.get();

    addParameter (pitchShift.release());
    addParameter (crossfade.release());
    addParameter (latency.release());
    addParameter (interpolation.release());

    for (auto* parameter : getParameters())
        parameter->addListener (this);

    // Adding a listener reports no value, so each parameter is announced once by hand. This fills
    // the cached increment and latency and builds the first delay line, still unprepared because
    // the sample rate is 0.
    for (auto* parameter : getParameters())
        parameterValueChanged (parameter->getParameterIndex(), parameter->getValue());
}

CycleAdjustPitchShifter::~CycleAdjustPitchShifter()
{
    for (auto* parameter : getParameters())
        parameter->removeListener (this);
}

void CycleAdjustPitchShifter::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    const ScopedParentLock sl (*this);

    // Kept so that replaceDelayLine can prepare a later line the same way. The line has two
    // channels, as only the voice passes through it. A negative block size would turn into a huge
    // unsigned number, hence the limit.
    spec = { sampleRate, (juce::uint32) juce::jmax (0, maximumBlockSize), 2 };

    if (delayLine != nullptr)
    {
        delayLine->setMaximumDelayInSamples (maximumDelaySamples);
        delayLine->prepare (spec);
    }

    reset();
}

void CycleAdjustPitchShifter::reset()
{
    const ScopedParentLock sl (*this);

    if (delayLine != nullptr)
        delayLine->reset();

    crossfadePosition = 1.0;
    readOffset = previousReadOffset = 0.0;
    latencySamples = latencyParameter->get();
    setLatencySamples (latencySamples);
}

void CycleAdjustPitchShifter::parameterValueChanged (int parameterIndex, float)
{
    const ScopedParentLock sl (*this);

    if (parameterIndex == crossfadeParameter->getParameterIndex())
    {
        // The weight gained per sample: 64 samples give 1/64, while 1 sample gives 1.0, which
        // runSamples takes as a hard jump.
        crossfadeIncrement = 1.0 / (double) juce::jlimit (1, 64, crossfadeParameter->get());
    }
    else if (parameterIndex == latencyParameter->getParameterIndex())
    {
        latencySamples = latencyParameter->get();
        setLatencySamples (latencySamples);
    }
    else if (parameterIndex == interpolationParameter->getParameterIndex())
    {
        replaceDelayLine (interpolationParameter->getIndex());
    }
}

void CycleAdjustPitchShifter::replaceDelayLine (int interpolationIndex)
{
    using namespace juce::dsp::DelayLineInterpolationTypes;

    std::unique_ptr<DelayLineGeneric<double>> line;

    switch (interpolationIndex)
    {
        // The cases follow the order of the choice parameter's names; index 1 and unexpected
        // values give Linear.
        case 0:  line = std::make_unique<DelayLineImpl<double, None>>(); break;
        case 2:  line = std::make_unique<LagrangeDelayLine>(); break;
        default: line = std::make_unique<DelayLineImpl<double, Linear>>(); break;
    }

    line->setMaximumDelayInSamples (maximumDelaySamples);

    // Before the first prepareToPlay there is no valid spec, and prepareToPlay prepares the line
    // itself.
    if (spec.sampleRate > 0.0)
        line->prepare (spec);

    // The new line takes over only once it is set up, and the old one is deleted here. The read
    // offsets stay, so the drift goes on over an empty history.
    delayLine = std::move (line);
}

void CycleAdjustPitchShifter::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const ScopedParentLock sl (*this);

    // Unprepared, the line has no channels to write to.
    if (delayLine == nullptr || spec.sampleRate <= 0.0 || buffer.getNumChannels() < 4)
        return;

    // The Lagrange line's calls inline; the others go through the interface.
    if (auto* lagrange = dynamic_cast<LagrangeDelayLine*> (delayLine.get()))
        processSamples (*lagrange, buffer);
    else
        processSamples (*delayLine, buffer);
}

template <typename Line>
void CycleAdjustPitchShifter::processSamples (Line& line, juce::AudioBuffer<float>& buffer) noexcept
{
    runSamples (buffer, [&line] (float* const (&audio)[2], int i, double delay, double previousDelay, double crossfade)
    {
        passSample (line, audio, i, delay, previousDelay, crossfade);
    });
}

void CycleAdjustPitchShifter::processSamples (LagrangeDelayLine& line, juce::AudioBuffer<float>& buffer) noexcept
{
    if (! line.inStep())
    {
        // The explicit template argument selects the general version; a plain call would pick this
        // overload again and never end.
        processSamples<DelayLineGeneric<double>> (line, buffer);
        return;
    }

    // Both channels at once through a run that keeps the line's state in registers. A
    // negative delay keeps the coefficients of the previous read, which differ between the
    // channels of a cross-fade; such a sample goes through the line's own calls.
    LagrangeDelayLine::StereoRun run (line);

    runSamples (buffer, [&] (float* const (&audio)[2], int i, double delay, double previousDelay, double crossfade)
    {
        const auto crossfading = crossfade < 1.0;

        if (delay < 0 || (crossfading && previousDelay < 0))
        {
            // The run holds positions and coefficients in its own copies. They must be written
            // back before the line's own calls and fetched again after, or the two would disagree
            // on where to write and read. Example: latency 5, ratio 2 and no shift lower the delay
            // by 1 per sample, so after a jump at offset -1 the old tap reads at 4, 3, 2, 1, 0 and
            // then -1.
            run.save();
            passSample<DelayLineGeneric<double>> (line, audio, i, delay, previousDelay, crossfade);
            run.load();
            return;
        }

        const double in[2] { playableSample (audio[0][i]), playableSample (audio[1][i]) };

        if (crossfading)
        {
            double a[2], b[2];
            run.pushAndRead (in, delay, previousDelay, a, b);

            for (int k = 0; k < 2; ++k)
                audio[k][i] = (float) (crossfade * a[k] + (1.0 - crossfade) * b[k]);
        }
        else
        {
            double out[2];
            run.pushAndRead (in, delay, out);

            for (int k = 0; k < 2; ++k)
                audio[k][i] = (float) out[k];
        }
    });
}

template <typename PassSample>
void CycleAdjustPitchShifter::runSamples (juce::AudioBuffer<float>& buffer, PassSample&& pass) noexcept
{
    // Semitones to a frequency factor, read once per block: 12 gives 2, -12 gives 0.5.
    const auto shiftFactor = std::exp2 ((double) pitchShiftParameter->get() / 12.0);
    const auto* periods = buffer.getReadPointer (2);
    const auto* ratios = buffer.getReadPointer (3);
    float* const audio[] { buffer.getWritePointer (0), buffer.getWritePointer (1) };
    const auto numSamples = buffer.getNumSamples();

    // Locals, so that the loop keeps them in registers.
    const auto latency = (double) latencySamples;
    const auto increment = crossfadeIncrement;
    // A one-sample cross-fade has increment 1, so the fade starts out finished and the next sample
    // reads only the new position.
    const auto fadeStart = increment < 1.0 ? 0.0 : 1.0;
    auto offset = readOffset, previousOffset = previousReadOffset, crossfade = crossfadePosition;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto period = periods[i];
        const auto ratio = ratios[i];

        // Uses the offsets left by the sample before; the update below takes effect from the next
        // sample.
        pass (audio, i, latency + offset, latency + previousOffset, crossfade);

        // A non-finite period or ratio would poison the offsets for good; such a sample
        // passes like an unvoiced one.
        const auto voiced = period > 0.0f && std::isfinite (period) && std::isfinite (ratio);

        if (voiced)
        {
            const double p = period;
            // Ratio 1.01 without shift gives -0.01: the delay shrinks, so reading outruns writing
            // and the pitch rises. Both offsets take the same step, which keeps both taps at one
            // pitch during a fade.
            const auto step = 1.0 - (double) ratio * shiftFactor;
            offset += step;
            previousOffset += step;

            // No new jump starts while a fade runs, since it would replace the position being
            // faded out. The offset may leave the cycle meanwhile and is brought back after the
            // fade.
            if (crossfade < 1.0)
            {
                crossfade += increment;
            }
            else if (offset < 0.0)
            {
                previousOffset = offset;
                // The fewest whole periods that bring the offset to 0 or above: with period 100,
                // -0.5 becomes 99.5 and -250 becomes 50.
                offset += std::ceil (-offset / p) * p;
                crossfade = fadeStart;
            }
            else if (offset > p)
            {
                previousOffset = offset;
                // Several periods can go at once, for instance after the period has shrunk: with
                // period 100, 250 becomes 50. An offset of exactly one period stays.
                offset -= std::floor (offset / p) * p;
                crossfade = fadeStart;
            }
        }
        else if (crossfade < 1.0)
        {
            // Unvoiced samples hold both offsets still, so the voice plays at its own speed, but a
            // fade already begun still runs to its end.
            crossfade += increment;
        }
    }

    readOffset = offset;
    previousReadOffset = previousOffset;
    crossfadePosition = crossfade;
}
