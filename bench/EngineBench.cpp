#include "BenchReports.h"

#include "DemoPhrase.h"
#include "MessagePump.h"
#include "OfflineRenderer.h"
#include "ParameterOptions.h"

#include "processor/LumenoAudioProcessor.h"
#include "signals/Signals.h"
#include "support/ScaleDistance.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

#include <sys/resource.h>

/*  The whole plug-in: a LumenoAudioProcessor with its full graph, prepared as a host
    prepares it and fed a sung phrase in stereo, in each pitch-shift mode, at 44.1 and
    48 kHz, in blocks of 64, 512 and 2048 samples, with pitch shift off and at +7 semitones
    with the formants at -3. The reference is a host-bypassed instance (processBlockBypassed)
    measured in the same run, so the ratio compares across machines.

    Throughput is seconds of audio per CPU second of the processing thread; the memory is
    the heap that one instance holds at its peak (construction, preparation and its first
    blocks), which mallinfo2 reads from the allocator. --seconds N processes N seconds of
    audio per row instead of the default 3 (0.25 under --quick).

    The latency table renders the phrase offline through each mode and finds, by cross-
    correlation with the input, the lag that the reported latency left over: the measured
    latency is the reported one plus that lag.

    The report ends with whole renders of 60 s of song in each mode, timed as a command-line
    renderer is: from a new instance to the last sample, the CPU of every thread.

    The demonstration table renders the demonstration's off-key phrase as lumeno_render
    does and measures, on the held notes, how far the result sits from D major. */
namespace
{
using lumeno::render::findParameter;
using lumeno::render::setParameterFromText;
using lumeno::bench::heapBytesInUse;

const juce::StringArray modeNames { "Low Latency", "High Quality", "Realtime" };

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

/** CPU seconds of the whole process, every thread, user and system. */
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + 1.0e-6 * (double) usage.ru_utime.tv_usec
         + (double) usage.ru_stime.tv_sec + 1.0e-6 * (double) usage.ru_stime.tv_usec;
}

double peakResidentMegabytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0;   // kilobytes on Linux
}

void setText (juce::AudioProcessor& processor, const char* id, const juce::String& text)
{
    auto* parameter = findParameter (processor, id);
    const auto error = parameter != nullptr ? setParameterFromText (*parameter, text) : juce::String ("no parameter ") + id;
    jassert (error.isEmpty());
    juce::ignoreUnused (error);
}

/** The demonstration's phrase, in stereo (the right channel a little quieter), looped to
    at least the given length. */
juce::AudioBuffer<float> stereoVoice (double sampleRate, int numSamples)
{
    const auto phrase = lumeno::render::makeOffKeyPhrase (sampleRate);
    juce::AudioBuffer<float> result (2, numSamples);

    for (int start = 0; start < numSamples; start += phrase.getNumSamples())
    {
        const auto count = juce::jmin (phrase.getNumSamples(), numSamples - start);
        result.copyFrom (0, start, phrase, 0, 0, count);
        result.copyFrom (1, start, phrase.getReadPointer (0), count, 0.8f);
    }

    return result;
}

struct EngineSetup
{
    int mode;
    double sampleRate;
    int blockSize;
    bool shifted;
    bool bypassed;
    bool automateShifts = false;   // pitch and formant shift moved before every block
};

