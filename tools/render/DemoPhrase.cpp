#include "DemoPhrase.h"

#include "pitch/MusicalNotes.h"
#include "signals/Signals.h"

#include <array>
#include <cmath>

namespace lumeno::render
{
namespace
{
struct Note
{
    int midiNote;
    double cents;      // how far off the singer is
    double seconds;
    signals::Vowel vowel;
};

constexpr std::array<Note, 8> phrase { {
    { 62, +35.0, 0.40, signals::Vowel::a },
    { 66, -30.0, 0.40, signals::Vowel::e },
    { 69, +30.0, 0.40, signals::Vowel::a },
    { 71, -35.0, 0.45, signals::Vowel::o },
    { 69, +25.0, 0.40, signals::Vowel::a },
    { 66, -30.0, 0.40, signals::Vowel::e },
    { 64, +35.0, 0.40, signals::Vowel::o },
    { 62, -25.0, 0.80, signals::Vowel::a },
} };

constexpr double leadIn = 0.15, tail = 0.3;
constexpr double glideSeconds = 0.06, vowelFadeSeconds = 0.06;
constexpr double vibratoHz = 5.5, vibratoCents = 8.0;

double noteStart (size_t index)
{
    auto t = leadIn;

    for (size_t i = 0; i < index; ++i)
        t += phrase[i].seconds;

    return t;
}

size_t noteAt (double t)
{
    size_t index = 0;

    while (index + 1 < phrase.size() && t >= noteStart (index + 1))
        ++index;

    return index;
}

double sungSemitones (const Note& note) { return note.midiNote + note.cents / 100.0; }

double smoothstep (double x)
{
    x = juce::jlimit (0.0, 1.0, x);
    return x * x * (3.0 - 2.0 * x);
}

/** The sung pitch: each note's off-key pitch, reached by a glide from the previous one. */
double sungHz (double t)
{
    const auto index = noteAt (t);
    auto semitones = sungSemitones (phrase[index]);

    if (index > 0)
    {
        const auto into = (t - noteStart (index)) / glideSeconds;
        const auto previous = sungSemitones (phrase[index - 1]);
        semitones = previous + (semitones - previous) * smoothstep (into);
    }

    semitones += vibratoCents / 100.0 * std::sin (2.0 * juce::MathConstants<double>::pi * vibratoHz * t);
    return MusicalNotes::hzFromNoteNumber (semitones, 440.0);
}

/** How much of a vowel sounds at time t: fades between the notes' vowels. */
double vowelWeight (signals::Vowel vowel, double t)
{
    const auto index = noteAt (t);
    const auto current = phrase[index].vowel == vowel ? 1.0 : 0.0;

    if (index == 0)
        return current;

    const auto previous = phrase[index - 1].vowel == vowel ? 1.0 : 0.0;
    return previous + (current - previous) * smoothstep ((t - noteStart (index)) / vowelFadeSeconds);
}

/** Loudness: a soft attack, a slight dip at each new note, a long release. */
double envelope (double t)
{
    const auto end = noteStart (phrase.size());

    if (t < leadIn || t >= end)
        return 0.0;

    auto gain = smoothstep ((t - leadIn) / 0.03) * smoothstep ((end - t) / 0.15);
    const auto intoNote = t - noteStart (noteAt (t));

    if (noteAt (t) > 0 && intoNote < 0.05)
        gain *= 1.0 - 0.3 * std::sin (juce::MathConstants<double>::pi * intoNote / 0.05);

    return gain;
}
} // namespace

juce::AudioBuffer<float> makeOffKeyPhrase (double sampleRate)
{
    const auto numSamples = (int) std::ceil ((noteStart (phrase.size()) + tail) * sampleRate);
    juce::AudioBuffer<float> result (1, numSamples);
    result.clear();

    // The same pitch curve drives every vowel, so their glottal pulses coincide and the
    // vowels can be faded into one another.
    for (auto vowel : { signals::Vowel::a, signals::Vowel::e, signals::Vowel::o })
    {
        const auto sung = signals::voice (sungHz, sampleRate, numSamples, vowel, 0.5f);

        for (int n = 0; n < numSamples; ++n)
        {
            const auto t = n / sampleRate;
            result.addSample (0, n, (float) (sung[(size_t) n] * vowelWeight (vowel, t) * envelope (t)));
        }
    }

    return result;
}
} // namespace lumeno::render
