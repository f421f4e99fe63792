/*
 * Generates mono tones, noise and synthetic singing, and measures sample buffers. Pitch curves are
 * callables that wrap one another, so a glide can be detuned or given vibrato before a generator
 * evaluates it sample by sample. voice() filters a pulse train through resonators; song() first
 * draws a list of notes, then renders the full length once per vowel with voice() and fades
 * between those renders. Its random draws form one sequence, so adding or moving one changes those
 * after it.
 */
#include "signals/Signals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace lumeno::signals
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

/** Two-pole resonator (constant peak gain) at a centre frequency and bandwidth. */
struct Resonator
{
    // The poles sit at radius r and at the centre frequency's angle. A wider band gives a smaller
    // r and a faster decay: 80 Hz at 48 kHz gives about 0.9948. A positive bandwidth keeps r below
    // 1, and the filter stable.
    Resonator (double centreHz, double bandwidthHz, double sampleRate)
    {
        const auto r = std::exp (-M_PI * bandwidthHz / sampleRate);
        a1 = 2.0 * r * std::cos (twoPi * centreHz / sampleRate);
        a2 = -r * r;
        gain = 1.0 - r;
    }

    double process (double x)
    {
        const auto y = gain * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }

    double a1 = 0, a2 = 0, gain = 1, y1 = 0, y2 = 0;
};

struct Formant { double hz, bandwidthHz, gain; };

std::vector<Formant> formantTable (Vowel vowel)
{
    switch (vowel)
    {
        case Vowel::a: return { { 730, 80, 1.0 }, { 1090, 90, 0.5 }, { 2440, 120, 0.25 } };
        case Vowel::e: return { { 530, 60, 1.0 }, { 1840, 100, 0.45 }, { 2480, 120, 0.3 } };
        case Vowel::i: return { { 270, 60, 1.0 }, { 2290, 100, 0.3 }, { 3010, 120, 0.25 } };
        case Vowel::o: return { { 570, 70, 1.0 }, { 840, 80, 0.6 }, { 2410, 120, 0.15 } };
        case Vowel::u: return { { 300, 60, 1.0 }, { 870, 80, 0.4 }, { 2240, 120, 0.1 } };
    }

    // Reached only by a value outside the enum; voice() then has no resonators and returns
    // silence.
    return {};
}

// Correction for the sawtooth's jump, nonzero only within one sample step dt of the wrap. It runs
// from 0 up to 1 just before the wrap and from -1 back to 0 after it. At t = 0 the raw sawtooth is
// -1 and the correction -1, so the output is 0, the middle of the jump.
double polyBlep (double t, double dt)
{
    if (t < dt)
    {
        t /= dt;
        return t + t - t * t - 1.0;
    }

    if (t > 1.0 - dt)
    {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }

    return 0.0;
}

void normalisePeak (Signal& s, float amplitude)
{
    const auto peak = peakOf (s.data(), (int) s.size());

    // An all-zero signal is left alone; dividing by its peak would give NaN.
    if (peak > 0.0f)
        for (auto& x : s)
            x *= amplitude / peak;
}
} // namespace

FrequencyCurve constantHz (double hz)
{
    return [hz] (double) { return hz; };
}

FrequencyCurve glideHz (double startHz, double endHz, double durationSeconds)
{
    return [=] (double t)
    {
        // The clamp holds the end pitch after the glide. Equal times give equal ratios: halfway
        // from 220 to 880 Hz is 440 Hz.
        const auto fraction = std::clamp (t / durationSeconds, 0.0, 1.0);
        return startHz * std::pow (endHz / startHz, fraction);
    };
}

FrequencyCurve withVibrato (FrequencyCurve centre, double rateHz, double depthCents)
{
    // The depth is the swing to either side: 100 cents around 440 Hz spans about 415.3 to 466.2
    // Hz.
    return [=] (double t) { return centre (t) * std::pow (2.0, depthCents * std::sin (twoPi * rateHz * t) / 1200.0); };
}

