#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/*  The demonstration's input: a short sung phrase, generated, so that a newcomer hears the
    correction without a recording of their own. */
namespace lumeno::render
{
/** The key and scale the phrase is written in; the demonstration corrects to them. */
inline constexpr const char* demoKey = "D";
inline constexpr const char* demoScale = "Major";

/** A phrase of eight notes in D major (D4 F#4 A4 B4 A4 F#4 E4 D4, about 4 s, mono) sung off
    key: each note 25 to 35 cents sharp or flat, joined by short glides, with a light
    vibrato and changing vowels. Every note stays nearer its own scale note than any other,
    so the correction is unambiguous. */
juce::AudioBuffer<float> makeOffKeyPhrase (double sampleRate);
} // namespace lumeno::render
