/*
 * Glides a correction ratio towards the nearest enabled note, one sample at a time, from a track
 * of pitch periods. Parameter callbacks turn the knobs into single atomics (the relaxation target,
 * its coefficient and the all-notes-off flag), and processBlock reads these once per block beside
 * the parameters it takes directly. The note, the smoothed ratio and the current half-life carry
 * over from block to block; prepareToPlay sets the sample rate before anything derived from it,
 * then reset puts that state back to unvoiced.
 */
#include "pitch/PitchCorrector.h"

#include "graph/ParameterText.h"
#include "pitch/MusicalNotes.h"

#include <cmath>
#include <limits>

namespace
{
// ln 0.5 / ln 0.2: puts 100 ms at the centre of a 0..500 ms knob.
const float speedSkew = (float) (std::log (0.5) / std::log (0.2));

// The interval of 0 in the range makes the parameter continuous, and skew bends the knob's travel
// only, not the values it can take.
std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, const juce::String& name,
                                                      float start, float end, float skew, float defaultValue,
                                                      const juce::String& label,
                                                      std::function<juce::String (float, int)> text)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (start, end, 0.0f, skew), defaultValue,
        kelp::floatAttributes().withLabel (label).withStringFromValueFunction (std::move (text)));
}

// Factor by which a distance shrinks per sample so that it halves every halfLifeMs. At 44100 Hz,
// 20 ms is 882 samples, so the factor is exp (-ln 2 / 882), about 0.99921.
double halfLifeFactor (double halfLifeMs, double sampleRate) noexcept
{
    // A half-life of (nearly) 0 returns 0, which makes the glide land on its target in one sample
    // and keeps the division away from 0.
    return halfLifeMs > 0.001 ? std::exp (-std::log (2.0) / (halfLifeMs / 1000.0 * sampleRate)) : 0.0;
}
} // namespace

PitchCorrector::PitchCorrector()
    : kelp::Processor (1, 1)
{
    auto speed = makeFloat ("paramSpeed", "Speed", 0.0f, 500.0f, speedSkew, 20.0f, "ms", kelp::twoDecimalText);
    auto strength = makeFloat ("paramStrength", "Strength", 0.0f, 1.0f, 1.0f, 1.0f, {}, kelp::threeDecimalText);
    auto amount = makeFloat ("paramHumanizeAmount", "Humanize Amount", -1.0f, 1.0f, 1.0f, 0.0f, {}, kelp::threeDecimalText);
    auto rate = makeFloat ("paramHumanizeRate", "Humanize Rate", 0.0f, 2000.0f, 0.5f, 500.0f, "ms", kelp::twoDecimalText);
    auto positive = makeFloat ("paramHumanizePositiveSpeedDelta", "Humanize delta for positive amount",
                               0.0f, 500.0f, speedSkew, 20.0f, "ms", kelp::twoDecimalText);
    auto negative = makeFloat ("paramHumanizeNegativeSpeedDelta", "Humanize delta for negative amount",
                               0.0f, 500.0f, speedSkew, 20.0f, "ms", kelp::twoDecimalText);

    // The raw pointers are taken while the unique_ptrs still own the parameters; after release()
    // below, get() would return null.
    speedParameter = speed.get();
    strengthParameter = strength.get();
    humanizeAmountParameter = amount.get();
    humanizeRateParameter = rate.get();
    humanizePositiveDeltaParameter = positive.get();
    humanizeNegativeDeltaParameter = negative.get();

    addParameter (speed.release());
    addParameter (strength.release());
    addParameter (amount.release());
    addParameter (rate.release());
    addParameter (positive.release());
    addParameter (negative.release());

    // The twelve switches are added one after another, so their parameter indexes are consecutive.
    // parameterValueChanged relies on that when it tests for a range of indexes.
    for (int n = 0; n < numNotes; ++n)
    {
        auto note = std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "paramNoteEnable_" + juce::String (n), 1 },
                                                                 "Enable note " + juce::String (MusicalNotes::sharpNames[(size_t) n]), true);
        noteEnableParameters[(size_t) n] = note.get();
        addParameter (note.release());
    }

    for (auto* parameter : getParameters())
        parameter->addListener (this);
}