FrequencyCurve detunedCents (FrequencyCurve curve, double cents)
{
    return [=] (double t) { return curve (t) * std::pow (2.0, cents / 1200.0); };
}

Signal silence (int numSamples)
{
    return Signal ((size_t) numSamples, 0.0f);
}

Signal sine (const FrequencyCurve& hz, double sampleRate, int numSamples, float amplitude)
{
    Signal out ((size_t) numSamples);
    double phase = 0.0;

    for (int n = 0; n < numSamples; ++n)
    {
        out[(size_t) n] = amplitude * (float) std::sin (phase);
        // Advanced after the sample is taken, so the tone starts at zero; wrapping keeps the phase
        // small and its precision steady.
        phase = std::fmod (phase + twoPi * hz (n / sampleRate) / sampleRate, twoPi);
    }

    return out;
}

Signal sine (double hz, double sampleRate, int numSamples, float amplitude)
{
    return sine (constantHz (hz), sampleRate, numSamples, amplitude);
}

Signal sawtooth (const FrequencyCurve& hz, double sampleRate, int numSamples, float amplitude)
{
    Signal out ((size_t) numSamples);
    double phase = 0.0; // 0..1

    for (int n = 0; n < numSamples; ++n)
    {
        const auto dt = hz (n / sampleRate) / sampleRate;
        out[(size_t) n] = amplitude * (float) (2.0 * phase - 1.0 - polyBlep (phase, dt));
        phase += dt;
        phase -= std::floor (phase);
    }

    return out;
}

Signal square (double hz, double sampleRate, int numSamples, float amplitude)
{
    Signal out ((size_t) numSamples);

    for (int n = 0; n < numSamples; ++n)
    {
        const auto phase = std::fmod (n * hz / sampleRate, 1.0);
        out[(size_t) n] = phase < 0.5 ? amplitude : -amplitude;
    }

    return out;
}

Signal noise (double, int numSamples, float rmsAmplitude, int seed)
{
    // The same seed repeats the samples with one standard library, but another may map the
    // generator's bits to Gaussian values differently.
    std::mt19937 generator ((unsigned) seed);
    std::normal_distribution<float> gaussian (0.0f, rmsAmplitude);
    Signal out ((size_t) numSamples);

    for (auto& x : out)
        x = gaussian (generator);

    return out;
}

std::vector<double> formantsOf (Vowel vowel)
{
    std::vector<double> centres;

    for (auto& f : formantTable (vowel))
        centres.push_back (f.hz);

    return centres;
}

Signal voice (const FrequencyCurve& hz, double sampleRate, int numSamples, Vowel vowel, float amplitude)
{
    std::vector<Resonator> resonators;
    std::vector<double> gains;

    for (auto& f : formantTable (vowel))
    {
        resonators.emplace_back (f.hz, f.bandwidthHz, sampleRate);
        gains.push_back (f.gain);
    }

    Signal out ((size_t) numSamples);
    double phase = 0.0; // 0..1 through one glottal cycle
    double previousPulse = 0.0;

    for (int n = 0; n < numSamples; ++n)
    {
        // Rosenberg pulse: opening 40 % of the cycle, closing 16 %, closed for the rest.
        constexpr double open = 0.4, close = 0.16;
        double pulse = 0.0;

        // The flow rises from 0 to 1 by phase 0.4, then falls back to 0 by 0.56. Both pieces equal
        // 1 where they meet, so the flow has no step there.
        if (phase < open)
            pulse = 0.5 * (1.0 - std::cos (M_PI * phase / open));
        else if (phase < open + close)
            pulse = std::cos (0.5 * M_PI * (phase - open) / close);

        // The vocal tract sees the derivative of the glottal flow (lip radiation).
        const auto excitation = pulse - previousPulse;
        previousPulse = pulse;

        double y = 0.0;

        for (size_t k = 0; k < resonators.size(); ++k)
            y += gains[k] * resonators[k].process (excitation);

        out[(size_t) n] = (float) y;

        phase += hz (n / sampleRate) / sampleRate;
        phase -= std::floor (phase);
    }

    // The scale depends on the loudest sample of the whole buffer, so rendering a longer stretch
    // can change the level of its beginning.
    normalisePeak (out, amplitude);
    return out;
}

