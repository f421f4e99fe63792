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
    bool linkEnabled;          // the link acts wherever the module is active
    bool fineEnabled;          // fine steps matter while the pitch-shift knob shows
    bool bypassEnabled;        // the module's own power button
    int headerRow;             // SpriteRows::Dimmable
};

ShiftModule getShiftModule (bool powerOn, bool shiftOn, int mode) noexcept;

/** The formant display's frame: its active or dimmed column (module not active), and the
    row of the offset of the formants heard against the pitch heard (AppliedShifts: no pitch
    shift outside High Quality), 64 of 0..127 when they are equal. Shifts in semitones,
    -24..24. */
juce::Point<int> getFormantDisplayCell (float pitchShift, float formantShift, bool linked, int mode, bool powerOn,
                                        bool shiftOn) noexcept;
}