/** One instance, prepared as a host does it (message thread), fed from a looped input. */
class Engine
{
public:
    explicit Engine (const EngineSetup& s)
        : setup (s), input (stereoVoice (setup.sampleRate, (int) (setup.sampleRate * 5.0))), block (2, setup.blockSize)
    {
        const auto heapBefore = heapBytesInUse();

        processor = std::make_unique<LumenoAudioProcessor>();
        processor->init();
        setText (*processor, "paramPitchShiftMode", modeNames[setup.mode]);
        pitchShift = findParameter (*processor, "paramPitchShift");
        formantShift = findParameter (*processor, "paramFormantShift");

        if (setup.shifted)
        {
            setText (*processor, "paramPitchShift", "+7");
            setText (*processor, "paramFormantShift", "-3");
        }

        // The mode switch is posted to the message thread before preparation: let it run.
        lumeno::render::drainMessageQueue();
        notePeak (heapBefore);

        processor->setRateAndBufferSizeDetails (setup.sampleRate, setup.blockSize);
        processor->prepareToPlay (setup.sampleRate, setup.blockSize);
        lumeno::render::drainMessageQueue();
        notePeak (heapBefore);


        // Past the start-up cross-fades, watching the heap as the first blocks run.
        for (int i = 0; i < juce::roundToInt (0.3 * setup.sampleRate / setup.blockSize) + 1; ++i)
        {
            processNextBlock();
            notePeak (heapBefore);
        }
    }

    void processNextBlock()
    {
        if (position + setup.blockSize > input.getNumSamples())
            position = 0;

        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, position, setup.blockSize);

        position += setup.blockSize;

        if (setup.automateShifts)
            moveShifts();

        if (setup.bypassed)
            processor->processBlockBypassed (block, midi);
        else
            processor->processBlock (block, midi);
    }

    /** Seconds of audio per CPU second over `seconds` of audio. */
    double measureThroughput (double seconds)
    {
        const auto numBlocks = juce::jmax (1, (int) std::ceil (seconds * setup.sampleRate / setup.blockSize));
        const auto start = threadCpuSeconds();

        for (int i = 0; i < numBlocks; ++i)
            processNextBlock();

        const auto cpu = juce::jmax (1.0e-9, threadCpuSeconds() - start);
        return numBlocks * setup.blockSize / setup.sampleRate / cpu;
    }

    double getPeakHeapBytes() const { return peakHeap; }

    /** Moves pitch and formant shift as a host's automation does on the audio thread. */
    void moveShifts()
    {
        const auto phase = 0.07f * (float) ++shiftMoves;

        for (auto* parameter : { pitchShift, formantShift })
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (0.5f + 0.4f * std::sin (phase + (parameter == pitchShift ? 0.0f : 1.0f)));
            parameter->endChangeGesture();
        }
    }

    /** CPU microseconds of one moveShifts, over `count` of them. */
    double measureShiftMove (int count)
    {
        const auto start = threadCpuSeconds();

        for (int i = 0; i < count; ++i)
            moveShifts();

        return (threadCpuSeconds() - start) / count * 1.0e6;
    }

private:
    void notePeak (double heapBefore) { peakHeap = juce::jmax (peakHeap, heapBytesInUse() - heapBefore); }

    EngineSetup setup;
    juce::AudioBuffer<float> input, block;
    std::unique_ptr<LumenoAudioProcessor> processor;
    juce::MidiBuffer midi;
    int position = 0;
    double peakHeap = 0.0;
    juce::RangedAudioParameter* pitchShift = nullptr;
    juce::RangedAudioParameter* formantShift = nullptr;
    int shiftMoves = 0;
};

