#pragma once

#include "processor/AppliedShifts.h"

#include <juce_graphics/juce_graphics.h>

class LumenoAudioProcessor;

/*  What the two modules of the editor show for a set of switch values: pure functions, so
    that every combination can be checked without an editor. Any thread.

    Modes are the index of the pitch-shift mode: 0 Low Latency, 1 High Quality, 2 Realtime.
*/
namespace ModuleStates
{
constexpr int lowLatency = 0, highQuality = 1, realtime = 2;

/** The tune module works while the power and pitch correction are both on. */
constexpr bool isTuneModuleActive (bool powerOn, bool correctionOn) noexcept { return powerOn && correctionOn; }

/** The same for the processor's switches as they stand. Message thread. */
bool isTuneModuleActive (LumenoAudioProcessor& processor);

struct ShiftModule
{
    bool active;               // power on, shifting on, and a mode that shifts (not Realtime)
    bool pitchShiftShown;      // the pitch-shift knob and its value: High Quality only
    bool otherControlsShown;   // formant and mix knobs and their values
    bool linkEnabled;          // the link acts: High Quality only
    bool fineEnabled;          // fine steps matter while the pitch-shift knob shows
    bool bypassEnabled;        // the module's own power button
    int headerRow;             // SpriteRows::Dimmable
};

ShiftModule getShiftModule (bool powerOn, bool shiftOn, int mode) noexcept;

/** Whether the formant knob edits the pitch shift: while the link acts, in High Quality
    only. Elsewhere the pitch shift is neither heard nor shown, so editing it through the
    formant knob would surface as a pitch jump on the next switch to High Quality. */
constexpr bool formantEditsPitchShift (bool linked, int mode) noexcept
{
    return AppliedShifts::linkActs (linked, (PitchShiftMode) mode);
}

/** The formant display's frame: its active or dimmed column (module not active), and the
    row of the offset of the formants against the pitch that the mode applies (no pitch shift
    outside High Quality), 64 of 0..127 when they are equal or linked. Shifts in semitones,
    -24..24. */
juce::Point<int> getFormantDisplayCell (float pitchShift, float formantShift, bool linked, int mode, bool powerOn,
                                        bool shiftOn) noexcept;
}
