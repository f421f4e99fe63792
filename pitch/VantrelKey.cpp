/*
 * Listens to a stream of pitch periods and works out which of the twelve pitch classes are in use.
 * In processBlock each voiced period becomes a note number, a moving average smooths it, and an
 * average close enough to a whole note extends that pitch class's run. Once a run is long enough
 * its samples are counted in a histogram, and updateNoteSet turns the classes above the threshold
 * into a bit set. Unvoiced or off-pitch samples restart the average and end the run. Writers hold
 * the parent's lock; results are published through atomics.
 */
#include "pitch/VantrelKey.h"

#include "graph/ParameterText.h"
#include "pitch/MusicalNotes.h"
#include "pitch/NearestInteger.h"
#include "pitch/VantrelKeyDisplay.h"

#include <cmath>
#include <limits>

VantrelKey::VantrelKey()
    : kelp::Processor (1, 1)
{
    auto makeFloat = [] (const juce::String& id, const juce::String& name, float start, float end, float defaultValue,
                         juce::AudioParameterFloatAttributes attributes)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                            juce::NormalisableRange<float> (start, end), defaultValue,
                                                            attributes);
    };

    const auto oneDecimal = [] (const juce::String& label)
    {
        return kelp::floatAttributes().withLabel (label).withStringFromValueFunction (kelp::oneDecimalText);
    };

    auto threshold = makeFloat ("paramThreshold", "Threshold", 0.0f, 1.0f, 0.2f,
                                kelp::floatAttributes().withLabel ("%")
                                    .withStringFromValueFunction (kelp::percentOneDecimalText)
                                    .withValueFromStringFunction (kelp::percentFromText));
    auto movingAverage = makeFloat ("paramMovingAverage", "Moving Average", 0.0f, 4000.0f, 20.0f, oneDecimal ("ms"));
    auto minLength = makeFloat ("paramMinLength", "Min Note Length", 0.0f, 4000.0f, 20.0f, oneDecimal ("ms"));
    auto toleranceCents = makeFloat ("paramTolerance", "Tolerance", 1.0f, 50.0f, 30.0f, oneDecimal ("cents"));

    // The plain pointers are taken before release gives the parameters to the processor.
    thresholdParameter = threshold.get();
    movingAverageParameter = movingAverage.get();
    minLengthParameter = minLength.get();
    toleranceParameter = toleranceCents.get();

    addParameter (threshold.release());
    addParameter (movingAverage.release());
    addParameter (minLength.release());
    addParameter (toleranceCents.release());

    // Runs after addParameter, which assigns the indices that parameterValueChanged compares.
    // Calling it by hand derives the tolerance and lengths from the defaults.
    for (auto* parameter : getParameters())
    {
        parameter->addListener (this);
        parameterValueChanged (parameter->getParameterIndex(), parameter->getValue());
    }
}

VantrelKey::~VantrelKey()
{
    for (auto* parameter : getParameters())
        parameter->removeListener (this);
}

std::unique_ptr<juce::Component> VantrelKey::createDisplayComponent()
{
    return std::make_unique<VantrelKeyDisplay> (*this);
}

// 20 ms at 44100 Hz gives 882 samples. Until a sample rate is known every length is 0.
int VantrelKey::msToSamples (float ms) const
{
    return sampleRate > 0.0 ? juce::roundToInt (ms / 1000.0 * sampleRate) : 0;
}

// processBlock loads the value once, so a change applies from the next block. Notes already in the
// averaging window keep the old reference until they drop out.
void VantrelKey::setReferencePitch (double hz)
{
    const ScopedParentLock sl (*this);
    referencePitch.store (hz, std::memory_order_relaxed);
}

void VantrelKey::prepareToPlay (double newSampleRate, int)
{
    const ScopedParentLock sl (*this);
    // Must precede the next two calls, which convert milliseconds to samples with it.
    sampleRate = newSampleRate;
    updateMinLength();
    reset();
}

// Forgets the note being followed but keeps the histogram and the detected set; resetHistogram
// clears those.
void VantrelKey::reset()
{
    const ScopedParentLock sl (*this);
    currentNote.store (-1, std::memory_order_relaxed);
    runLength = 0;
    restartMovingAverage();
    markChanged();
}