namespace
{
/** SplitMix64: a tiny generator whose sequence is the same on every platform, unlike the
    standard library's distributions. */
class PortableRandom
{
public:
    explicit PortableRandom (int seed) : state (0x9E3779B97F4A7C15ull * (std::uint64_t) (seed + 1)) {}

    /** Uniform in [0, 1). */
    double next()
    {
        auto z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The top 53 bits fit a double exactly, so the result cannot round up to 1.
        return (double) (z >> 11) * 0x1.0p-53;
    }

    double between (double low, double high) { return low + (high - low) * next(); }
    int below (int count) { return std::min (count - 1, (int) (next() * count)); }

private:
    std::uint64_t state;
};

struct SungNote
{
    // Times are in seconds; semitones is a fractional MIDI note number, with 69 at 440 Hz.
    double start, end, semitones;
    int vowel;
    double vibratoCents, vibratoHz;
    bool firstOfPhrase, lastOfPhrase;
    double loudness;
};

double smoothstep (double x)
{
    // Callers rely on this clamp: times before a fade give 0 and times after it give 1.
    x = std::clamp (x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}
} // namespace

Signal song (double sampleRate, double seconds, int seed)
{
    constexpr int numVowels = 5;
    constexpr double glideSeconds = 0.06, attackSeconds = 0.03, releaseSeconds = 0.1;

    PortableRandom random (seed);
    std::vector<SungNote> notes;
    std::vector<std::pair<double, double>> consonants; // start, length
    auto t = 0.2;
    auto midiNote = 57;

    // Each pass adds one phrase. The last may run past the end; the rendering loops below cut it
    // off.
    while (t < seconds)
    {
        if (random.next() < 0.7)
        {
            const auto length = random.between (0.04, 0.08);
            consonants.emplace_back (t, length);
            t += length;
        }

        const auto numNotes = 3 + random.below (6);
        const auto loudness = random.between (0.15, 0.9);

        for (int i = 0; i < numNotes; ++i)
        {
            // A random walk of at most 5 semitones a step, carried on from phrase to phrase.
            midiNote = std::clamp (midiNote + random.below (11) - 5, 45, 72);
            const auto length = random.between (0.15, 1.2);
            const auto vibrato = length > 0.5;

            // The braces matter: they evaluate the draws from left to right, whereas function
            // arguments have no fixed order and could give other notes on another compiler. The
            // vibrato rate is drawn even for notes without vibrato.
            notes.push_back ({ t, t + length, midiNote + random.between (-0.4, 0.4), random.below (numVowels),
                               vibrato ? random.between (10.0, 35.0) : 0.0, random.between (5.0, 6.5),
                               i == 0, i == numNotes - 1, loudness });
            t += length;
        }

        t += random.between (0.25, 1.2);
    }

    const auto noteIndexAt = [&notes] (double time)
    {
        // Finds the last note that has started, relying on notes being in order of start. Before
        // the first note it gives 0, and in a rest the note before the rest.
        const auto after = std::upper_bound (notes.begin(), notes.end(), time,
                                             [] (double x, const SungNote& n) { return x < n.start; });
        return (size_t) std::max<std::ptrdiff_t> (0, (after - notes.begin()) - 1);
    };

    // Semitones of the sung pitch: a glide from the phrase's previous note, then vibrato
    // that sets in after a quarter of a second. Between phrases the last pitch holds.
    const auto sungHz = [&] (double time)
    {
        const auto index = noteIndexAt (time);
        const auto& note = notes[index];
        const auto into = time - note.start;
        auto semitones = note.semitones;

        // A note that is not first in its phrase has a predecessor, so index - 1 is valid. Going
        // from 57 to 60, the pitch is 58.5 after 0.03 s.
        if (! note.firstOfPhrase)
            semitones = notes[index - 1].semitones + (semitones - notes[index - 1].semitones) * smoothstep (into / glideSeconds);

        // The depth grows from 0.25 s to 0.45 s into the note; dividing by 100 turns cents into
        // semitones.
        semitones += note.vibratoCents / 100.0 * smoothstep ((into - 0.25) / 0.2) * std::sin (twoPi * note.vibratoHz * into);
        return 440.0 * std::pow (2.0, (semitones - 69.0) / 12.0);
    };

    const auto numSamples = (int) std::ceil (seconds * sampleRate);
    Signal out ((size_t) numSamples, 0.0f);
    std::vector<Signal> vowels;

    // The renders share one pitch curve, so their glottal cycles stay in step and can be
    // crossfaded at any sample. The cast relies on the order of the enum.
    for (int v = 0; v < numVowels; ++v)
        vowels.push_back (voice (sungHz, sampleRate, numSamples, (Vowel) v, 0.5f));

    for (int n = 0; n < numSamples; ++n)
    {
        const auto time = n / sampleRate;
        const auto index = noteIndexAt (time);
        const auto& note = notes[index];

        if (time < note.start || time >= note.end)
            continue; // a rest: exact silence

        // Loudness: attack at a phrase's start, release at its end, a dip into each new note.
        auto gain = note.loudness;
        const auto into = time - note.start;

        // Later notes are joined without a full attack: the gain dips by a quarter at 0.025 s and
        // is back by 0.05 s.
        if (note.firstOfPhrase)
            gain *= smoothstep (into / attackSeconds);
        else if (into < 0.05)
            gain *= 1.0 - 0.25 * std::sin (M_PI * into / 0.05);

        if (note.lastOfPhrase)
            gain *= smoothstep ((note.end - time) / releaseSeconds);

        // The vowel fades from the previous note's over the glide.
        const auto fade = note.firstOfPhrase ? 1.0 : smoothstep (into / glideSeconds);
        // The two weights add up to 1, so the mix stays within the renders' peak of 0.5.
        auto y = fade * vowels[(size_t) note.vowel][(size_t) n];

        if (! note.firstOfPhrase)
            y += (1.0 - fade) * vowels[(size_t) notes[index - 1].vowel][(size_t) n];

        out[(size_t) n] = (float) (gain * y);
    }

    // Consonants: bright noise (differenced white noise) under a raised-cosine envelope.
    PortableRandom hiss (seed + 1000);

    for (const auto& [start, length] : consonants)
    {
        const auto first = (int) (start * sampleRate);
        // Cuts a burst at the end of the buffer. Rounding both terms down also ends it no later
        // than its phrase begins.
        const auto count = std::min ((int) (length * sampleRate), numSamples - first);
        auto previous = 0.0;

        for (int k = 0; k < count; ++k)
        {
            const auto white = hiss.between (-1.0, 1.0);
            const auto window = 0.5 - 0.5 * std::cos (twoPi * k / count);
            out[(size_t) (first + k)] += (float) (0.08 * window * (white - previous));
            previous = white;
        }
    }

    return out;
}

Signal concatenate (std::initializer_list<Signal> parts)
{
    Signal out;

    for (auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());

    return out;
}

float peakOf (const float* samples, int numSamples)
{
    float peak = 0.0f;

    // A NaN sample fails the comparison and is passed over, so only allFinite() reveals it.
    for (int i = 0; i < numSamples; ++i)
        peak = std::max (peak, std::abs (samples[i]));

    return peak;
}

float rmsOf (const float* samples, int numSamples)
{
    if (numSamples <= 0)
        return 0.0f;

    double sum = 0.0;

    for (int i = 0; i < numSamples; ++i)
        sum += (double) samples[i] * samples[i];

    return (float) std::sqrt (sum / numSamples);
}

bool allFinite (const float* samples, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
            return false;

    return true;
}
} // namespace lumeno::signals
