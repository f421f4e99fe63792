/*
 * Measures how closely the pitch detector's correction track follows synthetic signals of known
 * pitch, and how fast the detector runs. For the report, accuracyTable builds sine and vowel
 * cases, and measureCase runs each through a fresh detector and compares the output, shifted by
 * the latency, with the known pitch. The errors go into pools, so the summary rows are computed
 * over samples and not averaged over cases. The timed benchmark sets its detector up the same way
 * but keeps one instance running over a repeated second of voice.
 */
#include "BenchReports.h"

#include "pitch/PitchDetector2.h"
#include "support/PeriodTrack.h"
#include "support/PitchDetectorSettings.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace
{
using namespace lumeno::test;
using namespace lumeno::signals;

// Used both to prepare the detector and to feed it, so no block is larger than the prepared size.
constexpr int blockSize = 512;

std::unique_ptr<PitchDetector2> makeDetector (DetectorMode mode, double sampleRate)
{
    auto detector = std::make_unique<PitchDetector2>();
    // The preset goes in before prepareToPlay, so preparation already sees the mode's settings.
    applyTexts (*detector, detectorPresetTexts (mode));
    detector->prepareToPlay (sampleRate, blockSize);
    return detector;
}

struct Case
{
    juce::String name;
    // Time runs in seconds from the start of the tone, not of the silence before it.
    FrequencyCurve hz;
    bool isVoice;
    // Read only when isVoice is true; the sine cases just fill it with Vowel::a.
    Vowel vowel;
};

/** Absolute errors of every voiced sample, pooled over several signals. */
struct Pool
{
    // Keeps the raw errors and ignores a.cents, because the median and p95 of a union can't be
    // worked out from those of its parts. The counts simply add up.
    void add (const PeriodAccuracy& a, const std::vector<double>& caseErrors)
    {
        errors.insert (errors.end(), caseErrors.begin(), caseErrors.end());
        voiced += a.voiced;
        measured += a.measured;
        octaveErrors += a.octaveErrors;
    }

    // Recomputes the statistics from all errors gathered so far. The casts to int hold for the
    // sizes used here: 65 voices of 1.5 s at 48 kHz are 4,680,000 samples.
    PeriodAccuracy summary() const
    {
        PeriodAccuracy a;
        a.cents = summariseAbsolute (errors);
        a.voiced = (int) voiced;
        a.measured = (int) measured;
        a.octaveErrors = (int) octaveErrors;
        return a;
    }

    std::vector<double> errors;
    long voiced = 0, measured = 0, octaveErrors = 0;
};

void printRow (const juce::String& label, double rate, const PeriodAccuracy& a)
{
    std::printf ("  %-34s %4.1f kHz  voiced %5.1f %%  median %7.2f  p95 %8.2f  max %8.2f  octave errors %6.2f %%\n",
                 label.toRawUTF8(), rate / 1000.0, 100.0 * a.voicedFraction(), a.cents.median, a.cents.p95,
                 a.cents.maximum, 100.0 * a.octaveErrorFraction());
}

/** The correction track on silence, the signal, silence; measured over the signal, shifted
    by the reported latency, against the pitch the input had extraDelaySeconds earlier. */
PeriodAccuracy measureCase (DetectorMode mode, const ParameterTexts& overrides, double rate, const Case& c,
                            double seconds, double extraDelaySeconds, Pool& pool)
{
    // The trailing silence gives the delayed output room. The measured span ends at lead + latency
    // + length, so the latency must not exceed lead (9600 samples at 48 kHz), or the reads below
    // would run past the input's length.
    const int lead = (int) (0.2 * rate), length = (int) (seconds * rate);
    const auto tone = c.isVoice ? voice (c.hz, rate, length, c.vowel, 0.5f) : sine (c.hz, rate, length, 0.5f);
    const auto input = concatenate ({ silence (lead), tone, silence (lead) });

    auto detector = makeDetector (mode, rate);
    applyTexts (*detector, overrides);
    // Read once the preset and the overrides are both in place, since the span and the truth below
    // depend on it.
    const int latency = detector->getLatencySamples();
    const juce::ScopedNoDenormals noDenormals;
    const auto periods = runInBlocks (*detector, input, blockSize).channel[0];

    // Takes a time in the input and removes the leading silence. The first measured sample, lead +
    // latency, maps to input time lead / rate and so to c.hz (0) when there is no extra delay.
    auto truth = [&] (double t) { return c.hz (t - lead / rate - extraDelaySeconds); };
    const int from = lead + latency, to = lead + latency + length;
    const auto accuracy = measurePeriodAccuracy (periods, rate, truth, from, to, latency);

    std::vector<double> errors;

    // The accuracy result holds summary figures only, so the single errors are gathered again for
    // the pool, with the same span, truth and latency. Unvoiced samples have no usable period and
    // are skipped.
    for (int i = from; i < to; ++i)
        if (isVoiced (periods[(size_t) i]))
            errors.push_back (centsBetween (periodToHz (periods[(size_t) i], rate), truth ((i - latency) / rate)));

    pool.add (accuracy, errors);
    return accuracy;
}

const char* vowelName (Vowel v)
{
    switch (v)
    {
        case Vowel::a: return "a";
        case Vowel::e: return "e";
        case Vowel::i: return "i";
        case Vowel::o: return "o";
        case Vowel::u: return "u";
    }

    return "?";
}

// Prints one mode's table at both sample rates. The detailed flag adds a row per sine and per
// vowel; the pooled rows, the off-target list and the silence and noise counts are printed either
// way.
void accuracyTable (DetectorMode mode, const ParameterTexts& overrides, const char* variant, bool detailed)
{
    const bool quick = lumeno::bench::isQuickRun();
    const double seconds = quick ? 0.4 : 1.5;

    std::vector<Case> tones;

    for (double hz : { 70.0, 100.0, 150.0, 220.0, 330.0, 440.0, 660.0, 1000.0 })
        tones.push_back ({ "sine " + juce::String (hz, 0) + " Hz", constantHz (hz), false, Vowel::a });

    const std::vector<double> voicePitches = quick ? std::vector<double> { 131.0, 220.0 }
                                                   : std::vector<double> { 98.0, 117.0, 131.0, 147.0, 165.0, 196.0, 220.0, 262.0,
                                                                          294.0, 349.0, 392.0, 440.0, 523.0 };
    const Vowel vowels[] = { Vowel::a, Vowel::e, Vowel::i, Vowel::o, Vowel::u };

    std::printf ("\n%s%s: correction track, absolute error in cents against the known pitch\n", detectorModeName (mode), variant);

    for (double rate : { 44100.0, 48000.0 })
    {
        // Declared inside the rate loop so that results at 44.1 and 48 kHz never mix.
        Pool tonePool, voicePool;

        for (auto& c : tones)
        {
            const auto a = measureCase (mode, overrides, rate, c, seconds, 0.0, tonePool);

            if (detailed)
                printRow (c.name, rate, a);
        }

        juce::StringArray worst;

        for (auto vowel : vowels)
        {
            Pool vowelPool;

            for (double hz : voicePitches)
            {
                const Case c { "voice /" + juce::String (vowelName (vowel)) + "/ " + juce::String (hz, 0) + " Hz",
                               constantHz (hz), true, vowel };
                const auto a = measureCase (mode, overrides, rate, c, seconds, 0.0, vowelPool);

                // The same p95 and octave error limits as the printed targets. The median isn't
                // tested here, so a voice that misses only that target isn't listed.
                if (a.octaveErrorFraction() > 0.01 || a.cents.p95 > 10.0)
                {
                    // What the kit's independent estimator hears in the same signal.
                    const auto frames = trackPitch (voice (c.hz, rate, (int) (0.5 * rate), vowel, 0.5f), rate, 50.0, 1500.0);
                    // The pitch is constant, so the middle frame can stand for the signal, away
                    // from its onset and end.
                    worst.add (c.name + juce::String::formatted (" (octave errors %.1f %%, p95 %.1f ct; reference estimator: %.1f Hz)",
                                                                  100.0 * a.octaveErrorFraction(), a.cents.p95,
                                                                  frames[frames.size() / 2].estimate.hz));
                }
            }

            // The summary supplies the counts and the raw errors supply the statistics, so each
            // vowel is folded in without measuring it again.
            voicePool.add (vowelPool.summary(), vowelPool.errors);

            if (detailed)
                printRow ("voice /" + juce::String (vowelName (vowel)) + "/, " + juce::String ((int) voicePitches.size()) + " pitches",
                          rate, vowelPool.summary());
        }

        printRow ("ALL clean tones 70-1000 Hz", rate, tonePool.summary());
        // One signal per vowel and pitch: 5 x 13 = 65 in a full run, 5 x 2 = 10 in a quick one.
        printRow ("ALL synthetic voice (" + juce::String ((int) (5 * voicePitches.size())) + " signals)", rate, voicePool.summary());

        for (auto& w : worst)
            std::printf ("      off target: %s\n", w.toRawUTF8());

        // Not a target: a vibrato voice, compared with the pitch one period earlier (what a
        // difference function over the newest period measures).
        Pool vibratoPool;
        const Case vibrato { "voice /a/ 220 Hz vibrato", withVibrato (constantHz (220.0), 5.5, 50.0), true, Vowel::a };
        // The extra delay of 1/220 s is about 4.5 ms, or 218 samples at 48 kHz. It matters only
        // where the pitch moves, so the constant-pitch cases pass 0.0.
        printRow ("voice 220 Hz, 50 ct vibrato", rate, measureCase (mode, overrides, rate, vibrato, seconds, 1.0 / 220.0, vibratoPool));

        const int length = (int) (seconds * rate);
        // Starts a new detector for each signal, so nothing carries over from the one before.
        auto voicedOn = [&] (const Signal& s)
        {
            auto detector = makeDetector (mode, rate);
            applyTexts (*detector, overrides);
            const juce::ScopedNoDenormals noDenormals;
            return countVoiced (runInBlocks (*detector, s, blockSize).channel[0]);
        };

        std::printf ("  %-34s %4.1f kHz  voiced samples %d of %d\n", "silence", rate / 1000.0, voicedOn (silence (length)), length);
        std::printf ("  %-34s %4.1f kHz  voiced samples %d of %d\n", "noise below the gate (-90 dBFS peak)", rate / 1000.0,
                     voicedOn (noise (rate, length, 1.0e-5f, 7)), length);
        std::printf ("  %-34s %4.1f kHz  voiced samples %d of %d (not a target)\n", "white noise, -20 dBFS rms", rate / 1000.0,
                     voicedOn (noise (rate, length, 0.1f, 8)), length);
    }
}
} // namespace

