#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The packed scale word: note mask in bits 0..11 (bit n = pitch class n, C = 0; absolute,
    already rotated by the root), root 0..11 in bits 16..23, scale type 0..6 in bits 24..31
    (Major, Minor, Harmonic Minor, Major Pentatonic, Minor Pentatonic, Chromatic, Custom). */
using PackedScale = juce::uint32;

/*  Reading and writing the packed scale word, and the note masks of the named scales.
    Pure functions; any thread. */
struct PackedScales
{
    static constexpr PackedScale initialScale = 0x05000FFF; // Chromatic, root C, all notes
    static constexpr int numNotes = 12;

    enum ScaleType
    {
        major = 0,
        minor,
        harmonicMinor,
        majorPentatonic,
        minorPentatonic,
        chromatic,
        custom,
        numScaleTypes
    };

    /** C#, D#, F#, G# and A#: the pitch classes with a flat name of their own. */
    static constexpr bool isBlackKey (int pitchClass) noexcept
    {
        return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
    }

    /** Bit i: the note i semitones above the root, for Major .. Minor Pentatonic. */
    static constexpr std::array<int, 5> scaleTemplates { 0xAB5, 0x5AD, 0x9AD, 0x295, 0x4A9 };

    static constexpr PackedScale packScale (int noteMask, int root, int scaleType) noexcept
    {
        return ((PackedScale) noteMask & 0xFFFu) | (((PackedScale) root & 0xFFu) << 16)
               | (((PackedScale) scaleType & 0xFFu) << 24);
    }

    static constexpr int getNoteMask (PackedScale s) noexcept { return (int) (s & 0xFFFu); }
    static constexpr int getRoot (PackedScale s) noexcept { return (int) ((s >> 16) & 0xFFu); }
    static constexpr int getScaleType (PackedScale s) noexcept { return (int) ((s >> 24) & 0xFFu); }

    /** The mask of a scale type at a root: the template rotated left by the root for the
        named scales, every note for Chromatic, `customMask` for Custom (and other types). */
    static constexpr int maskForScale (int scaleType, int root, int customMask) noexcept
    {
        if (scaleType == chromatic)
            return 0xFFF;

        if (scaleType < 0 || scaleType >= (int) scaleTemplates.size() || root < 0 || root >= numNotes)
            return customMask & 0xFFF;

        const auto pattern = scaleTemplates[(size_t) scaleType];
        return ((pattern << root) | (pattern >> (numNotes - root))) & 0xFFF;
    }
};
