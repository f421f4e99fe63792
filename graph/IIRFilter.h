#pragma once

#include "graph/KelpProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>
#include <vector>

namespace kelp
{
/*  A stereo IIR filter node of one of eight types, whose steepness (dB per octave) is
    realised as a cascade of first- and second-order sections designed by
    IIRCoefficientDesign (RBJ Audio EQ Cookbook biquads, bilinear first-order sections and
    Butterworth cascades, all through juce::dsp).

    No parameter change switches coefficients abruptly: every redesign builds a new cascade
    beside the running one and the output cross-fades linearly from the old cascade to the
    new one over "crossFadeTime" seconds (0.01 s until that parameter first reports a
    change). Designs arriving faster than blocks replace the newest, unheard cascade rather
    than stacking fades. "bypass" fades between filtered and unfiltered signal over a fixed
    50 ms; once bypassed the filter stops running.

    Parameters: "bypass"; "type" (only when the node offers two or more types); "cutoff"
    20..20000 Hz (logarithmic); "slope" 6..60 dB/oct in steps of 6; "q" 0.1..10; "gain"
    -24..24 dB; "crossFadeTime" 1/44100..0.5 s. "slope", "q" and "gain" exist only when an
    offered type uses them; which apply to the current type is published through the node
    base's enabled flags.

    Threads: prepareToPlay, processBlock and reset come from the audio graph; parameter
    reactions run on whichever thread changed the parameter (the enabled-flag update is
    posted to the message thread when that is another thread); coefficient design and the
    allocation of new sections happen on the changing thread, never in processBlock. A
    cascade that is done with (its fade-out ended, it was replaced unheard, or a reset
    dropped it) is retired, not freed: it goes into a lock-free queue that a timer on the
    message thread empties every retiredReleaseMilliseconds, freeing them there, so no
    thread that processes or automates the filter (the audio thread among them) ever frees
    one. Only when the message thread has not run for retiredCapacity retirements is a
    cascade freed where it retires. The
    parent's state lock is taken by prepareToPlay, processBlock, reset, the bypass and
    cross-fade-time reactions and the installation of a new design; the node's own lock
    for its running cascades is always taken inside it.

    Only channels 0 and 1 are filtered. Non-finite or huge input samples are filtered as
    silence.
*/
class IIRFilter : public Processor,
                  public juce::AudioProcessorParameter::Listener,
                  public juce::ChangeBroadcaster,
                  private juce::Timer
{
public:
    enum FilterType
    {
        Peak = 0,
        LowPass,
        HighPass,
        BandPass,
        LowPassButterworth,
        HighPassButterworth,
        LowShelf,
        HighShelf
    };

    /** Bits of the parameters that apply to a type. */
    enum ParameterBits { cutoffBit = 1, slopeBit = 2, qBit = 4, gainBit = 8 };

    /** All eight types, chosen with "type". */
    IIRFilter();

    /** Only the given types (in choice order); with a single type there is no "type"
        parameter. The product's shifter asks for LowPassButterworth alone. */
    explicit IIRFilter (const juce::Array<int>& typesToOffer);

    ~IIRFilter() override;

    static juce::String getTypeName (int type);
    static int getParameterMask (int type);

    /** 3000 -> "3.0k", 90 -> "90". */
    static juce::String cutoffToText (float value, int maximumLength = 0);
    /** "3.0k" -> 3000, "2K" -> 2000, "90" -> 90; no number ("inf" too, numberFromText) -> 0. */
    static float textToCutoff (const juce::String& text);

    /** The type the current parameter values select (the first offered type without a
        "type" parameter; Peak for an index beyond the offered types). */
    int getCurrentType() const;

    /** Marks which parameters apply to the current type. Message thread (or constructor). */
    void updateEnabledParameters();

    /** Designs sections for the current parameter values and installs them as the newest
        cascade. Any thread but the audio thread. */
    void updateCoefficients();

    juce::AudioParameterBool* getBypassParameter() const noexcept override { return bypassParameter; }
    juce::AudioParameterChoice* getTypeParameter() const noexcept          { return typeParameter; }
    juce::AudioParameterFloat* getCutoffParameter() const noexcept         { return cutoffParameter; }
    juce::AudioParameterFloat* getSlopeParameter() const noexcept          { return slopeParameter; }
    juce::AudioParameterFloat* getQParameter() const noexcept              { return qParameter; }
    juce::AudioParameterFloat* getGainParameter() const noexcept           { return gainParameter; }
    juce::AudioParameterFloat* getCrossFadeTimeParameter() const noexcept  { return crossFadeTimeParameter; }

    double getSampleRate() const noexcept { return sampleRate.load(); }

    /** Number of cascades running (1 when no fade is under way). */
    int getNumCascades() const;

    /** Number of cascades retired and not yet freed. */
    int getNumRetiredCascades() const;

    /** Frees the retired cascades. Message thread (the timer calls it), or any thread that
        neither processes nor automates the filter. */
    void releaseRetiredCascades();

    /** Length of the fade between filtered and unfiltered signal when "bypass" changes. */
    static constexpr double bypassRampSeconds = 0.05;

    /** The coefficient fade until "crossFadeTime" first reports a change. */
    static constexpr double initialCrossFadeSeconds = 0.01;

    static constexpr int retiredReleaseMilliseconds = 50;
    static constexpr int retiredCapacity = 1024;

    /** Coefficient fade length in seconds. */
    double getCrossFadeSeconds() const;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** Filters only the first `count` channels (1 or 2, 2 at first) and passes the others
        as they come: for a listener that reads only its first input. Message thread,
        before processing. */
    void setNumFilteredChannels (int count) noexcept { numFilteredChannels = juce::jlimit (1, 2, count); }

    /** True while a block would pass the audio through untouched (bypassed, no fade
        running), moving none of the filter's state. Under the parent's lock, as processBlock. */
    bool isPassingThrough() const { return ! bypassGain.isSmoothing() && isBypassed(); }
    using Processor::processBlock;
    void reset() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

private:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    struct Section
    {
        explicit Section (Coefficients::Ptr c);
        void reset();

        Coefficients::Ptr coefficients;
        juce::dsp::IIR::Filter<float> filters[2];
    };

    struct Cascade
    {
        std::vector<std::unique_ptr<Section>> sections;

        /** In place, channels 0 .. numChannels - 1 (at most 2). */
        void process (float* const* channels, int numChannels, int numSamples);
        /** From one set of channels into another; a cascade without sections copies. */
        void process (const float* const* source, float* const* destination, int numChannels, int numSamples);
        void reset();
    };

    /** The running cascades, newest first, and the fades between them; the retired ones.
        Vectors rather than JUCE arrays: JUCE shrinks an owned array's storage on removal,
        which would allocate on the audio thread whenever a fade completes. */
    struct CascadeCrossfader
    {
        juce::CriticalSection lock;
        bool isPrepared = false;
        juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
        double crossFadeSeconds = initialCrossFadeSeconds;
        float crossFadeIncrement = 1.0f / ((float) initialCrossFadeSeconds * 44100.0f);
        std::vector<std::unique_ptr<Cascade>> cascades;
        std::vector<float> fadeGains;
        // Written under `lock` (one writer at a time), read by the message thread alone.
        std::vector<std::unique_ptr<Cascade>> retired = std::vector<std::unique_ptr<Cascade>> ((size_t) retiredCapacity);
        juce::AbstractFifo retiredQueue { retiredCapacity };
        bool processedSinceUpdate = false;
        juce::AudioBuffer<float> inputCopy;
        juce::AudioBuffer<float> fadeScratch;

        void updateIncrement();
        /** Keeps a cascade that is done with for the message thread to free. */
        void retire (std::unique_ptr<Cascade> cascade);
        void reset();
        void process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
    };

    void timerCallback() override;
    void createParameters();
    bool isBypassed() const;
    int bypassRampSamples() const;

    juce::AudioParameterBool* bypassParameter = nullptr;
    juce::AudioParameterChoice* typeParameter = nullptr;
    juce::AudioParameterFloat* cutoffParameter = nullptr;
    juce::AudioParameterFloat* slopeParameter = nullptr;
    juce::AudioParameterFloat* qParameter = nullptr;
    juce::AudioParameterFloat* gainParameter = nullptr;
    juce::AudioParameterFloat* crossFadeTimeParameter = nullptr;

    // Atomic: the design step reads it on the changing thread while preparation may write it.
    std::atomic<double> sampleRate { 44100.0 };
    juce::Array<int> allowedTypes;
    juce::NormalisableRange<float> cutoffRange;
    juce::NormalisableRange<float> gainRange { -24.0f, 24.0f };
    CascadeCrossfader crossfader;
    juce::SmoothedValue<float> bypassGain;
    int numFilteredChannels = 2;

    // The dry block during a bypass ramp, sized in prepareToPlay.
    juce::AudioBuffer<float> dryCopy;

    JUCE_DECLARE_WEAK_REFERENCEABLE (IIRFilter)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IIRFilter)
};
} // namespace kelp
