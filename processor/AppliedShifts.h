#pragma once

#include "processor/LumenoParameters.h"

/*  The pitch and formant shifts, in semitones, that the shifter takes for the host's
    values in a mode. Only High Quality shifts the pitch; Low Latency shifts the formants
    alone, and Realtime bypasses the shifting stage (the shifter keeps what Low Latency
    would give). Linked, the formants follow the pitch-shift value in every mode, so a
    linked formant sounds the same across a mode switch. The processor routes these values
    and the editor's formant display shows the formants heard against the pitch heard.
    Pure: any thread. */
struct AppliedShifts
{
    float pitch, formant;

    static constexpr AppliedShifts get (float pitchShift, float formantShift, bool linked, PitchShiftMode mode) noexcept
    {
        return { mode == PitchShiftMode::highQuality ? pitchShift : 0.0f, linked ? pitchShift : formantShift };
    }
};