LUMENO_BENCH_REPORT (EngineThroughput)
{
    const auto seconds = lumeno::bench::reportSeconds (3.0, 0.25);

    std::printf ("Full plug-in on a sung phrase in stereo, against a host-bypassed instance in the same run;\n"
                 "%.2f s of audio per row. Throughput in seconds of audio per CPU second; cost = full / bypassed CPU;\n"
                 "core = share of one core at real time; heap = one instance's peak.\n\n", seconds);
    std::printf ("%-13s %6s %5s %-10s %10s %10s %7s %7s %9s %9s\n", "mode", "rate", "block", "shift",
                 "full", "bypassed", "cost", "core", "heap full", "heap byp");

    double target = 0.0;

    for (int mode = 0; mode < modeNames.size(); ++mode)
        for (auto rate : { 44100.0, 48000.0 })
            for (auto blockSize : { 64, 512, 2048 })
                for (auto shifted : { false, true })
                {
                    Engine full ({ mode, rate, blockSize, shifted, false });
                    Engine bypassed ({ mode, rate, blockSize, shifted, true });

                    // Interleaved halves, so that a change in machine load hits both alike.
                    const auto fullSpeed = 2.0 / (1.0 / full.measureThroughput (seconds / 2) + 1.0 / full.measureThroughput (seconds / 2));
                    const auto bypassedSpeed = bypassed.measureThroughput (seconds);

                    std::printf ("%-13s %6.1f %5d %-10s %10.1f %10.1f %7.2f %6.3f%% %7.2fMB %7.2fMB\n",
                                 modeNames[mode].toRawUTF8(), rate / 1000.0, blockSize, shifted ? "+7 / -3" : "off",
                                 fullSpeed, bypassedSpeed, bypassedSpeed / fullSpeed, 100.0 / fullSpeed,
                                 full.getPeakHeapBytes() / 1.0e6, bypassed.getPeakHeapBytes() / 1.0e6);
                    std::fflush (stdout);

                    if (mode == 1 && rate == 48000.0 && blockSize == 512 && ! shifted)
                        target = fullSpeed;
                }

    std::printf ("\nHigh Quality, 48 kHz, 512, stereo, shift off: %.1f s of audio per CPU second (target at least 300)\n", target);

    // As a command-line renderer is timed: a new instance, its preparation and the offline
    // render of a whole take, every thread of the process counted.
    const auto takeSeconds = lumeno::bench::reportSeconds (60.0, 2.0);
    const auto take = lumeno::signals::song (44100.0, takeSeconds);
    juce::AudioBuffer<float> takeBuffer (1, (int) take.size());
    takeBuffer.copyFrom (0, 0, take.data(), (int) take.size());

    std::printf ("\nWhole render as lumeno_render does it: %.0f s of song at 44.1 kHz mono, blocks of 512, from a new\n"
                 "instance to the last sample (start-up included); CPU of every thread of the process.\n\n", takeSeconds);
    std::printf ("%-13s %10s %10s %10s\n", "mode", "audio/CPU", "CPU (s)", "wall (s)");

    for (const auto& mode : modeNames)
    {
        const auto cpuBefore = processCpuSeconds();
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        juce::String error;

        {
            LumenoAudioProcessor processor;
            processor.init();
            setText (processor, "paramPitchShiftMode", mode);
            lumeno::render::OfflineRenderer renderer (processor);
            error = renderer.prepare (44100.0, 1, 512);

            if (error.isEmpty())
                renderer.render (takeBuffer, error);
        }

        const auto cpu = juce::jmax (1.0e-9, processCpuSeconds() - cpuBefore);
        const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0;

        if (error.isNotEmpty())
            std::printf ("%-13s failed: %s\n", mode.toRawUTF8(), error.toRawUTF8());
        else
            std::printf ("%-13s %10.1f %10.2f %10.2f\n", mode.toRawUTF8(), takeSeconds / cpu, cpu, wall);

        std::fflush (stdout);
    }

    std::printf ("\nProcess peak resident memory: %.1f MB\n", peakResidentMegabytes());
}

//==============================================================================
/** The lag (in samples, within +-maxLag) at which `output` best matches `input`, and the
    normalised correlation there. Positive: the output comes later. */