LUMENO_BENCH_REPORT (PitchDetectorAccuracy)
{
    std::printf ("targets: median <= 2 ct, p95 <= 10 ct, octave errors < 1 %% of voiced samples, no voiced sample on silence or gated noise\n");
    // A quick run prints this table alone, without the detail rows. The targets above are only
    // printed; missing one doesn't stop the report.
    accuracyTable (DetectorMode::highQuality, {}, "", ! lumeno::bench::isQuickRun());

    if (! lumeno::bench::isQuickRun())
    {
        accuracyTable (DetectorMode::lowLatency, {}, "", false);
        accuracyTable (DetectorMode::realtime, {}, "", false);

        // Where the octave errors come from: the same analysis without the octave vote.
        accuracyTable (DetectorMode::highQuality, { { "paramEnableOctaveTracking", "Off" } }, ", octave tracking off (diagnostic)", false);
    }
}

//==============================================================================
/** Cost of the detector on a sung vowel in 512-sample blocks, as seconds of audio processed
    per CPU second. */
static void BM_PitchDetector (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    // The mode travels through the benchmark's integer arguments, so the Args below cast it to int
    // and this casts it back.
    const auto mode = (DetectorMode) state.range (1);
    const int length = (int) rate; // one second
    const auto input = voice (withVibrato (constantHz (220.0), 5.5, 40.0), rate, length, Vowel::a, 0.5f);

    // Built outside the timed loop, so setup isn't counted and the detector's state carries on
    // from one iteration to the next.
    auto detector = makeDetector (mode, rate);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        // Only whole blocks are run: at 44100 Hz that is 86 blocks, or 44032 samples, and the last
        // 68 are left out.
        for (int start = 0; start + blockSize <= length; start += blockSize)
        {
            // processBlock works in place, so both channels are filled again before every call.
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input.data() + start, blockSize);

            detector->processBlock (buffer, midi);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // The integer division repeats the loop's rounding, so only audio really processed is counted:
    // 44032 / 44100, about 0.998 s.
    const double secondsPerIteration = (double) (length / blockSize * blockSize) / rate;
    state.counters["audio_s_per_cpu_s"] = benchmark::Counter (secondsPerIteration * (double) state.iterations(),
                                                              benchmark::Counter::kIsRate);
}

BENCHMARK (BM_PitchDetector)
    ->ArgNames ({ "rate", "mode" })
    ->Args ({ 44100, (int) DetectorMode::highQuality })
    ->Args ({ 48000, (int) DetectorMode::highQuality })
    ->Args ({ 96000, (int) DetectorMode::highQuality })
    ->Args ({ 44100, (int) DetectorMode::realtime })
    ->Unit (benchmark::kMillisecond);