// The current note and its run are left alone, so a held note that has passed the minimum length
// is counted again from the next sample.
void VantrelKey::resetHistogram()
{
    const ScopedParentLock sl (*this);
    detectedNotes.store (0, std::memory_order_relaxed);
    histogramTotal.store (0, std::memory_order_relaxed);

    for (auto& count : histogram)
        count.store (0, std::memory_order_relaxed);

    sendChangeMessage();
}

void VantrelKey::parameterValueChanged (int parameterIndex, float)
{
    // The threshold is read where it is used and needs no reaction. Its changes come from
    // the detection-amount mapper inside the host parameter's listener call, and taking
    // the state lock there would order it after that listener lock, against the graph
    // presets, which set the mapper's range under the state lock.
    if (parameterIndex == thresholdParameter->getParameterIndex())
        return;

    // A threshold change has already returned above; it takes effect when the next block ends with
    // updateNoteSet.
    const ScopedParentLock sl (*this);

    if (parameterIndex == movingAverageParameter->getParameterIndex())
    {
        restartMovingAverage();
    }
    else if (parameterIndex == minLengthParameter->getParameterIndex())
    {
        updateMinLength();
    }
    else if (parameterIndex == toleranceParameter->getParameterIndex())
    {
        // Cents become semitones, the unit of note numbers: 30 gives 0.3. Counts already in the
        // histogram are not judged again.
        tolerance = toleranceParameter->get() / 100.0f;
        updateNoteSet();
    }
}

void VantrelKey::updateMinLength()
{
    minLengthSamples = msToSamples (minLengthParameter->get());
}

void VantrelKey::restartMovingAverage()
{
    // reset and processBlock call this while holding the same lock, so the lock has to be
    // re-entrant.
    const ScopedParentLock sl (*this);
    averageSum = 0.0;
    averageCount = 0;
    // Old contents do no harm: with the count at 0, no slot is read before it has been written
    // again. Resizing may move the storage, so pointers into it must be fetched anew.
    averageWindow.resize (movingAverageLength());
    averageWriteIndex = 0;
}

// Bit i stands for pitch class i, so classes 0, 4 and 7 give 1 + 16 + 128 = 145. An empty
// histogram gives an empty set.
void VantrelKey::updateNoteSet()
{
    const auto total = histogramTotal.load (std::memory_order_relaxed);
    uint16_t notes = 0;

    if (total > 0)
    {
        // The share is cut to a whole count and has to be exceeded: with 1000 samples counted and
        // a threshold of 0.2, a class needs 201, not 200.
        const auto limit = (int64_t) ((float) total * thresholdParameter->get());

        for (int i = 0; i < numPitchClasses; ++i)
            if (histogram[(size_t) i].load (std::memory_order_relaxed) > limit)
                notes = (uint16_t) (notes | (1u << i));
    }

    // Announces real changes, not every block.
    if (notes != detectedNotes.load (std::memory_order_relaxed))
    {
        detectedNotes.store (notes, std::memory_order_relaxed);
        markChanged();
    }
}