std::pair<int, double> bestLag (const float* input, const float* output, int numSamples, int maxLag)
{
    const auto order = (int) std::ceil (std::log2 ((double) (numSamples + maxLag) * 2.0));
    const auto size = 1 << order;
    juce::dsp::FFT fft (order);

    std::vector<float> a ((size_t) size * 2, 0.0f), b ((size_t) size * 2, 0.0f);
    std::copy (input, input + numSamples, a.begin());
    std::copy (output, output + numSamples, b.begin());
    fft.performRealOnlyForwardTransform (a.data());
    fft.performRealOnlyForwardTransform (b.data());

    // conj(A) * B: its inverse is the cross-correlation, lag L at index L (mod size).
    for (int k = 0; k < size; ++k)
    {
        const auto re = a[(size_t) (2 * k)] * b[(size_t) (2 * k)] + a[(size_t) (2 * k + 1)] * b[(size_t) (2 * k + 1)];
        const auto im = a[(size_t) (2 * k)] * b[(size_t) (2 * k + 1)] - a[(size_t) (2 * k + 1)] * b[(size_t) (2 * k)];
        a[(size_t) (2 * k)] = re;
        a[(size_t) (2 * k + 1)] = im;
    }

    fft.performRealOnlyInverseTransform (a.data());

    auto best = 0;

    for (int lag = -maxLag; lag <= maxLag; ++lag)
        if (a[(size_t) ((lag + size) % size)] > a[(size_t) ((best + size) % size)])
            best = lag;

    double cross = 0.0, inputEnergy = 0.0, outputEnergy = 0.0;

    for (int i = juce::jmax (0, -best); i < juce::jmin (numSamples, numSamples - best); ++i)
    {
        cross += (double) input[i] * output[i + best];
        inputEnergy += (double) input[i] * input[i];
        outputEnergy += (double) output[i + best] * output[i + best];
    }

    return { best, cross / std::sqrt (juce::jmax (1.0e-30, inputEnergy * outputEnergy)) };
}

LUMENO_BENCH_REPORT (ShiftAutomation)
{
    // A change of either shift moves the shifter's formant filters, whose sections are
    // designed and installed on the thread that made the change: the host's audio thread
    // when it automates them. This is what that costs there.
    const auto seconds = lumeno::bench::reportSeconds (3.0, 0.25);

    std::printf ("Pitch and formant shift automated before every block, as a host does it on the audio thread,\n"
                 "against the same instance unautomated; stereo, 48 kHz, %.2f s per row. One move = both shifts\n"
                 "changed once; budget = the share of one block's real time that a move takes.\n\n", seconds);
    std::printf ("%-13s %5s %10s %10s %7s %12s %8s\n", "mode", "block", "automated", "still", "cost", "move (us)", "budget");

    for (int mode = 0; mode < modeNames.size(); ++mode)
        for (auto blockSize : { 64, 512 })
        {
            Engine automated ({ mode, 48000.0, blockSize, true, false, true });
            Engine still ({ mode, 48000.0, blockSize, true, false, false });

            const auto automatedSpeed = automated.measureThroughput (seconds);
            const auto stillSpeed = still.measureThroughput (seconds);
            const auto moveMicroseconds = still.measureShiftMove (2000);
            const auto blockMicroseconds = blockSize / 48000.0 * 1.0e6;

            std::printf ("%-13s %5d %10.1f %10.1f %7.2f %12.2f %7.2f%%\n", modeNames[mode].toRawUTF8(), blockSize,
                         automatedSpeed, stillSpeed, stillSpeed / automatedSpeed, moveMicroseconds,
                         100.0 * moveMicroseconds / blockMicroseconds);
            std::fflush (stdout);
        }
}

LUMENO_BENCH_REPORT (EngineLatency)
{
    constexpr int maxLag = 4096;

    std::printf ("Reported and measured latency: the phrase rendered offline, compensated by the reported\n"
                 "latency (strength 0 %%, no shift), then cross-correlated with the input within +-%d samples.\n"
                 "\"Realtime\" reports 0 by design; the others must match.\n\n", maxLag);
    std::printf ("%-13s %6s %9s %9s %7s %12s\n", "mode", "rate", "reported", "measured", "match", "correlation");

    for (int mode = 0; mode < modeNames.size(); ++mode)
    {
        for (auto rate : { 44100.0, 48000.0, 96000.0 })
        {
            LumenoAudioProcessor processor;
            processor.init();
            setText (processor, "paramPitchShiftMode", modeNames[mode]);
            setText (processor, "paramStrength", "0");

            const auto phrase = lumeno::render::makeOffKeyPhrase (rate);
            lumeno::render::OfflineRenderer renderer (processor);
            juce::String error = renderer.prepare (rate, 1, 512);
            juce::AudioBuffer<float> output;

            if (error.isEmpty())
                output = renderer.render (phrase, error);

            if (error.isNotEmpty())
            {
                std::printf ("%-13s %6.1f  failed: %s\n", modeNames[mode].toRawUTF8(), rate / 1000.0, error.toRawUTF8());
                continue;
            }

            const auto [lag, correlation] = bestLag (phrase.getReadPointer (0), output.getReadPointer (0), phrase.getNumSamples(), maxLag);
            const auto reported = renderer.getLatencySamples();

            std::printf ("%-13s %6.1f %9d %9d %7s %12.3f\n", modeNames[mode].toRawUTF8(), rate / 1000.0, reported,
                         reported + lag, mode == 2 ? "-" : (lag == 0 ? "yes" : "NO"), correlation);
            std::fflush (stdout);
        }
    }
}

