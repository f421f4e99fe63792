#include "editor/ModuleStates.h"
#include "resources/SpriteRows.h"

#include <gtest/gtest.h>

namespace
{
using namespace ModuleStates;

struct ShiftCase
{
    bool powerOn, shiftOn;
    int mode;
    bool active, pitchShown, othersShown, bypassEnabled;
};

TEST (ModuleStates, ShiftModuleOverModeShiftSwitchAndPower)
{
    const ShiftCase cases[] = {
        // power shift mode          active pitch others bypass
        { true,  true,  lowLatency,  true,  false, true,  true },
        { true,  true,  highQuality, true,  true,  true,  true },
        { true,  true,  realtime,    false, false, false, false },
        { true,  false, lowLatency,  false, false, false, true },
        { true,  false, highQuality, false, false, false, true },
        { true,  false, realtime,    false, false, false, false },
        { false, true,  lowLatency,  false, false, false, false },
        { false, true,  highQuality, false, false, false, false },
        { false, true,  realtime,    false, false, false, false },
        { false, false, highQuality, false, false, false, false },
    };

    for (const auto& c : cases)
    {
        const auto m = getShiftModule (c.powerOn, c.shiftOn, c.mode);
        SCOPED_TRACE (testing::Message() << "power " << c.powerOn << " shift " << c.shiftOn << " mode " << c.mode);
        EXPECT_EQ (m.active, c.active);
        EXPECT_EQ (m.pitchShiftShown, c.pitchShown);
        EXPECT_EQ (m.otherControlsShown, c.othersShown);
        // The link ties the formants to the pitch shift in every mode the module works in;
        // fine steps belong to the pitch-shift knob, shown in High Quality only.
        EXPECT_EQ (m.linkEnabled, c.active);
        EXPECT_EQ (m.fineEnabled, c.pitchShown);
        EXPECT_EQ (m.bypassEnabled, c.bypassEnabled);
        EXPECT_EQ (m.headerRow, c.active ? SpriteRows::Dimmable::active : SpriteRows::Dimmable::dimmed);
    }
}

struct CellCase
{
    float pitch, formant;
    bool linked;
    int mode;
    bool powerOn, shiftOn;
    int column, row;
};

TEST (ModuleStates, FormantDisplayCell)
{
    const CellCase cases[] = {
        { 0.0f, 0.0f, false, highQuality, true, true, 0, 64 },
        { 24.0f, -24.0f, false, highQuality, true, true, 0, 0 },
        { -24.0f, 24.0f, false, highQuality, true, true, 0, 127 },
        { 7.0f, 7.0f, false, highQuality, true, true, 0, 64 },
        { 12.0f, -5.0f, true, highQuality, true, true, 0, 64 },      // linked: the formant follows
        { 1.0f, 0.0f, false, highQuality, true, true, 0, 62 },       // 47 * 127 / 96 = 62.18
        { 0.0f, 0.0f, false, highQuality, false, true, 1, 64 },      // power off dims
        { 0.0f, 0.0f, false, highQuality, true, false, 1, 64 },      // shift off dims
        { 0.0f, 0.0f, false, realtime, true, true, 1, 64 },          // Realtime dims
        { 0.0f, 12.0f, false, lowLatency, true, true, 0, 79 },       // 60 * 127 / 96 = 79.38
        // Outside High Quality no pitch is shifted while a linked formant still follows the
        // pitch-shift value: the display shows the formants heard against the unshifted voice.
        { 0.0f, 12.0f, true, lowLatency, true, true, 0, 64 },
        { 7.0f, 12.0f, false, lowLatency, true, true, 0, 79 },
        { 7.0f, 0.0f, true, lowLatency, true, true, 0, 73 },         // 55 * 127 / 96 = 72.76
        { 7.0f, -12.0f, false, realtime, true, true, 1, 48 },         // 36 * 127 / 96 = 47.63
    };

    for (const auto& c : cases)
    {
        const auto cell = getFormantDisplayCell (c.pitch, c.formant, c.linked, c.mode, c.powerOn, c.shiftOn);
        SCOPED_TRACE (testing::Message() << c.pitch << ", " << c.formant << " linked " << c.linked << " mode " << c.mode);
        EXPECT_EQ (cell.x, c.column);
        EXPECT_EQ (cell.y, c.row);
    }
}
}