PitchCorrector::~PitchCorrector()
{
    // The base class owns the parameters and they outlive this destructor, so they must not keep a
    // pointer to this listener.
    for (auto* parameter : getParameters())
        parameter->removeListener (this);
}

// The half-life that a held note relaxes to. With speed 20 ms and amount 0.5, a positive delta of
// 40 ms gives 40 ms; with amount -0.5, a negative delta of 100 ms would give -30 ms and is held at
// 0.
float PitchCorrector::humanisedTime() const
{
    const auto amount = humanizeAmountParameter->get();
    const auto speed = speedParameter->get();

    if (amount > 0.0f)
        return speed + amount * humanizePositiveDeltaParameter->get();

    if (amount < 0.0f)
        return juce::jmax (speed + amount * humanizeNegativeDeltaParameter->get(), 0.0f);

    return speed;
}

// The coefficient counts in samples, so it depends on the sample rate as well as on the knob. At
// 500 ms and 44100 Hz, the distance to the target time halves every 22050 samples.
void PitchCorrector::updateTimeCoefficient()
{
    const auto rateMs = (double) humanizeRateParameter->get();
    timeCoefficient.store ((float) halfLifeFactor (rateMs, sampleRate), std::memory_order_relaxed);
}

void PitchCorrector::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    updateTimeCoefficient();
    reset();
}

// With the note at -1, the next voiced sample normally counts as a note change, so its glide
// starts from a ratio of 1 with the half-life of "paramSpeed".
void PitchCorrector::reset()
{
    currentNote.store (-1, std::memory_order_relaxed);
    currentRatio = 1.0;
    currentTime = speedParameter->get();
    targetTime.store (humanisedTime(), std::memory_order_relaxed);
    markChanged();
}

// Refreshes only what is derived from the changed parameter and ignores the value passed in.
// Strength needs no branch because processBlock reads it directly.
void PitchCorrector::parameterValueChanged (int parameterIndex, float)
{
    if (parameterIndex == humanizeRateParameter->getParameterIndex())
    {
        updateTimeCoefficient();
    }
    else if (parameterIndex == speedParameter->getParameterIndex()
             || parameterIndex == humanizeAmountParameter->getParameterIndex()
             || parameterIndex == humanizePositiveDeltaParameter->getParameterIndex()
             || parameterIndex == humanizeNegativeDeltaParameter->getParameterIndex())
    {
        targetTime.store (humanisedTime(), std::memory_order_relaxed);
    }
    else if (parameterIndex >= noteEnableParameters.front()->getParameterIndex()
             && parameterIndex <= noteEnableParameters.back()->getParameterIndex())
    {
        // The assignment inside the condition is intended: the loop stops at the first switch that
        // is on, and anyOn stays false only when none is.
        bool anyOn = false;

        for (auto* note : noteEnableParameters)
            if ((anyOn = note->get()))
                break;

        noNoteEnabled.store (! anyOn, std::memory_order_relaxed);
    }
}

