#pragma once

#include <functional>
#include <vector>

/*  Deterministic synthetic signals: tones, noise and a sung voice, for the renderer's
    demonstration, the tests and the benchmarks. Every generator returns mono samples;
    frequencies are functions of time so that glides and vibrato use the same generators as
    steady tones. Phase is accumulated sample by sample, so the instantaneous frequency is
    exact. Plain C++, no JUCE: any thread. */
namespace lumeno::signals
{
using Signal = std::vector<float>;

/** Instantaneous frequency in Hz as a function of time in seconds. */
using FrequencyCurve = std::function<double (double seconds)>;

FrequencyCurve constantHz (double hz);

/** Exponential (constant cents per second) glide from startHz to endHz over the duration,
    then held at endHz. */
FrequencyCurve glideHz (double startHz, double endHz, double durationSeconds);

/** Sinusoidal vibrato around a centre curve. */
FrequencyCurve withVibrato (FrequencyCurve centre, double rateHz, double depthCents);

/** The curve detuned by a constant amount. */
FrequencyCurve detunedCents (FrequencyCurve curve, double cents);

Signal silence (int numSamples);
Signal sine (const FrequencyCurve& hz, double sampleRate, int numSamples, float amplitude = 0.5f);
Signal sine (double hz, double sampleRate, int numSamples, float amplitude = 0.5f);

/** Band-limited sawtooth (polyBLEP). */
Signal sawtooth (const FrequencyCurve& hz, double sampleRate, int numSamples, float amplitude = 0.5f);

/** Full-scale-ish square wave, not band-limited: a worst case for trackers. */
Signal square (double hz, double sampleRate, int numSamples, float amplitude = 1.0f);

/** Gaussian-ish white noise from a fixed seed. */
Signal noise (double sampleRate, int numSamples, float rmsAmplitude = 0.1f, int seed = 1);

enum class Vowel { a, e, i, o, u };

/** A synthetic sung vowel: a Rosenberg glottal pulse train at the given pitch through
    three formant resonators, peak normalised to the amplitude. */
Signal voice (const FrequencyCurve& hz, double sampleRate, int numSamples, Vowel vowel = Vowel::a,
              float amplitude = 0.5f);

/** The formant centre frequencies (Hz) that voice() uses for a vowel. */
std::vector<double> formantsOf (Vowel vowel);

/** A singer at work: `seconds` of phrases of notes between A2 and C5, each note sung up to
    40 cents off and held 0.15 to 1.2 s, joined by glides, with vibrato on the longer notes,
    changing vowels, loudness that changes from phrase to phrase, exact silence between
    the phrases and a short noise burst (a consonant) before most of them. The notes come
    from a seeded generator of our own, so a seed gives the same samples everywhere. */
Signal song (double sampleRate, double seconds, int seed = 1);

/** Joins signals end to end. */
Signal concatenate (std::initializer_list<Signal> parts);

/** Peak and RMS level helpers. */
float peakOf (const float* samples, int numSamples);
float rmsOf (const float* samples, int numSamples);
bool allFinite (const float* samples, int numSamples);
} // namespace lumeno::signals
