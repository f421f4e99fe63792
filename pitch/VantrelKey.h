#pragma once

#include "graph/KelpProcessor.h"
#include "graph/PolledChangeBroadcaster.h"

#include <array>
#include <atomic>
#include <cstdint>

/*  Learns which pitch classes a singer uses, from the detected pitch period.

    Every voiced sample becomes a note number (69 = the reference pitch, one unit per
    semitone), smoothed by a moving average over "paramMovingAverage" ms. A sample counts
    for its pitch class when the average lies within "paramTolerance" cents of a semitone and
    the same class has held for "paramMinLength" ms; the counts form a histogram of time per
    class. A class is detected when its count exceeds "paramThreshold" (0..1) of all counted
    samples. This is the pitch-class profile idea of key finding (C. L. Krumhansl, Cognitive
    Foundations of Musical Pitch, 1990), counted in time rather than notes.

    Channels: input 0 is the pitch period in samples (voiced when above 0). The buffer passes
    unchanged except that non-finite values leave as -1 (unvoiced).

    Threads: processBlock on the audio thread; resetHistogram on the message thread;
    parameter reactions on the changing thread; all of them, prepareToPlay and reset take the
    parent's state lock, except a change of "paramThreshold", which needs no reaction.
    getDetectedNotes and the histogram may be read from any thread without the lock (each
    value is a single atomic, and a block's counts arrive together at its end). Change
    messages, delivered on the message thread, follow every change of the detected set,
    every reset and every histogram reset: resetHistogram sends its own; the others, which
    may come on the audio thread, only mark the change for the next
    sendPendingChangeMessage (see kelp::PolledChangeBroadcaster).
*/
class VantrelKey : public kelp::Processor,
                   public juce::AudioProcessorParameter::Listener,
                   public kelp::PolledChangeBroadcaster
{
public:
    static constexpr int numPitchClasses = 12;

    VantrelKey();
    ~VantrelKey() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override;
    std::unique_ptr<juce::Component> createDisplayComponent() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    /** Clears the histogram and the detected set, then sends a change message. */
    void resetHistogram();

    /** Bit n set while pitch class n (C = 0) is detected; bits 12-15 are 0. Any thread. */
    uint16_t getDetectedNotes() const noexcept { return detectedNotes.load (std::memory_order_relaxed); }

    /** Counted samples of one pitch class (0 outside 0..11), and of all of them. Any thread. */
    int64_t getHistogramCount (int pitchClass) const noexcept
    {
        return juce::isPositiveAndBelow (pitchClass, numPitchClasses)
                   ? histogram[(size_t) pitchClass].load (std::memory_order_relaxed) : 0;
    }
    int64_t getHistogramTotal() const noexcept { return histogramTotal.load (std::memory_order_relaxed); }

    /** Pitch class of the run being timed, -1 when none. Any thread. */
    int getCurrentNote() const noexcept { return currentNote.load (std::memory_order_relaxed); }

    /** Frequency of note 69 in Hz. */
    void setReferencePitch (double hz);
    double getReferencePitch() const noexcept { return referencePitch.load (std::memory_order_relaxed); }

    juce::AudioParameterFloat* getThresholdParameter() const noexcept     { return thresholdParameter; }
    juce::AudioParameterFloat* getMovingAverageParameter() const noexcept { return movingAverageParameter; }
    juce::AudioParameterFloat* getMinLengthParameter() const noexcept     { return minLengthParameter; }
    juce::AudioParameterFloat* getToleranceParameter() const noexcept     { return toleranceParameter; }

private:
    void restartMovingAverage();
    void updateMinLength();
    void updateNoteSet();
    int msToSamples (float ms) const;
    int movingAverageLength() const { return juce::jmax (1, msToSamples (movingAverageParameter->get())); }

    juce::AudioParameterFloat* thresholdParameter = nullptr;
    juce::AudioParameterFloat* movingAverageParameter = nullptr;
    juce::AudioParameterFloat* minLengthParameter = nullptr;
    juce::AudioParameterFloat* toleranceParameter = nullptr;

    double sampleRate = -1.0;
    std::atomic<double> referencePitch { 440.0 };
    std::atomic<int64_t> histogramTotal { 0 };
    std::array<std::atomic<int64_t>, numPitchClasses> histogram {};
    double averageSum = 0.0;
    int32_t averageCount = 0;
    juce::Array<double> averageWindow;
    int32_t averageWriteIndex = 0;
    std::atomic<uint16_t> detectedNotes { 0 };
    std::atomic<int32_t> currentNote { -1 };
    int32_t runLength = 0;
    int32_t minLengthSamples = 0;
    float tolerance = 0.3f;   // semitones

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelKey)
};