void PitchCorrector::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (buffer.getNumChannels() < 2)
        return;

    // What other threads may change is read once for the block.
    const auto exponent = strengthParameter->get();
    const auto reference = referencePitch.load (std::memory_order_relaxed);
    const auto noneEnabled = noNoteEnabled.load (std::memory_order_relaxed);
    const auto relaxTo = targetTime.load (std::memory_order_relaxed);
    const auto relaxCoefficient = (double) timeCoefficient.load (std::memory_order_relaxed);
    const auto speed = (double) speedParameter->get();
    // One copy of the switches serves the whole block. The note cached for a repeated period would
    // otherwise go stale if a switch moved halfway.
    std::array<bool, numNotes> enabled {};

    for (size_t n = 0; n < enabled.size(); ++n)
        enabled[n] = noteEnableParameters[n]->get();

    const auto isOn = [&enabled] (int pitchClass) { return enabled[(size_t) pitchClass]; };

    auto* periods = buffer.getWritePointer (0);
    auto* ratios = buffer.getWritePointer (1);
    auto note = currentNote.load (std::memory_order_relaxed);
    bool noteChanged = false;

    // The period, the half-life and the ratio often repeat from one sample to the next:
    // what follows from the period (its note, the target and their ratio) is worked out
    // again only when it changes, the half-life's factor only when the half-life does, and
    // a power of 1 is its base (exactly, for every finite base).
    auto lastPeriod = std::numeric_limits<float>::quiet_NaN();
    auto periodVoiced = false;
    int lastTarget = 0;
    double lastTargetRatio = 0.0;
    // NaN differs from everything, itself included, so the caches that start as NaN are filled on
    // their first use.
    double lastHalfLife = std::numeric_limits<double>::quiet_NaN(), lastFactor = 0.0;
    float lastBase = std::numeric_limits<float>::quiet_NaN(), lastPower = 0.0f;
    auto ratio = currentRatio;
    auto time = currentTime;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto period = periods[i];
        auto voiced = period > 0.0f && std::isfinite (period);

        if (voiced)
        {
            if (period != lastPeriod)
            {
                lastPeriod = period;
                // A period of 100 samples at 44100 Hz is 441 Hz, which is note 69.04 for a 440 Hz
                // reference. With note 69 enabled, the target ratio becomes 440 / 441, about
                // 0.9977.
                const auto frequency = sampleRate / period;
                const auto fractionalNote = MusicalNotes::noteNumberFromHz (frequency, reference);

                // Guards the int conversion against a reference pitch that is not a frequency.
                periodVoiced = std::abs (fractionalNote) < 1.0e6;

                if (periodVoiced)
                {
                    lastTarget = chooseNote (fractionalNote, noneEnabled, isOn);
                    lastTargetRatio = MusicalNotes::hzFromNoteNumber (lastTarget, reference) / frequency;
                }
            }

            voiced = periodVoiced;
        }

        if (! voiced)
        {
            if (! std::isfinite (period))
                periods[i] = -1.0f;

            // Unvoiced samples restart the glide from 1. The half-life is left as it stands, since
            // the note change at the next voiced sample replaces it with the speed.
            ratios[i] = 1.0f;
            noteChanged = noteChanged || note != -1;
            note = -1;
            ratio = 1.0;
            continue;
        }

        double halfLife;

        // A held note goes on with its relaxing half-life, while a new note starts again from the
        // speed setting.
        if (lastTarget == note)
        {
            halfLife = time;
        }
        else
        {
            halfLife = speed;
            noteChanged = true;
            note = lastTarget;
        }

        if (halfLife != lastHalfLife)
        {
            lastHalfLife = halfLife;
            lastFactor = halfLifeFactor (halfLife, sampleRate);
        }

        const auto targetRatio = lastTargetRatio;
        // One step of the exponential glide: the distance to the target is multiplied by the
        // factor. From 1.0 towards 1.06, a factor of 0.5 gives 1.03, and a factor of 0 gives 1.06
        // at once.
        ratio = (ratio - targetRatio) * lastFactor + targetRatio;

        const auto base = (float) ratio;

        if (exponent == 1.0f && std::isfinite (base))
        {
            ratios[i] = base;
        }
        else
        {
            if (base != lastBase || base == 0.0f)   // a zero's sign is not compared
            {
                lastBase = base;
                lastPower = std::pow (base, exponent);
            }

            ratios[i] = lastPower;
        }

        // Relaxes the half-life for the next sample, so the sample on which the note changed still
        // uses the plain speed.
        time = (halfLife - relaxTo) * relaxCoefficient + relaxTo;
    }

    currentRatio = ratio;
    currentTime = time;
    currentNote.store (note, std::memory_order_relaxed);

    // Several note changes within a block are marked once, after the final note has been stored
    // for readers to pick up.
    if (noteChanged)
        markChanged();
}
