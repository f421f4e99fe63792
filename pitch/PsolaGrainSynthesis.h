#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/*  Pitch-synchronous overlap-add (PSOLA; Moulines and Charpentier, 1990) with separate
    pitch and formant control: the synthesis engine of PsolaShifter.

    From the pitch-period channel it places analysis marks one input period apart and
    synthesis marks one output period apart (the input period divided by the pitch ratio).
    At every synthesis mark a grain starts: a Hann-windowed two-period slice of the input
    between three consecutive analysis marks, read at the formant ratio's speed, so the
    grain rate sets the pitch and the read speed moves the formants. In accurate mode the
    synthesis runs `latency` samples behind the input and takes its grain from around the
    matching input time; in low-latency mode it uses the two most recent complete periods.
    Unvoiced stretches keep the marks going at a fallback rate: a fixed frequency, or the
    median of the recent voiced periods.

    One chunk of n samples (n at most maxChunkLength) runs in four steps, between which the
    owner filters the audio:
        placeMarksAndStartGrains  period channel -> marks, new grains
        writeHistory              the (pre-filtered) input -> history; positions re-based
        overlapAdd                grains -> output (cleared first)
        mixDry                    cross-fade with the input delayed by latency + 5 samples

    Positions. Every stored position (marks, grain marks, read positions) is a sample
    position on one time line: while a chunk is analysed, p is sample p of the chunk; once
    its input is in the history every position is reduced by n, so 0 is the sample after
    the chunk and p is found at history index (writeIndex + p) mod 65536. Reads happen 5
    samples behind (third-order Lagrange interpolation), which keeps every tap in the
    written history and is part of the owner's latency.

    Not thread-safe: the owner runs everything under its lock. The window and history live
    inside the object; mark and grain lists grow by JUCE's array growth.
*/
class PsolaGrainSynthesis
{
public:
    static constexpr int historyLength = 65536;
    static constexpr int historyMask = historyLength - 1;
    static constexpr int windowLength = 16384;
    static constexpr int readDelay = 5;

    /** Longest chunk: a grain reads up to latency + two periods + the chunk behind the write
        position, which must stay inside the 65536-sample history. */
    static constexpr int maxChunkLength = 4096;

    /** Marks and grains kept without reallocating: at most one mark per sample, and with
        periods of 2 samples or more that covers a chunk and a latency of 28000 samples.
        Storage never shrinks below this, so pruning and refilling allocate nothing. */
    static constexpr int markCapacity = 16384;
    static constexpr int grainCapacity = 256;

    struct Grain
    {
        bool active = false;
        double startMark = 0.0;     // where the window begins (an analysis mark)
        double centreMark = 0.0;    // the next analysis mark, the window's centre
        double endMark = 0.0;       // the analysis mark after that, where the window ends
        int startSample = 0;        // output sample, counted from the current chunk's start
        double readPosition = 0.0;  // current read position in the input
    };

    enum class Fallback { lastPitch = 0, fixedFrequency = 1 };

    struct Settings
    {
        double pitchRatio = 1.0;
        int latency = 0;                       // samples the synthesis runs behind the input
        bool accurate = false;                 // accurate (true) or low-latency grain choice
        bool resetPhase = false;               // voicing changes restart both mark sequences
        Fallback fallback = Fallback::lastPitch;
        double fixedFallbackIncrement = 0.01;  // cycles per sample
    };

    PsolaGrainSynthesis();

    /** Drops all marks and grains (freeing their storage), zeroes both phases and forgets
        the previous period. The history stays. */
    void resetMarks();

    /** Empties the ring of recent voiced increments and sets its size (at least 1). Keeps
        storage for that many values so that the audio path never grows it. */
    void resetRecentIncrements (int capacity);

    /** Marks for every sample of the chunk, then grains for the synthesis marks that fall
        into it. formantRatioNow is the formant ratio at the chunk's start. */
    void placeMarksAndStartGrains (const float* period, int numSamples, const Settings& settings,
                                   double formantRatioNow);

    /** Appends the chunk to the history and re-bases every position past it; prunes marks
        older than the latency, keeping two. */
    void writeHistory (const float* left, const float* right, int numSamples, int latency);

    /** Clears the output and adds every active grain, reading at formantRatios[i] per
        output sample. */
    void overlapAdd (float* left, float* right, int numSamples, const double* formantRatios);

    /** out = dry * g + out * (1 - g), with dry the input delayed by latency + 5 samples and
        g the dry gain's next value; stops early once the gain has settled at 0. */
    void mixDry (float* left, float* right, int numSamples, int latency, juce::SmoothedValue<float>& dryGain) const;

    /** With the dry gain settled at exactly 1, overlapAdd then mixDry give the dry input
        bit for bit, unless a dry sample is -0 (dry + wet * 0 is then +0 for a wet sample of
        +0 or more). Writes out = the input delayed by latency + 5 samples and says whether
        that is exact for the chunk, so that the wet path can be skipped; when it is not,
        overlapAdd overwrites the output. */
    bool copyDryIfExact (float* left, float* right, int numSamples, int latency) const noexcept;

    /** What overlapAdd does to the grains, without their output. */
    void advanceGrains (int numSamples, const double* formantRatios) noexcept;

    //==============================================================================
    using MarkList = juce::Array<double, juce::DummyCriticalSection, markCapacity>;
    using GrainList = juce::Array<Grain, juce::DummyCriticalSection, grainCapacity>;

    const MarkList& getAnalysisMarks() const noexcept   { return analysisMarks; }
    const MarkList& getSynthesisMarks() const noexcept  { return synthesisMarks; }
    const GrainList& getGrains() const noexcept         { return grains; }
    int getNumActiveGrains() const noexcept;
    const std::array<float, windowLength>& getWindow() const noexcept { return window; }

private:
    double nextIncrement (float period, const Settings& settings);
    double medianOfRecentIncrements (double whenEmpty);
    /** Moves every active grain through the chunk, adding its output when makeOutput. */
    template <bool makeOutput>
    void runGrains (float* left, float* right, int numSamples, const double* formantRatios) noexcept;

    /** Both channels at one position, the interpolation's coefficients computed once. */
    void readHistory (double position, float& left, float& right) const noexcept;
    size_t dryIndex (int i, int numSamples, int latency) const noexcept
    {
        return (size_t) ((historyWriteIndex + i - numSamples - latency - readDelay) & historyMask);
    }

    double analysisPhase = 0.0, synthesisPhase = 0.0;
    float previousPeriod = -1.0f;

    juce::Array<double> recentIncrements, medianScratch;
    int recentWriteIndex = 0;
    int recentCapacity = 1;
    double cachedFallbackIncrement = -1.0;

    MarkList analysisMarks, synthesisMarks;
    GrainList grains;

    std::array<float, historyLength> historyLeft {}, historyRight {};
    int historyWriteIndex = 0;

    std::array<float, windowLength> window {};
};
