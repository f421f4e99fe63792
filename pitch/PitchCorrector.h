#pragma once

#include "graph/KelpProcessor.h"
#include "graph/PolledChangeBroadcaster.h"
#include "pitch/NearestInteger.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

/*  Turns the detected pitch period into a correction ratio towards the nearest allowed note.

    Per sample it finds the note the voice is nearest to (note numbers: 69 = the reference
    pitch, one unit per semitone, pitch class = note mod 12 with C = 0), moves it to the
    nearer enabled pitch class when its own is switched off, and glides the ratio (target
    frequency / detected frequency) towards that note with a half-life in milliseconds. The
    half-life restarts at "paramSpeed" on every note change and relaxes, with the half-life
    "paramHumanizeRate", towards the humanised time: "paramSpeed" plus
    "paramHumanizeAmount" times one of the two deltas (longer for a positive amount, shorter
    down to 0 for a negative one). "paramStrength" is an exponent on the ratio (0 = none,
    1 = full correction).

    Channels: input 0 is the pitch period in samples (unvoiced when not above 0 or not
    finite); output 0 passes it on (non-finite values as -1), output 1 is the correction
    ratio, exactly 1 for an unvoiced sample.

    Threads: processBlock on the audio thread, no lock of its own. Parameter reactions and
    setReferencePitch may come from any thread; what they share with the audio thread are
    single atomics, which a block reads once at its start. getCurrentNote may be read from
    any thread. A block in which the note changed (a voiced-to-unvoiced step included) and a
    reset only store the note and mark the change; the listeners hear of it on the message
    thread at the next sendPendingChangeMessage (see kelp::PolledChangeBroadcaster).
*/
class PitchCorrector : public kelp::Processor,
                       public juce::AudioProcessorParameter::Listener,
                       public kelp::PolledChangeBroadcaster
{
public:
    static constexpr int numNotes = 12;

    PitchCorrector();
    ~PitchCorrector() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    /** The note being corrected to, -1 while unvoiced. Any thread. */
    int getCurrentNote() const noexcept { return currentNote.load (std::memory_order_relaxed); }

    /** Frequency of note 69 in Hz. Any thread. */
    void setReferencePitch (double hz) noexcept { referencePitch.store (hz, std::memory_order_relaxed); }
    double getReferencePitch() const noexcept   { return referencePitch.load (std::memory_order_relaxed); }

    juce::AudioParameterFloat* getSpeedParameter() const noexcept                 { return speedParameter; }
    juce::AudioParameterFloat* getStrengthParameter() const noexcept              { return strengthParameter; }
    juce::AudioParameterFloat* getHumanizeAmountParameter() const noexcept        { return humanizeAmountParameter; }
    juce::AudioParameterFloat* getHumanizeRateParameter() const noexcept          { return humanizeRateParameter; }
    juce::AudioParameterFloat* getHumanizePositiveDeltaParameter() const noexcept { return humanizePositiveDeltaParameter; }
    juce::AudioParameterFloat* getHumanizeNegativeDeltaParameter() const noexcept { return humanizeNegativeDeltaParameter; }
    juce::AudioParameterBool* getNoteEnableParameter (int pitchClass) const noexcept
    {
        return juce::isPositiveAndBelow (pitchClass, numNotes) ? noteEnableParameters[(size_t) pitchClass] : nullptr;
    }

    /** The note to correct to for a fractional note number: the nearest note (halves to the
        even one) or, when its pitch class is off, the nearer enabled one measured from the
        fractional note, the lower one on a tie. With every class off (noNoteEnabled, or no
        class found on) the nearest note stands. isOn (pitchClass 0..11) says whether a
        class is switched on. fractionalNote must be finite and well inside the int range. */
    template <typename IsOn>
    static int chooseNote (double fractionalNote, bool noNoteEnabled, IsOn&& isOn)
    {
        const auto nearest = (int) NearestInteger::nearbyint (fractionalNote);

        if (noNoteEnabled || isOn (pitchClassOf (nearest)))
            return nearest;

        int up = nearest, down = nearest;
        bool foundUp = false, foundDown = false;

        for (int step = 1; step < numNotes && ! foundUp; ++step)
            foundUp = isOn (pitchClassOf (up = nearest + step));

        for (int step = 1; step < numNotes && ! foundDown; ++step)
            foundDown = isOn (pitchClassOf (down = nearest - step));

        // Switches read while another thread turns the last one off can all be off before
        // noNoteEnabled says so; the nearest note is the only sane answer then. (Any other
        // class that is on is found in both directions.)
        if (! foundUp || ! foundDown)
            return nearest;

        return (fractionalNote - down) > (up - fractionalNote) ? up : down;
    }

    static int pitchClassOf (int note) noexcept { return ((note % numNotes) + numNotes) % numNotes; }

private:
    float humanisedTime() const;
    void updateTimeCoefficient();

    juce::AudioParameterFloat* speedParameter = nullptr;
    juce::AudioParameterFloat* strengthParameter = nullptr;
    juce::AudioParameterFloat* humanizeAmountParameter = nullptr;
    juce::AudioParameterFloat* humanizeRateParameter = nullptr;
    juce::AudioParameterFloat* humanizePositiveDeltaParameter = nullptr;
    juce::AudioParameterFloat* humanizeNegativeDeltaParameter = nullptr;
    std::array<juce::AudioParameterBool*, numNotes> noteEnableParameters {};

    double sampleRate = 44100.0;
    std::atomic<double> referencePitch { 440.0 };
    double currentRatio = 1.0;                  // smoothed ratio before the strength exponent
    std::atomic<int32_t> currentNote { -1 };
    double currentTime = 20.0;                  // half-life in ms for the next sample
    std::atomic<double> targetTime { 20.0 };    // what currentTime relaxes towards
    std::atomic<float> timeCoefficient { 0.0f };
    std::atomic<bool> noNoteEnabled { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchCorrector)
};
