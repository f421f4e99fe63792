#pragma once

#include "graph/KelpProcessor.h"
#include "pitch/PitchDetectorLagWindow.h"

#include <juce_dsp/juce_dsp.h>

/*  The pitch detector node ("pitchDetector"): tracks the period of a single voice and turns
    its two output channels into pitch-period channels.

    Input channel 0 is analysed (channel 1 is ignored). Output channel 0 is the correction
    track, output channel 1 the shifting track; they differ only in their minimum note
    length. Every output sample is either the period in samples at the host rate (a finite
    value of at least 2) or -1 when no pitch is tracked.

    The analysis runs at one fixed rate: 44100 Hz while "paramRunAt44100" is on (the input
    is resampled to it with 4-point Lagrange interpolation and the period tracks are
    resampled back linearly and scaled by hostRate / 44100), else the host rate. Blocks are
    split into chunks of at most min(32768, 32768 x hostRate / analysisRate) - 10 samples,
    so the result depends on the chunking, never on how the host sizes its blocks (at
    44100 Hz the output is bit-identical for every block size).

    The analysis is a time-domain difference-function tracker (the squared difference
    function of de Cheveigné & Kawahara's YIN, kept as running sums by three lag windows):
      - detection: on a low-passed, decimated copy, the first valley of d(L) over the lag
        range "paramMinL".."paramMaxL", verified at the full rate; runs while no pitch is
        tracked;
      - tracking: "paramN" lags around the current period, followed one lag at a time and
        refined by parabolic interpolation every "paramPitchTrackingInterval" samples;
      - octave tracking: "paramN" lags around half the period; votes over the whole note
        decide whether the output goes one octave up.
    An output stage delays both tracks by the node's latency (the octave look-ahead and,
    with "paramUseLatencyForMinNoteLength", the minimum note lengths), which lets it erase
    notes that end too early and rescale the last milliseconds when the octave decision
    changes.

    Latency: max (octave look-ahead, minimum note lengths) as described at reset(), in host
    samples; reported with setLatencySamples at every reset.

    Threads: construction and parameter changes on any one thread at a time (a graph preset
    is applied on the message thread); prepareToPlay, processBlock, reset and
    parameterValueChanged all hold the parent's state lock. processBlock never allocates
    once prepareToPlay has run.
*/
class PitchDetector2 : public kelp::Processor,
                       public juce::AudioProcessorParameter::Listener
{
public:
    using LagWindow = PitchDetectorLagWindow;

    PitchDetector2();
    ~PitchDetector2() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** Returns the analysis to detection, clears histories, sums, filter state and delay
        lines, recomputes the latency and reports it. The current note ends: the period
        becomes -1 and the note length 0. */
    void reset() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    /** Runs the per-sample analysis on a block at the analysis rate: reads channel 0 and
        overwrites channels 0 and 1 with the two period tracks (analysis samples, -1 when
        unvoiced). Audio thread, under the parent's lock (processBlock calls it). */
    void analyse (juce::AudioBuffer<float>& block);

    /** Vertex offset of the parabola through the difference at j-1, j, j+1, in -1..1;
        0 when it is not finite (flat or degenerate valleys). */
    static double interpolationOffset (double below, double centre, double above) noexcept;

    /** Of entries 0 .. numLags - 1, the first with the least difference D = energy -
        2 correlation among those with D < epsilon x energy and D < 1e10; index -1 and
        difference 1e10 when there is none. Up to three entries beyond numLags are read
        (a lag window's padding) and ignored. */
    struct LeastDifference
    {
        int index = -1;
        double difference = 1.0e10;
    };

    static LeastDifference findLeastDifference (const double* energy, const double* correlation, int numLags, double epsilon) noexcept;

    /** The first entry from `from` on (up to numLags - 1) with D < epsilon x energy, or
        numLags when there is none; reads padding like findLeastDifference. */
    static int findFirstQualifying (const double* energy, const double* correlation, int from, int numLags, double epsilon) noexcept;

    //==============================================================================
    // Inspection, for tests and displays; call under the parent's lock or with no audio
    // running.
    bool isResampling() const noexcept { return resampling; }
    bool isDetecting() const noexcept { return detecting; }
    double getCurrentPeriod() const noexcept { return period; }
    juce::int64 getNoteLength() const noexcept { return noteLength; }
    const LagWindow& getDetectionWindow() const noexcept { return detectionWindow; }
    const LagWindow& getTrackingWindow() const noexcept { return trackingWindow; }
    const LagWindow& getOctaveWindow() const noexcept { return octaveWindow; }

    static constexpr int ringSize = 32768;

private:
    struct SearchResult
    {
        int index = -1;
        double best = 1.0e10;
        bool usable = false;
        double period = -1.0;
    };

    int msToAnalysisSamples (float ms) const noexcept;
    void applyDetectionLagRange();
    void processResampled (float* const* channels, int numChannels, int numSamples);
    void runDetection();
    bool runTrackingStep(); // true when the pitch was lost in this step
    SearchResult searchWindow (LagWindow& window, double epsilon);
    void analyseRun (float* out0, float* out1, int numSamples);
    void pushPendingTrackingSamples() noexcept;
    void pushPendingDetectionSamples() noexcept;
    float& periodWrittenBefore (int track, int k) noexcept;
    void eraseShortNote() noexcept;
    void writeRunOutput (float* out0, float* out1, int numSamples) noexcept;

    //==============================================================================
    juce::AudioParameterBool* runAt44100 = nullptr;
    juce::AudioParameterFloat* gateThresholdParameter = nullptr;
    juce::AudioParameterChoice* downsampleRatioParameter = nullptr;
    juce::AudioParameterInt* minLParameter = nullptr;
    juce::AudioParameterInt* maxLParameter = nullptr;
    juce::AudioParameterBool* detectionRequiresZeroCrossing = nullptr;
    juce::AudioParameterChoice* detectionValleyMode = nullptr;
    juce::AudioParameterFloat* detectionEpsilon = nullptr;
    juce::AudioParameterFloat* trackingEpsilon = nullptr;
    juce::AudioParameterFloat* octaveEpsilon = nullptr;
    juce::AudioParameterFloat* trackingRangeN = nullptr;
    juce::AudioParameterBool* enableSecondPeakDetection = nullptr;
    juce::AudioParameterBool* enableOctaveTracking = nullptr;
    juce::AudioParameterFloat* octaveSwitchMinTimeParameter = nullptr;
    juce::AudioParameterFloat* octaveSwitchThresholdParameter = nullptr;
    juce::AudioParameterFloat* octaveSwitchBias = nullptr;
    juce::AudioParameterFloat* octaveSwitchLookaheadParameter = nullptr;
    juce::AudioParameterInt* trackingIntervalParameter = nullptr;
    juce::AudioParameterFloat* minNoteLengthParameter[2] {};
    juce::AudioParameterBool* useLatencyForMinNoteLengthParameter = nullptr;

    double analysisRate = 44100.0;
    double hostRate = 44100.0;
    bool resampling = false;

    // Only channel 0 is analysed, so only channel 0 is resampled.
    std::vector<float> inputRing;
    int inputWritePos = 0;
    double inputReadPos = 0.0;
    std::vector<float> outputRing[2];
    std::vector<double> outputOffsets = std::vector<double> (4096);   // j / outputOffsetsStep
    double outputOffsetsStep = 0.0;
    int outputWritePos = 0;
    double outputReadPos = -1.0;
    juce::AudioBuffer<float> analysisBuffer;

    //==============================================================================
    // Analysis state.
    float gateThreshold = 0.01f;
    LagWindow trackingWindow, octaveWindow, detectionWindow;

    // A block is analysed in runs: the gate and the decimation filter pass over a run
    // first, then the sample loop pushes the gated samples into the windows only when
    // their sums are read (a tracking step, a detection, the end of the run), since a
    // window takes a run of samples much faster than single ones.
    static constexpr int runCapacity = 256;
    std::array<float, runCapacity> gatedRun {}, filteredRun {}, pendingDetection {};
    int runAnalysed = 0, runPushed = 0;   // samples of the run analysed, pushed into the windows

    // Each sample's period (per track, as erasures and rescales leave it) and note length,
    // for the output stage at the end of the run; the delay lines as they were before it.
    std::array<std::array<float, runCapacity>, 2> periodRun {};
    std::array<juce::int64, runCapacity> noteLengthRun {};
    int runStartDelayPos = 0;
    int numPendingDetection = 0;
    juce::dsp::IIR::Coefficients<float> decimationCoefficients;   // a second-order low-pass
    float decimationState[2] {};
    int downsampleRatio = 8;
    int decimationCounter = 0;
    bool detecting = true;
    juce::int64 noteLength = 0;
    int minNoteLength[2] { 0, 0 };
    bool useLatencyForMinNoteLength = true;
    std::vector<float> delayLines[2];
    int delayWritePos = 0;
    int trackingInterval = 5;
    int trackingCounter = 0;
    int latencySamples = 0;
    bool octaveTrackingEnabled = false;
    int samplesSinceOctaveSwitch = 0;
    int octaveSwitchMinTime = 0;
    int octaveVotes = 0;
    float octaveSwitchThreshold = 0.5f;
    bool octaveUp = false;
    int octaveLookahead = 0;
    double period = -1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchDetector2)
};
