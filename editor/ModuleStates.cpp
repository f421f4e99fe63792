/*
 * Turns the switch and shift values into what the modules display: enabled controls, a header row
 * and a cell of the formant sprite. getFormantDisplayCell takes its column from getShiftModule, so
 * the display dims under the same condition as the controls. Nothing here keeps state.
 */
#include "editor/ModuleStates.h"

#include "processor/LumenoAudioProcessor.h"
#include "processor/ParameterEdits.h"
#include "resources/SpriteRows.h"

#include <cmath>

ModuleStates::ShiftModule ModuleStates::getShiftModule (bool powerOn, bool shiftOn, int mode) noexcept
{
    const auto active = powerOn && shiftOn && mode != realtime;

    ShiftModule module {};
    module.active = active;
    module.pitchShiftShown = active && mode == highQuality;
    module.otherControlsShown = active;
    module.linkEnabled = active;
    module.fineEnabled = module.pitchShiftShown;
    // Does not depend on shiftOn: the button has to stay usable while shifting is off, or it could
    // not be switched on again.
    module.bypassEnabled = powerOn && mode != realtime;
    module.headerRow = active ? SpriteRows::Dimmable::active : SpriteRows::Dimmable::dimmed;
    return module;
}

juce::Point<int> ModuleStates::getFormantDisplayCell (float pitchShift, float formantShift, bool linked, int mode,
                                                      bool powerOn, bool shiftOn) noexcept
{
    constexpr int numRows = SpriteRows::FormantDisplay::frames;
    constexpr double semitonesAcross = 96.0;   // -48 .. +48 semitones of offset
    constexpr double centreX = 48.0 * (numRows - 1);

    const auto applied = AppliedShifts::get (pitchShift, formantShift, linked, (PitchShiftMode) mode);
    // Scaled by the last row index before the division. With 128 rows, formants 12 semitones above
    // the pitch give (12 + 48) * 127 / 96 = 79.375, so row 79.
    auto x = ((double) applied.formant - (double) applied.pitch + 48.0) * (numRows - 1);

    // Must come before the cast to int, which is undefined for NaN or infinity; jlimit would act
    // too late.
    if (! std::isfinite (x))
        x = centreX;

    // Halfway cases go to the even row, as the default rounding mode does: equal shifts
    // (63.5) land on the middle row 64.
    const auto row = juce::jlimit (0, numRows - 1, (int) std::nearbyint (x / semitonesAcross));
    const auto column = getShiftModule (powerOn, shiftOn, mode).active ? SpriteRows::FormantDisplay::activeColumn
                                                                       : SpriteRows::FormantDisplay::dimmedColumn;
    return { column, row };
}

bool ModuleStates::isTuneModuleActive (LumenoAudioProcessor& processor)
{
    auto* power = processor.getGlobalEnableParameter();
    auto* correction = processor.getHostParameters().paramPitchCorrectionOn;
    // A missing parameter counts as switched off.
    return power != nullptr && correction != nullptr && isTuneModuleActive (lumeno::isOn (*power), lumeno::isOn (*correction));
}
