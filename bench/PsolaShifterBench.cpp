/*
 * Measures how accurately and how fast the pitch shifter handles a synthetic voice. A printed
 * report takes pitch, level and formant errors over a table of shifts, then compares a zero shift
 * with the delayed input and several block sizes with a reference run. A separate timed benchmark
 * gives the processing cost of a range of shifts. Every measurement makes its own shifter and
 * feeds it the voice together with a matching period signal, so no shifter state passes from one
 * figure to the next.
 */
#include "BenchReports.h"

#include "pitch/PsolaShifter.h"
#include "support/PitchMeasure.h"
#include "support/ShifterRun.h"
#include "signals/Signals.h"
#include "support/SpectralEnvelope.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

/*  The PSOLA shifter at the "High Quality" mode's settings (accurate, 1064 samples of
    latency, shift filters "Both" at half the rate, 48 dB/oct), fed the exact period of a
    synthetic sung vowel as the pitch detector would. */
namespace
{
using namespace lumeno::test;
using namespace lumeno::signals;

constexpr double rate = 44100.0;

/** Median pitch over the steady part, searched within half an octave of the target: where
    a shift leaves the fundamental far below a formant, the reference estimator would
    otherwise take the strongest harmonic's period, while the ear hears the harmonic
    spacing. */
double medianPitchHz (const Signal& s, double targetHz, double fromSeconds, double toSeconds)
{
    std::vector<double> values;

    // For a 220 Hz target the search runs from about 155.6 to 311.1 Hz, which keeps both octave
    // errors, 110 and 440 Hz, out of reach. Unvoiced frames and those outside the time window
    // don't count.
    for (auto& frame : trackPitch (s, rate, targetHz / std::sqrt (2.0), targetHz * std::sqrt (2.0), 4096, 1024))
        if (frame.estimate.voiced && frame.timeSeconds >= fromSeconds && frame.timeSeconds <= toSeconds)
            values.push_back (frame.estimate.hz);

    // With no voiced frame in the window the result is 0 Hz, not a pitch, so a caller has to read
    // 0 as nothing found.
    return values.empty() ? 0.0 : percentile (values, 50.0);
}

// Settings that differ from the defaults in the two shifts alone, both in semitones.
ShifterSettings shifted (float pitch, float formant)
{
    ShifterSettings s;
    s.pitchShift = pitch;
    s.formantShift = formant;
    return s;
}

/** Pitch error in cents at 220 Hz and the level change in dB at 196 Hz. */
struct PitchAndLevel { double measuredHz, centsError, levelDb; };

PitchAndLevel measurePitchAndLevel (float pitch, float formant, double seconds)
{
    const auto total = (int) (seconds * rate);
    PitchAndLevel result {};

    {
        // Each half has its own scope and shifter, and they differ in block size as well as in
        // fundamental and vowel. A pitch of +12 sets the target to 440 Hz, -12 to 110 Hz.
        auto shifter = makeShifter (shifted (pitch, formant), rate, 256);
        const auto input = voice (constantHz (220.0), rate, total);
        const auto out = runShifter (*shifter, input, steadyPeriod (220.0, rate, total), 256).left;
        const auto target = 220.0 * std::exp2 (pitch / 12.0);
        result.measuredHz = medianPitchHz (out, target, 0.4, seconds - 0.1);
        result.centsError = centsBetween (result.measuredHz, target);
    }

    {
        auto shifter = makeShifter (shifted (pitch, formant), rate, 512);
        const auto input = voice (constantHz (196.0), rate, total, Vowel::o);
        const auto out = runShifter (*shifter, input, steadyPeriod (196.0, rate, total), 512).left;
        const auto from = (int) (0.4 * rate);
        // Both levels are taken from 0.4 s (sample 17640) to the end, which leaves out the latency
        // and the onset. An output of twice the input's RMS would read as +6.02 dB.
        result.levelDb = 20.0 * std::log10 (rmsOf (out.data() + from, total - from) / rmsOf (input.data() + from, total - from));
    }

    return result;
}

/** Movement error of each formant of the vowel "e", in percent of the expected position. */
std::vector<double> formantErrors (float formant, int numFundamentals)
{
    const auto total = (int) (1.2 * rate);
    // The analysed frame lies late in the signal and ends 1024 samples before its end: of 52920
    // samples it covers 35512 up to 51896.
    const auto frame = 16384, start = total - frame - 1024;
    const auto ratio = std::exp2 (formant / 12.0);
    std::vector<EnvelopePoint> before, after;

    for (int k = 0; k < numFundamentals; ++k)
    {
        // One voice shows its envelope only at its harmonics, so the points of several
        // fundamentals between 100 and 130 Hz are pooled to fill the gaps. Five of them give 100,
        // 107.5, 115, 122.5 and 130 Hz; jmax avoids a division by zero when there is just one.
        const auto f0 = 100.0 + 30.0 * k / juce::jmax (1, numFundamentals - 1);
        auto shifter = makeShifter (shifted (0.0f, formant), rate, 256);
        const auto input = voice (constantHz (f0), rate, total, Vowel::e);
        const auto out = runShifter (*shifter, input, steadyPeriod (f0, rate, total), 256).left;

        for (auto p : envelopePoints (input.data() + start, frame, f0, rate, 3500.0))
            before.push_back (p);

        // An upward shift moves the formants beyond 3500 Hz, so the limit rises with the ratio:
        // 7000 Hz at +12, 14000 Hz at +24. A downward shift keeps 3500 Hz.
        for (auto p : envelopePoints (out.data() + start, frame, f0, rate, std::min (20000.0, 3500.0 * std::max (1.0, ratio))))
            after.push_back (p);
    }

    std::vector<double> errors;

    for (auto f : formantsOf (Vowel::e))
    {
        const auto inPeak = envelopePeakHz (before, 0.8 * f, 1.2 * f);
        // The expected position starts from the peak measured in the input, not from the nominal
        // formant, so a bias common to both measurements largely cancels. An input peak at 500 Hz
        // with ratio 2 is expected at 1000 Hz; finding 1030 Hz gives +3 %. The search spans 20 %
        // to either side of the expected position.
        const auto outPeak = envelopePeakHz (after, 0.8 * inPeak * ratio, 1.2 * inPeak * ratio);
        errors.push_back (100.0 * (outPeak / (inPeak * ratio) - 1.0));
    }

    return errors;
}

LUMENO_BENCH_REPORT (PsolaShifterQuality)
{
    const auto quick = lumeno::bench::isQuickRun();
    const auto seconds = quick ? 1.0 : 2.0;
    const auto fundamentals = quick ? 5 : 11;

    std::printf ("PSOLA shifter, High Quality settings, synthetic voice with its exact period, 44.1 kHz\n");
    std::printf ("targets: pitch within 3 cents, formant peaks within 10 %%, level within +-3 dB\n\n");
    std::printf ("%-8s %-8s | %10s %10s %8s | %9s | %24s\n", "pitch", "formant", "target Hz", "got Hz", "cents", "level dB", "formant peak error % F1/F2/F3");

    struct Row { float pitch, formant; };
    const std::vector<Row> rows { { 12, 0 }, { -12, 0 }, { 24, 0 }, { -24, 0 }, { 7, 0 }, { -7, 0 }, { 5, 0 }, { -5, 0 },
                                  { 0, 5 }, { 0, -5 }, { 0, 7 }, { 0, -7 }, { 0, 12 }, { 0, -12 }, { 0, 24 }, { 0, -24 },
                                  { 12, 12 }, { -12, -12 } };

    for (auto r : rows)
    {
        const auto m = measurePitchAndLevel (r.pitch, r.formant, seconds);
        std::printf ("%+-8.0f %+-8.0f | %10.2f %10.2f %+8.2f | %+9.2f |", r.pitch, r.formant,
                     220.0 * std::exp2 (r.pitch / 12.0), m.measuredHz, m.centsError, m.levelDb);

        // formantErrors keeps the pitch at 0, so its figures would not describe a row that shifts
        // the pitch too; such rows end after the level.
        if (r.formant != 0.0f && r.pitch == 0.0f)
            for (auto e : formantErrors (r.formant, fundamentals))
                std::printf (" %+6.1f", e);

        std::printf ("\n");
    }

    // Zero shift: the plain delayed input, bit for bit.
    {
        const auto total = (int) (seconds * rate);
        auto shifter = makeShifter ({}, rate, 256);
        const auto input = voice (constantHz (180.0), rate, total);
        const auto out = runShifter (*shifter, input, steadyPeriod (180.0, rate, total), 256).left;
        const auto latency = (size_t) shifter->getLatencySamples();
        float largest = 0.0f;

        // Starting at the latency keeps the unsigned index i - latency from wrapping below zero.
        // With 1064 samples of latency, out[1064] is held against input[0].
        for (size_t i = latency; i < input.size(); ++i)
            largest = std::max (largest, std::abs (out[i] - input[i - latency]));

        std::printf ("\nzero shift: reported latency %d samples, largest difference from the delayed input %g\n",
                     shifter->getLatencySamples(), (double) largest);
    }

    // Host block size: everything against 4096-sample blocks.
    {
        // 197608 samples make three blocks of 65536 with 1000 left over, and fewer than one block
        // of 200000, so partial blocks are covered as well.
        const auto total = 3 * 65536 + 1000;
        const auto curve = withVibrato (constantHz (210.0), 5.0, 80.0);
        const auto input = voice (curve, rate, total);
        Signal period ((size_t) total);

        for (int i = 0; i < total; ++i)
            period[(size_t) i] = (float) (rate / curve (i / rate));

        std::printf ("block-size dependence (pitch +7, formant +4), largest difference from 4096-sample blocks:");

        auto reference = makeShifter (shifted (7.0f, 4.0f), rate, 4096);
        const auto expected = runShifter (*reference, input, period, 4096).left;

        for (auto blockSize : { 1, 64, 65536, 200000 })
        {
            // Single-sample blocks mean 197608 of them, too slow for a quick run.
            if (quick && blockSize == 1)
                continue;

            auto shifter = makeShifter (shifted (7.0f, 4.0f), rate, blockSize);
            const auto out = runShifter (*shifter, input, period, blockSize).left;
            float largest = 0.0f;

            for (size_t i = 0; i < out.size(); ++i)
                largest = std::max (largest, std::abs (out[i] - expected[i]));

            std::printf ("  %d: %g", blockSize, (double) largest);
        }

        std::printf ("\n");
    }
}

//==============================================================================
void psolaShifterCost (benchmark::State& state)
{
    const auto pitch = (float) state.range (0), formant = (float) state.range (1);
    constexpr int blockSize = 512;
    const auto total = (int) rate;
    const auto curve = withVibrato (constantHz (200.0), 5.5, 60.0);
    const auto input = voice (curve, rate, total);
    Signal period ((size_t) total);

    for (int i = 0; i < total; ++i)
        period[(size_t) i] = (float) (rate / curve (i / rate));

    auto shifter = makeShifter (shifted (pitch, formant), rate, blockSize);
    // Channels 0 and 1 carry the same voice and channel 2 its period.
    juce::AudioBuffer<float> buffer (4, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        // Whole blocks only: 86 of 512 samples fit into 44100, and the last 68 samples are left
        // out. The shifter isn't reset between iterations, so its state runs on from the end of
        // the voice to its start.
        for (int start = 0; start + blockSize <= total; start += blockSize)
        {
            // The shifter works in place, so the input is copied in again before each block; these
            // copies are part of the measured time.
            buffer.copyFrom (0, 0, input.data() + start, blockSize);
            buffer.copyFrom (1, 0, input.data() + start, blockSize);
            buffer.copyFrom (2, 0, period.data() + start, blockSize);
            shifter->processBlock (buffer, midi);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    // Counts the audio really processed, 44032 samples or about 0.998 s. As a rate it is divided
    // by the processor time: 10 ms per iteration would show as roughly 100.
    const auto secondsPerIteration = (double) (total / blockSize * blockSize) / rate;
    state.counters["audio_s_per_cpu_s"] = benchmark::Counter (secondsPerIteration * (double) state.iterations(),
                                                             benchmark::Counter::kIsRate);
    state.SetLabel ("pitch " + std::to_string ((int) pitch) + ", formant " + std::to_string ((int) formant));
}

// Zero shift is the baseline; the others take each shift alone in both directions, then the two
// together.
BENCHMARK (psolaShifterCost)
    ->Args ({ 0, 0 })
    ->Args ({ 12, 0 })->Args ({ -12, 0 })->Args ({ 24, 0 })->Args ({ -24, 0 })
    ->Args ({ 0, 12 })->Args ({ 0, -12 })->Args ({ 0, 24 })->Args ({ 0, -24 })
    ->Args ({ 12, 12 })->Args ({ -12, -12 })
    ->Unit (benchmark::kMillisecond);
} // namespace
