#include "BenchReports.h"

#include "pitch/CycleAdjustPitchShifter.h"
#include "pitch/PitchCorrector.h"
#include "pitch/PitchDetector2.h"
#include "pitch/VantrelKey.h"
#include "support/PeriodTrack.h"
#include "support/PitchDetectorSettings.h"
#include "support/PitchMeasure.h"
#include "signals/Signals.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

/*  The correction path: what each node costs per second of audio, and how close the
    corrected voice lands to its target note.

    The accuracy table runs a synthetic sung voice, held 30-45 cents off pitch, through the
    pitch corrector (full strength, fastest transition) and the cycle-adjust shifter with each
    pitch-shift mode's settings, and measures the output with the independent reference
    estimator. The period that drives the chain comes from a PeriodSource: the exact period
    of the synthetic voice, and the pitch detector's correction track, so the same table
    shows the whole chain. */
namespace
{
using namespace lumeno::test;
using namespace lumeno::signals;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

struct ShifterSettings
{
    const char* name;
    int latency, crossfade, interpolation;
};

// The settings the three pitch-shift modes give the shifter (all Lagrange).
const ShifterSettings modeSettings[] { { "Low Latency", 16, 32, 2 }, { "High Quality", 64, 48, 2 }, { "Realtime", 5, 16, 2 } };

void set (juce::RangedAudioParameter* parameter, float value)
{
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void configure (CycleAdjustPitchShifter& shifter, const ShifterSettings& settings)
{
    *shifter.getLatencyParameter() = settings.latency;
    *shifter.getCrossfadeParameter() = settings.crossfade;
    *shifter.getInterpolationParameter() = settings.interpolation;
}

//==============================================================================
/** A voice made of held notes, each a known distance off its target note. */
struct HeldNote
{
    double startSeconds, endSeconds;
    int targetNote;
};

struct TestVoice
{
    Signal audio;
    FrequencyCurve hz;
    std::vector<HeldNote> notes;
};

enum class Condition { steady, vibrato, centredVibrato };

const char* nameOf (Condition c)
{
    return c == Condition::steady ? "none" : c == Condition::vibrato ? "5.5 Hz" : "centred";
}

/** Held notes 30-45 cents off (or, for the centred diagnostic, at most 10 cents off), with
    or without 5.5 Hz +-40 cent vibrato. */
TestVoice makeVoice (Condition condition)
{
    const int notes[] { 48, 52, 55, 57, 60, 62, 64, 67, 69, 72 };
    const double offPitch[] { 30.0, -35.0, 40.0, -45.0, 45.0, -30.0, 35.0, -40.0 };
    const double nearPitch[] { 5.0, -10.0, 0.0, 10.0, -5.0 };
    const auto centred = condition == Condition::centredVibrato;
    const auto quick = lumeno::bench::isQuickRun();
    const auto count = quick ? 3 : (int) std::size (notes);
    const auto noteSeconds = quick ? 0.6 : 1.0;

    TestVoice v;
    std::vector<double> centres;

    for (int i = 0; i < count; ++i)
    {
        v.notes.push_back ({ i * noteSeconds, (i + 1) * noteSeconds, notes[i] });
        const auto detune = centred ? nearPitch[(size_t) i % std::size (nearPitch)] : offPitch[(size_t) i % std::size (offPitch)];
        centres.push_back (noteToHz (notes[i] + detune / 100.0));
    }

    FrequencyCurve held = [centres, noteSeconds] (double t)
    {
        return centres[(size_t) juce::jlimit (0, (int) centres.size() - 1, (int) (t / noteSeconds))];
    };

    v.hz = condition == Condition::steady ? held : withVibrato (held, 5.5, 40.0);
    v.audio = voice (v.hz, sampleRate, (int) (count * noteSeconds * sampleRate), Vowel::a, 0.5f);
    return v;
}

//==============================================================================
/** Where the chain gets its pitch period from. */
struct PeriodSource
{
    const char* name;
    std::function<Signal (const TestVoice&)> periods;
};

Signal exactPeriods (const TestVoice& v)
{
    Signal periods (v.audio.size());
    for (size_t n = 0; n < periods.size(); ++n)
        periods[n] = (float) (sampleRate / v.hz ((double) n / sampleRate));
    return periods;
}

/** The pitch detector's correction track (High Quality tuning), moved back by the
    detector's latency: in the plug-in the graph delays the audio by the same amount, so
    the corrector sees period and audio in step. */
Signal detectedPeriods (const TestVoice& v)
{
    PitchDetector2 detector;
    applyTexts (detector, detectorPresetTexts (DetectorMode::highQuality));
    detector.prepareToPlay (sampleRate, blockSize);
    const auto latency = (size_t) detector.getLatencySamples();

    const juce::ScopedNoDenormals noDenormals;
    auto padded = v.audio;
    padded.resize (v.audio.size() + latency, 0.0f);
    const auto track = runInBlocks (detector, padded, blockSize).channel[0];
    return Signal (track.begin() + (std::ptrdiff_t) latency, track.end());
}
std::vector<PeriodSource> periodSources()
{
    return { { "exact period", exactPeriods }, { "detector", detectedPeriods } };
}

/** Corrector (full strength, fastest transition, every note on) into the shifter. */
Signal correct (const Signal& audio, const Signal& periods, const ShifterSettings& settings)
{
    PitchCorrector corrector;
    set (corrector.getSpeedParameter(), 0.0f);
    set (corrector.getStrengthParameter(), 1.0f);
    corrector.prepareToPlay (sampleRate, blockSize);

    CycleAdjustPitchShifter shifter;
    configure (shifter, settings);
    shifter.prepareToPlay (sampleRate, blockSize);

    Signal out (audio.size());
    juce::AudioBuffer<float> control (2, blockSize), voice (4, blockSize);
    juce::MidiBuffer midi;

    for (size_t start = 0; start < audio.size(); start += blockSize)
    {
        const auto n = (int) juce::jmin ((size_t) blockSize, audio.size() - start);
        control.setSize (2, n, false, false, true);
        voice.setSize (4, n, false, false, true);

        control.copyFrom (0, 0, periods.data() + start, n);
        corrector.processBlock (control, midi);

        voice.copyFrom (0, 0, audio.data() + start, n);
        voice.copyFrom (1, 0, audio.data() + start, n);
        voice.copyFrom (2, 0, control, 0, 0, n);
        voice.copyFrom (3, 0, control, 1, 0, n);
        shifter.processBlock (voice, midi);

        std::copy (voice.getReadPointer (0), voice.getReadPointer (0) + n, out.begin() + (std::ptrdiff_t) start);
    }

    return out;
}

/** Share of the held notes' time during which the sung pitch is nearer another note than
    the target, so that a corrector choosing the nearest note moves to that one. */
double offNoteShare (const TestVoice& v)
{
    int beyond = 0, total = 0;

    for (const auto& note : v.notes)
    {
        for (auto n = (int) (note.startSeconds * sampleRate); n < (int) (note.endSeconds * sampleRate); ++n, ++total)
            if (std::abs (centsBetween (v.hz (n / sampleRate), noteToHz (note.targetNote))) > 50.0)
                ++beyond;
    }

    return total > 0 ? (double) beyond / total : 0.0;
}

struct HeldNoteErrors
{
    ErrorStatistics stats;
    int aperiodicFrames = 0;
};

/** Cents from the target note of every analysis frame that lies inside a held note, after
    the note's first 150 ms. */
HeldNoteErrors errorsOnHeldNotes (const Signal& audio, const std::vector<HeldNote>& notes)
{
    constexpr int frame = 2048, hop = 512;
    constexpr double settleSeconds = 0.15;
    std::vector<double> errors;
    HeldNoteErrors result;

    for (const auto& note : notes)
    {
        const auto targetHz = noteToHz (note.targetNote);
        const auto first = (int) ((note.startSeconds + settleSeconds) * sampleRate);
        const auto last = (int) (note.endSeconds * sampleRate) - frame;

        for (int start = first; start <= last && start + frame <= (int) audio.size(); start += hop)
        {
            const auto estimate = estimatePitch (audio.data() + start, frame, sampleRate, targetHz / 1.6, targetHz * 1.6);
            errors.push_back (centsBetween (estimate.hz, targetHz));
            result.aperiodicFrames += estimate.voiced ? 0 : 1;
        }
    }

    result.stats = summariseAbsolute (errors);
    return result;
}
} // namespace

LUMENO_BENCH_REPORT (PitchCorrectionAccuracy)
{
    std::printf ("Voice held 30-45 cents off its note, without and with 5.5 Hz +-40 cent vibrato (\"centred\": the\n"
                 "same vibrato on notes at most 10 cents off, a diagnostic); corrector at full strength, 0 ms\n"
                 "transition, every note on, into the cycle-adjust shifter. Error of the output pitch from the\n"
                 "target note on held notes, in cents, from 2048-sample frames. Targets: median <= 3, p95 <= 10.\n"
                 "\"off-note\": share of the time the sung pitch is nearer a neighbouring note.\n\n");
    std::printf ("%-14s %-13s %-8s %8s %9s | %8s %8s %8s %7s %10s\n",
                 "period from", "mode", "vibrato", "off-note", "in median", "median", "p95", "max", "frames", "aperiodic");

    for (const auto condition : { Condition::steady, Condition::vibrato, Condition::centredVibrato })
    {
        const auto v = makeVoice (condition);
        const auto input = errorsOnHeldNotes (v.audio, v.notes);
        const auto offNote = offNoteShare (v);

        for (const auto& source : periodSources())
        {
            const auto periods = source.periods (v);

            for (const auto& settings : modeSettings)
            {
                const auto output = errorsOnHeldNotes (correct (v.audio, periods, settings), v.notes);
                std::printf ("%-14s %-13s %-8s %7.0f%% %9.2f | %8.2f %8.2f %8.2f %7d %10d\n", source.name, settings.name,
                             nameOf (condition), 100.0 * offNote, input.stats.median, output.stats.median,
                             output.stats.p95, output.stats.maximum, output.stats.count, output.aperiodicFrames);
            }
        }
    }
}

//==============================================================================
namespace
{
/** One second of a voice's control and audio channels, replayed block by block. */
struct NodeInput
{
    NodeInput()
    {
        const auto hz = withVibrato (constantHz (noteToHz (57.35)), 5.5, 40.0);
        audio = voice (hz, sampleRate, (int) sampleRate);
        periods.resize (audio.size());
        for (size_t n = 0; n < periods.size(); ++n)
            periods[n] = (float) (sampleRate / hz ((double) n / sampleRate));
        ratios.assign (audio.size(), 1.0f);

        PitchCorrector corrector;
        corrector.prepareToPlay (sampleRate, (int) audio.size());
        juce::AudioBuffer<float> buffer (2, (int) audio.size());
        juce::MidiBuffer midi;
        buffer.copyFrom (0, 0, periods.data(), (int) periods.size());
        corrector.processBlock (buffer, midi);
        std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + buffer.getNumSamples(), ratios.begin());
    }

