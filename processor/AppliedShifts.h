#pragma once

#include "processor/LumenoParameters.h"

/*  The pitch and formant shifts, in semitones, that the shifter takes for the host's
    values in a mode. Only High Quality shifts the pitch, and the link ties the formants to
    a pitch shift, so it holds only there; Low Latency shifts the formants alone, and
    Realtime bypasses the shifting stage (the shifter keeps what Low Latency would give).
    The processor routes these values and the editor shows them. Pure: any thread. */
struct AppliedShifts
{
    float pitch, formant;

    static constexpr bool linkActs (bool linked, PitchShiftMode mode) noexcept
    {
        return linked && mode == PitchShiftMode::highQuality;
    }

    static constexpr AppliedShifts get (float pitchShift, float formantShift, bool linked, PitchShiftMode mode) noexcept
    {
        return { mode == PitchShiftMode::highQuality ? pitchShift : 0.0f,
                 linkActs (linked, mode) ? pitchShift : formantShift };
    }
};