void VantrelKey::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const ScopedParentLock sl (*this);

    // Channel 0 is cleaned as the loop below reads it.
    for (int ch = 1; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = std::isfinite (samples[i]) ? samples[i] : -1.0f;
    }

    if (buffer.getNumChannels() < 1)
        return;

    auto* periods = buffer.getWritePointer (0);
    const auto reference = referencePitch.load (std::memory_order_relaxed);
    auto windowLength = averageWindow.size();
    auto* window = averageWindow.getRawDataPointer();
    auto note = currentNote.load (std::memory_order_relaxed);
    // The detector's period holds for many samples: its note is computed once for a run.
    auto lastPeriod = 0.0f;
    // The starting period of 0 never equals a voiced one, so the first voiced sample of a block
    // computes its note.
    auto lastNote = 0.0f;

    // The running state in locals, so that the loop keeps it in registers; the counts reach
    // the histogram's atomics once, after the block.
    auto sum = averageSum;
    auto count = averageCount;
    auto writeIndex = averageWriteIndex;
    auto run = runLength;
    const auto minimumRun = minLengthSamples;
    const auto toleranceSemitones = tolerance;
    std::array<int64_t, numPitchClasses> counted {};

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        auto period = periods[i];

        // The replacement is also written to the channel, so the output carries -1 there; finite
        // periods pass through unchanged.
        if (! std::isfinite (period))
            periods[i] = period = -1.0f;

        if (period > 0.0f)
        {
            if (period != lastPeriod)
            {
                lastPeriod = period;
                lastNote = (float) MusicalNotes::noteNumberFromHz (sampleRate / period, reference);
            }

            const auto sampleNote = lastNote;

            // Once the window is full, the slot about to be overwritten holds the oldest note, so
            // it leaves the sum first. With three slots holding 60, 60 and 63, a new 63 makes 183
            // - 60 + 63 = 186, an average of 62.
            if (count >= windowLength)
                sum -= window[writeIndex];

            window[writeIndex] = sampleNote;

            if (++writeIndex >= windowLength)
                writeIndex = 0;

            sum += sampleNote;

            if (count < windowLength)
                ++count;

            // While the window fills, the divisor is the number of notes so far, at least 1 here,
            // so the average is usable from the first voiced sample.
            const auto average = (float) (sum / count);

            // A note below 0 (or no number at all, before preparation) has no pitch class:
            // it is passed over like an unvoiced sample.
            if (average >= -0.5f && average < 1.0e6f)
            {
                const auto nearest = (int) NearestInteger::nearbyint (average);

                // With a tolerance of 0.3, an average of 60.25 counts as note 60, while 60.4 is
                // rejected and falls through to the restart below, as an unvoiced sample does.
                if (nearest >= 0 && std::abs (average - (float) nearest) <= toleranceSemitones)
                {
                    const auto pitchClass = nearest % numPitchClasses;

                    if (pitchClass == note)
                    {
                        // Stops at the largest value, since overflow of a signed integer is
                        // undefined.
                        if (run < std::numeric_limits<int32_t>::max())
                            ++run;
                    }
                    else
                    {
                        note = pitchClass;
                        run = 1;
                    }

                    // Samples before the minimum is reached are not credited later: with a minimum
                    // of 882, a run of 1000 adds 119.
                    if (run >= minimumRun)
                        ++counted[(size_t) pitchClass];

                    // Skips the restart below, which is for samples that gave no note.
                    continue;
                }
            }
        }

        // A restart right after another changes nothing, unless the window's length has.
        if (count > 0 || averageWindow.size() != movingAverageLength())
        {
            // The restart works on the members, so the local copies have to be loaded again, or
            // the loop would go on with the old sum and position.
            restartMovingAverage();
            sum = averageSum;
            count = averageCount;
            writeIndex = averageWriteIndex;

            // The restart picks up a window length changed since the last one.
            windowLength = averageWindow.size();
            window = averageWindow.getRawDataPointer();
        }

        // The run needs no clearing: no pitch class equals -1, so the next accepted sample starts
        // again at 1.
        note = -1;
    }

    averageSum = sum;
    averageCount = count;
    averageWriteIndex = writeIndex;
    runLength = run;

    int64_t total = 0;

    for (size_t pitchClass = 0; pitchClass < counted.size(); ++pitchClass)
    {
        if (counted[pitchClass] > 0)
        {
            auto& bin = histogram[pitchClass];
            // A separate load and store is enough because resetHistogram, which also writes the
            // bins, holds the same lock.
            bin.store (bin.load (std::memory_order_relaxed) + counted[pitchClass], std::memory_order_relaxed);
            total += counted[pitchClass];
        }
    }

    if (total > 0)
        histogramTotal.store (histogramTotal.load (std::memory_order_relaxed) + total, std::memory_order_relaxed);

    currentNote.store (note, std::memory_order_relaxed);
    // Follows the new counts and total, which it reads. It also runs when nothing was counted, so
    // that a moved threshold is noticed.
    updateNoteSet();
}