//==============================================================================
LUMENO_BENCH_REPORT (DemoCorrection)
{
    constexpr double rate = 44100.0;
    const std::vector<int> dMajor { 2, 4, 6, 7, 9, 11, 1 };

    const auto phrase = lumeno::render::makeOffKeyPhrase (rate);
    const auto centsOff = [&] (const juce::AudioBuffer<float>& audio)
    {
        const lumeno::signals::Signal samples (audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples());
        return lumeno::test::heldCentsFromScale (samples, rate, dMajor, 150.0, 800.0);
    };

    std::printf ("The demonstration's phrase (D major, every note 25 to 35 cents off), corrected as lumeno_render\n"
                 "renders it: cents from the nearest D major note over the held frames.\n\n");
    std::printf ("%-13s %7s %8s %8s %8s\n", "", "frames", "median", "p95", "max");

    const auto printRow = [] (const char* label, std::vector<double> cents)
    {
        if (cents.empty())
        {
            std::printf ("%-13s %7d  (no held frames)\n", label, 0);
            return;
        }

        std::printf ("%-13s %7d %8.1f %8.1f %8.1f\n", label, (int) cents.size(), lumeno::test::percentile (cents, 50.0),
                     lumeno::test::percentile (cents, 95.0), lumeno::test::percentile (cents, 100.0));
    };

    printRow ("as sung", centsOff (phrase));

    for (const auto& mode : modeNames)
    {
        LumenoAudioProcessor processor;
        processor.init();
        setText (processor, "paramScaleRoot", lumeno::render::demoKey);
        setText (processor, "paramScaleType", lumeno::render::demoScale);
        setText (processor, "paramPitchShiftMode", mode);

        lumeno::render::OfflineRenderer renderer (processor);
        auto error = renderer.prepare (rate, 1, 512);
        juce::AudioBuffer<float> corrected;

        if (error.isEmpty())
            corrected = renderer.render (phrase, error);

        if (error.isNotEmpty())
            std::printf ("%-13s failed: %s\n", mode.toRawUTF8(), error.toRawUTF8());
        else
            printRow (mode.toRawUTF8(), centsOff (corrected));
    }
}

//==============================================================================
void engineBlock (benchmark::State& state, bool bypassed)
{
    Engine engine ({ (int) state.range (0), 48000.0, 512, state.range (1) != 0, bypassed });

    for (auto _ : state)
        engine.processNextBlock();

    state.counters["audioSecondsPerCpuSecond"] =
        benchmark::Counter ((double) state.iterations() * 512 / 48000.0, benchmark::Counter::kIsRate);
}

void fullEngineBlock (benchmark::State& state) { engineBlock (state, false); }
void bypassedEngineBlock (benchmark::State& state) { engineBlock (state, true); }

// Mode (0 Low Latency, 1 High Quality, 2 Realtime), shift (0 off, 1 +7 / -3); 48 kHz, 512.
BENCHMARK (fullEngineBlock)->ArgsProduct ({ { 0, 1, 2 }, { 0, 1 } });
BENCHMARK (bypassedEngineBlock)->Args ({ 1, 0 });
} // namespace