    void fill (juce::AudioBuffer<float>& buffer, size_t& position, std::initializer_list<const Signal*> channels) const
    {
        if (position + blockSize > audio.size())
            position = 0;

        int ch = 0;
        for (auto* s : channels)
            buffer.copyFrom (ch++, 0, s->data() + position, blockSize);

        position += blockSize;
    }

    Signal audio, periods, ratios;
};

const NodeInput& nodeInput()
{
    static const NodeInput input;
    return input;
}

void reportThroughput (benchmark::State& state)
{
    const auto audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["audio_s_per_cpu_s"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["cpu_s_per_audio_s"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PitchCorrector (benchmark::State& state)
{
    const auto& input = nodeInput();
    PitchCorrector corrector;
    set (corrector.getSpeedParameter(), 20.0f);
    set (corrector.getHumanizeAmountParameter(), 0.5f);
    for (int n : { 1, 3, 6, 8, 10 })   // C major: snapping searches for half the notes
        *corrector.getNoteEnableParameter (n) = false;
    corrector.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t position = 0;

    for (auto _ : state)
    {
        input.fill (buffer, position, { &input.periods });
        corrector.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (1)[0]);
    }

    reportThroughput (state);
}
BENCHMARK (BM_PitchCorrector);

void BM_CycleAdjustPitchShifter (benchmark::State& state)
{
    const auto& input = nodeInput();
    CycleAdjustPitchShifter shifter;
    configure (shifter, { "", 64, 48, (int) state.range (0) });
    shifter.prepareToPlay (sampleRate, blockSize);
    state.SetLabel (shifter.getInterpolationParameter()->getCurrentChoiceName().toStdString());

    juce::AudioBuffer<float> buffer (4, blockSize);
    juce::MidiBuffer midi;
    size_t position = 0;

    for (auto _ : state)
    {
        input.fill (buffer, position, { &input.audio, &input.audio, &input.periods, &input.ratios });
        shifter.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    reportThroughput (state);
}
BENCHMARK (BM_CycleAdjustPitchShifter)->Arg (0)->Arg (1)->Arg (2);

void BM_VantrelKey (benchmark::State& state)
{
    const auto& input = nodeInput();
    VantrelKey key;
    set (key.getMinLengthParameter(), 60.0f);
    key.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t position = 0;

    for (auto _ : state)
    {
        input.fill (buffer, position, { &input.periods, &input.periods });
        key.processBlock (buffer, midi);
        benchmark::DoNotOptimize (key.getHistogramTotal());
    }

    reportThroughput (state);
}
BENCHMARK (BM_VantrelKey);
} // namespace
