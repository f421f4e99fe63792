#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/*  Where the editor places its pictures, in the 1094 x 700 space of the background. The art
    needs it to fit the background's panels around the controls, to point each tooltip at its
    controls and to compose the preview of the whole editor. The editor's own layout step holds
    the same numbers; these are a copy for drawing, not a second source for the editor.
*/
namespace artgen::layout
{
    using R = juce::Rectangle<int>;

    inline constexpr int editorWidth = 1094;
    inline constexpr int editorHeight = 700;

    // Header.
    inline const R logo            { 5, 13, 114, 53 };
    inline const R undo            { 228, 19, 41, 40 };
    inline const R redo            { 268, 19, 41, 40 };
    inline const R presetName      { 402, 17, 205, 42 };
    inline const R presetPrev      { 607, 18, 43, 42 };
    inline const R presetNext      { 649, 18, 42, 42 };
    inline const R presetSave      { 701, 19, 40, 40 };
    inline const R tooltipToggle   { 942, 19, 40, 40 };
    inline const R bypass          { 994, 19, 82, 40 };

    // The module rows and the three top panels: the tune display on the left, the keyboard in
    // the middle, the formant display on the right (mirror images of each other).
    inline const R tunePower       { 3, 79, 42, 43 };
    inline const R tuneHeader      { 78, 83, 104, 36 };
    inline const R shiftHeader     { 914, 83, 104, 36 };
    inline const R shiftPower      { 1049, 79, 42, 43 };
    inline const R pitchReference  { 785, 93, 45, 15 };
    inline const R tuneScreen      { 10, 120, 238, 222 };
    inline const R keyboardCard    { 258, 120, 578, 222 };
    inline const R shiftScreen     { 846, 120, 238, 222 };
    inline const R bypassOverlay   { 2, 78, 1090, 504 };

    // Tune display, set-scale and key-detection panels (their coordinates are the editor's).
    inline constexpr int displayCentreX = 129;
    inline const R displayGlow     { 14, 90, 230, 250 };
    inline const R detectGlow      { 5, 80, 248, 260 };
    inline const R detectKeyButton { 70, 305, 118, 26 };
    inline const R setScaleLabel   { 99, 226, 60, 14 };
    inline constexpr int noteNameY = 175;
    inline constexpr int scaleNameY = 179;
    inline constexpr int keyNameBaseline = 211;   // shared by the note and the scale name
    inline const R setScaleDividers { 59, 124, 154, 196 };

    // Shift display.
    inline const R shiftGlow       { 850, 90, 229, 229 };
    inline const R formantDisplay  { 927, 135, 75, 150 };

    // Knobs: the tune module's three on the left, the shifter's three mirrored on the right.
    struct Knob
    {
        const char* sprite;
        R bounds;
        const char* label;
        bool bipolar;     // the value arc grows from the top
        bool tune;        // lavender (correction) or cyan (shifter)
    };

    inline const std::array<Knob, 6> knobs {{
        { "transition-knob", { 37, 412, 177, 177 }, "TRANSITION", false, true },
        { "sustain-knob",    { 261, 385, 95, 95 },  "SUSTAIN",    true,  true },
        { "strength-knob",   { 378, 470, 135, 135 }, "STRENGTH",  false, true },
        { "knob-md",         { 581, 470, 135, 135 }, "FORMANT",   true,  false },
        { "knob-sm",         { 739, 385, 95, 95 },  "MIX",        false, false },
        { "knob-lg",         { 881, 413, 177, 177 }, "PITCH",     true,  false },
    }};

    inline const R speedValueEditor    { 94, 382, 63, 33 };
    inline const R humanizeValueEditor { 285, 353, 51, 32 };
    inline const R strengthValueEditor { 421, 438, 51, 32 };

    inline const R formantLink     { 689, 609, 23, 23 };
    inline const R fineShift       { 999, 596, 23, 23 };

    // Footer.
    inline const R groupButton (int index) { return { 76 + 35 * index, 658, 35, 35 }; }
    inline const R modeRealtime    { 880, 669, 56, 14 };
    inline const R modeDivider1    { 942, 670, 5, 11 };
    inline const R modeLowLatency  { 952, 669, 84, 14 };
    inline const R modeDivider0    { 1041, 670, 5, 11 };
    inline const R modeHighQuality { 1051, 669, 22, 14 };

    // Keyboard: white keys hang 200 px down, black keys 118; every key image keeps a 17 px margin
    // around its pad for the glow of the current note.
    inline constexpr std::array<int, 12> keyAnchorX { 257, 297, 336, 375, 415, 494, 534, 573, 612, 652, 692, 731 };
    inline constexpr bool isBlackKey (int key) { return key == 1 || key == 3 || key == 6 || key == 8 || key == 10; }
    inline juce::Point<int> keyAnchor (int key) { return { keyAnchorX[(size_t) key], isBlackKey (key) ? 118 : 200 }; }
    inline constexpr int keyMargin = 17;

    // Credit screen.
    inline const R creditClose     { 19, 30, 17, 17 };
    inline const R creditVersion   { 0, 241, 1094, 32 };
    inline const R creditPdf       { 207, 545, 141, 35 };
    inline const R creditUpdate    { 449, 545, 198, 35 };
    inline const R creditSupport   { 726, 545, 158, 35 };
    inline const std::array<R, 5> creditSizes {{ { 425, 30, 13, 16 }, { 478, 30, 7, 16 }, { 525, 30, 44, 16 },
                                                 { 609, 30, 6, 16 }, { 655, 30, 12, 16 } }};

    // Pop-up panels.
    inline const R savePanel       { 338, 70, 418, 200 };
    inline const R deletePanel     { 402, 70, 289, 144 };
    inline const R browserPanel    { 402, 70, 289, 417 };
}
