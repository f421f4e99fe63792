#pragma once

#include <array>
#include <cmath>

/*  Note numbers and note names, one definition for the nodes, the processor and the
    tools. A note number counts semitones, with referenceNoteNumber (69, the A above
    middle C, as in MIDI) sounding at the reference pitch; fractional numbers lie between
    notes. The pitch class of a note is its number modulo 12, C = 0. Any thread.
*/
namespace MusicalNotes
{
inline constexpr int numPitchClasses = 12;
inline constexpr int referenceNoteNumber = 69;

/** The twelve pitch classes spelt with sharps, C = 0: "C", "C#", ... "B". */
inline constexpr std::array<const char*, numPitchClasses> sharpNames { "C",  "C#", "D",  "D#", "E",  "F",
                                                                       "F#", "G",  "G#", "A",  "A#", "B" };

/** The note number of a frequency, fractional; both frequencies in Hz and positive. */
inline double noteNumberFromHz (double hz, double referenceHz) noexcept
{
    return 12.0 * std::log2 (hz / referenceHz) + referenceNoteNumber;
}

/** The frequency in Hz of a note number. */
inline double hzFromNoteNumber (double noteNumber, double referenceHz) noexcept
{
    return referenceHz * std::exp2 ((noteNumber - referenceNoteNumber) / 12.0);
}
} // namespace MusicalNotes
