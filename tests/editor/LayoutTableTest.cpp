/*
 * Compares the editor's layout table with a second, hand-written copy of the same numbers, so that
 * an accidental change to either one fails. Editor rows are looked up by their order number; the
 * other tables are compared index by index, which makes their sequence part of the contract.
 * Places that LayoutTable computes, such as key parts, text boxes and value labels, are checked
 * against results worked out here. Sizes are asserted before any indexing, so a missing row ends
 * the check instead of reading past an array.
 */
#include "editor/LayoutTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LayoutTable
{
// GoogleTest finds a printer through the namespace of the argument's type, so this stands in
// LayoutTable rather than in the unnamed namespace below. With it a failed comparison shows the
// four numbers instead of bytes.
static std::ostream& operator<< (std::ostream& os, Place p)
{
    return os << p.x << ", " << p.y << ", " << p.width << " x " << p.height;
}
}

/*  The layout the product's record gives, number for number, held against LayoutTable. This is
    the one place besides the table where the numbers stand; every other test reads the table. */
namespace
{
using namespace LayoutTable;

// Makes comparisons go by text rather than by pointer. A null pointer becomes an empty string,
// since building a std::string from null is undefined; a row without a picture thus matches "" in
// the record.
std::string str (const char* s) { return s == nullptr ? std::string() : std::string (s); }


TEST (LayoutTable, TheEditorsRowsAreTheRecordsTableA)
{
    struct Row
    {
        // The numbers jump from 14 to 87 because 15 to 86 belong to the keyboard: twelve keys with
        // six parts each are 72 numbers, checked in the next test.
        int order;
        const char* name;
        const char* picture;   // empty: placed without one, at the size given
        Place place;
        bool onCreditScreen;
    };

    const Row record[] = {
        { 1, "backgroundImage", "background", { 0, 0, 1094, 700 }, false },
        { 2, "creditScreenBackground", "credit-screen", { 0, 0, 1094, 700 }, true },
        { 3, "shiftGlow", "shift-glow", { 850, 90, 229, 229 }, false },
        { 4, "pluginLogoButton", "plugin-logo", { 5, 13, 114, 53 }, false },
        { 5, "undoButton", "undo-button", { 228, 19, 41, 40 }, false },
        { 6, "redoButton", "redo-button", { 268, 19, 41, 40 }, false },
        { 7, "presetName", "", { 402, 17, 205, 42 }, false },
        { 8, "presetPrevButton", "prev-preset-button", { 607, 18, 43, 42 }, false },
        { 9, "presetNextButton", "next-preset-button", { 649, 18, 42, 42 }, false },
        { 10, "presetSaveButton", "save-button", { 701, 19, 40, 40 }, false },
        { 11, "tooltipToggleButton", "tooltip-button", { 942, 19, 40, 40 }, false },
        { 12, "bypassButton", "bypass-button", { 994, 19, 82, 40 }, false },
        { 13, "tuneModuleBypassButton", "power-button", { 3, 79, 42, 43 }, false },
        { 14, "tuneModuleHeader", "tune-header", { 78, 83, 104, 36 }, false },
        { 87, "pitchReferenceValue", "", { 785, 93, 45, 15 }, false },
        { 88, "shiftDivider[0]", "divider-shift", { 1041, 670, 5, 11 }, false },
        { 89, "shiftModeButton[0]", "low-latency", { 952, 669, 84, 14 }, false },
        { 90, "shiftModeButton[1]", "hq", { 1051, 669, 22, 14 }, false },
        { 91, "shiftModeButton[2]", "realtime", { 880, 669, 56, 14 }, false },
        { 92, "shiftDivider[1]", "divider-shift", { 942, 670, 5, 11 }, false },
        { 93, "shiftModuleHeader", "shift-header", { 914, 83, 104, 36 }, false },
        { 94, "shiftModuleBypassButton", "power-button", { 1049, 79, 42, 43 }, false },
        { 95, "formantDisplay", "formant-display", { 927, 135, 75, 150 }, false },
        { 96, "strengthKnob", "strength-knob", { 378, 470, 135, 135 }, false },
        { 97, "humanizeKnob", "sustain-knob", { 261, 385, 95, 95 }, false },
        { 98, "speedKnob", "transition-knob", { 37, 412, 177, 177 }, false },
        { 99, "pitchShiftKnob", "knob-lg", { 881, 413, 177, 177 }, false },
        { 100, "formantKnob", "knob-md", { 581, 470, 135, 135 }, false },
        { 101, "formantLinkButton", "link-button", { 689, 609, 23, 23 }, false },
        { 102, "fineShiftButton", "fine-button", { 999, 596, 23, 23 }, false },
        { 103, "mixKnob", "knob-sm", { 739, 385, 95, 95 }, false },
        { 104, "groupButton[0]", "group-button-1", { 76, 658, 35, 35 }, false },
        { 105, "groupButton[1]", "group-button-2", { 111, 658, 35, 35 }, false },
        { 106, "groupButton[2]", "group-button-3", { 146, 658, 35, 35 }, false },
        { 107, "groupButton[3]", "group-button-4", { 181, 658, 35, 35 }, false },
        { 108, "creditPdfButton", "pdf-button", { 207, 545, 141, 35 }, true },
        { 109, "creditUpdateButton", "update-button", { 449, 545, 198, 35 }, true },
        { 110, "creditSupportButton", "support-button", { 726, 545, 158, 35 }, true },
        { 111, "creditVersionLabel", "", { 0, 241, 1094, 32 }, true },
        { 112, "uiScaleButtons[0]", "gui-size-xs", { 425, 30, 13, 16 }, true },
        { 113, "uiScaleButtons[1]", "gui-size-s", { 478, 30, 7, 16 }, true },
        { 114, "uiScaleButtons[2]", "gui-size-default", { 525, 30, 44, 16 }, true },
        { 115, "uiScaleButtons[3]", "gui-size-l", { 609, 30, 6, 16 }, true },
        { 116, "uiScaleButtons[4]", "gui-size-xl", { 655, 30, 12, 16 }, true },
        { 117, "creditCloseButton", "close-button", { 19, 30, 17, 17 }, true },
        { 118, "bypassImage", "bypass-overlay", { 2, 78, 1090, 620 }, false },
        { 119, "glareImage", "glare", { 0, 0, 1094, 700 }, false },
    };

    // Together with the lookup below, equal counts rule out extra and repeated rows: the record's
    // order numbers are all different, so if each is found in a table of the same size, none is
    // left over.
    ASSERT_EQ (std::size (editorRows), std::size (record));

    for (const auto& expected : record)
    {
        SCOPED_TRACE (expected.name);
        // The search goes by order number and not by position, so the table may list its rows in
        // another sequence than the record does.
        const EditorRow* found = nullptr;

        for (const auto& row : editorRows)
            if (row.order == expected.order)
                found = &row;

        // Has to be fatal, since the lines after it dereference the pointer. It ends the whole
        // test, so the records after a missing row are not compared.
        ASSERT_NE (found, nullptr) << "row " << expected.order;
        EXPECT_EQ (str (found->name), expected.name);
        EXPECT_EQ (str (found->picture), expected.picture);
        EXPECT_EQ (found->place, expected.place);
        // Only membership of the credit screen is compared; a row with any other parent counts as
        // false.
        EXPECT_EQ (found->parent == Parent::creditScreen, expected.onCreditScreen);
        EXPECT_TRUE (found->shown);
    }

    EXPECT_EQ (editorWidth, 1094);
    EXPECT_EQ (editorHeight, 700);
    // The extra parentheses around Place keep the macro from splitting the braces at their commas.
    // The first area lies wholly inside the second: x 80 to 176 within 43 to 215, and y 160 to 256
    // within 120 to 330.
    EXPECT_EQ (tuneDisplayHoverArea, (Place { 80, 160, 96, 96 }));
    EXPECT_EQ (setScalePanelHoverArea, (Place { 43, 120, 172, 210 }));
}

TEST (LayoutTable, TheKeysAreTheRecordsTableB)
{
    // The left edge of each key's background, from C to B. The top edge depends only on the
    // colour: 118 for black keys and 200 for white ones.
    const int anchorX[] = { 257, 297, 336, 375, 415, 494, 534, 573, 612, 652, 692, 731 };
    const char* labels[] = { "c", "c-sharp", "d", "d-sharp", "e", "f", "f-sharp", "g", "g-sharp", "a", "a-sharp", "b" };

    struct Part
    {
        KeyPart part;
        const char* member;
        const char* sprite;   // "white-" or "black-" in front; empty: the key's label
        // Relative to the key's top left corner, so one pair of places serves all keys of a
        // colour.
        Place white, black;
    };

    // The sequence matters: a part's index here is compared with keyParts and also enters the
    // order number. The background and the overlay share the same box, so the overlay covers the
    // whole key.
    const Part parts[] = {
        { KeyPart::background, "background", "key-bg", { 0, 0, 105, 143 }, { 0, 0, 105, 106 } },
        { KeyPart::label, "label", "", { 19, 59, 69, 24 }, { 18, 42, 69, 24 } },
        { KeyPart::addButton, "addButton", "key-add", { 52, 71, 36, 55 }, { 52, 52, 36, 37 } },
        { KeyPart::removeButton, "removeButton", "key-remove", { 17, 71, 36, 55 }, { 17, 52, 36, 37 } },
        { KeyPart::playButton, "playButton", "key-speaker", { 18, 17, 69, 55 }, { 18, 17, 69, 36 } },
        { KeyPart::currentOverlay, "currentOverlay", "key-current", { 0, 0, 105, 143 }, { 0, 0, 105, 106 } },
    };

    for (int key = 0; key < 12; ++key)
    {
        SCOPED_TRACE (key);
        const auto black = key == 1 || key == 3 || key == 6 || key == 8 || key == 10;
        EXPECT_EQ (isBlackKey (key), black);

        for (size_t p = 0; p < std::size (parts); ++p)
        {
            const auto& part = parts[p];
            SCOPED_TRACE (part.member);
            EXPECT_EQ (keyParts[p].part, part.part) << "creation order";
            EXPECT_EQ (str (keyParts[p].member), part.member);
            // A label's sprite is named after its note, whatever the colour, as in
            // "key-label-c-sharp". The other parts take the colour in front, as in
            // "black-key-add".
            EXPECT_EQ (str (keyPartSprite (key, part.part)), str (part.sprite).empty()
                                                                 ? "key-label-" + str (labels[key])
                                                                 : (black ? "black-" : "white-") + str (part.sprite));
            EXPECT_EQ (keyPartPlace (key, part.part), (black ? part.black : part.white).movedBy (anchorX[key], black ? 118 : 200));
            // The numbers run through all twelve keys for one part before the next part begins.
            // The speaker of key 1 has p = 4, so 15 + 48 + 1 = 64; the last overlay gets 15 + 60 +
            // 11 = 86, just before pitchReferenceValue at 87.
            EXPECT_EQ (keyPartOrder (key, part.part), 15 + 12 * (int) p + key);
        }
    }

    // One place written out in full, apart from the loop's arithmetic: 297 + 18 = 315 and 118 + 17
    // = 135.
    EXPECT_EQ (keyPartPlace (1, KeyPart::playButton), (Place { 315, 135, 69, 36 }));
    // Reduced by 17 on each side, a black key's box ends at y 118 + 106 - 17 = 207 and a white
    // key's begins at 200 + 17 = 217. The two rows' reduced boxes stay apart although their
    // backgrounds overlap.
    EXPECT_EQ (keyPadMargin, 17);
}

TEST (LayoutTable, ValueEditorsTooltipsAndPopUpsAreTheRecordsTablesCToE)
{
    // The text box is 10 narrower than its editor: 63 - 10 = 53 and 51 - 10 = 41. Its corner and
    // height are the same for all three.
    struct ValueEditor { EditorMember knob; const char* image; Place place; int textBoxWidth; };
    const ValueEditor editors[] = {
        { EditorMember::speedKnob, "value-editor-ms", { 94, 382, 63, 33 }, 53 },
        { EditorMember::humanizeKnob, "value-editor", { 285, 353, 51, 32 }, 41 },
        { EditorMember::strengthKnob, "value-editor", { 421, 438, 51, 32 }, 41 },
    };

    ASSERT_EQ (std::size (valueEditors), std::size (editors));

    for (size_t i = 0; i < std::size (editors); ++i)
    {
        EXPECT_EQ (valueEditors[i].knob, editors[i].knob);
        EXPECT_EQ (str (valueEditors[i].image), editors[i].image);
        EXPECT_EQ (valueEditors[i].place, editors[i].place);
        EXPECT_EQ (valueEditorTextBox (editors[i].place.width), (Place { 4, 1, editors[i].textBoxWidth, 18 }));
    }

    // 8 - 10 would be -2, so the width is held at 0.
    EXPECT_EQ (valueEditorTextBox (8), (Place { 4, 1, 0, 18 })) << "never a negative width";

    // One tooltip can serve several controls, as undo and redo share a picture. Both the targets'
    // sequence and the picture's name are compared exactly, including the space in "tooltip-low
    // latency".
    struct Tooltip { const char* image; Place place; std::vector<const char*> targets; };
    const Tooltip record[] = {
        { "tooltip-tune-bypass", { 3, 111, 353, 107 }, { "tuneModuleBypassButton" } },
        { "tooltip-shift-bypass", { 765, 111, 327, 107 }, { "shiftModuleBypassButton" } },
        { "tooltip-undo-redo", { 191, 58, 278, 86 }, { "undoButton", "redoButton" } },
        { "tooltip-preset", { 411, 58, 284, 197 }, { "presetPrevButton", "presetNextButton", "presetName" } },
        { "tooltip-save-new", { 617, 58, 257, 85 }, { "presetSaveButton" } },
        { "tooltip-toggle", { 781, 58, 280, 105 }, { "tooltipToggleButton" } },
        { "tooltip-bypass", { 863, 58, 222, 86 }, { "bypassButton" } },
        { "tooltip-pitch-ref", { 516, 111, 327, 107 }, { "pitchReferenceValue" } },
        { "tooltip-vantrel-key", { 103, 331, 353, 118 }, { "vantrelKeyButton" } },
        { "tooltip-low latency", { 726, 516, 357, 143 }, { "shiftModeButton[0]", "shiftModeButton[1]", "shiftModeButton[2]" } },
        { "tooltip-sustain", { 275, 475, 346, 118 }, { "humanizeKnob" } },
        { "tooltip-transition", { 93, 582, 335, 118 }, { "speedKnob" } },
        { "tooltip-group", { 13, 559, 335, 110 }, { "groupButton[0]", "groupButton[1]", "groupButton[2]", "groupButton[3]" } },
        { "tooltip-strength", { 412, 599, 361, 107 }, { "strengthKnob" } },
        { "tooltip-shift", { 669, 582, 335, 107 }, { "pitchShiftKnob", "pitchShiftValue" } },
        { "tooltip-formant", { 336, 598, 354, 107 }, { "formantKnob", "formantValue" } },
        { "tooltip-formant-link", { 386, 507, 354, 107 }, { "formantLinkButton" } },
        { "tooltip-shift-fine", { 696, 493, 354, 107 }, { "fineShiftButton" } },
        { "tooltip-mix", { 485, 473, 339, 107 }, { "mixKnob", "mixValue" } },
    };

    // A target outside Table A is named by its member.
    const auto targetName = [] (Member m) -> std::string
    {
        // These four members have no row among the editor's rows, so they are answered here before
        // rowOf is asked.
        switch (m.member)
        {
            case EditorMember::vantrelKeyButton: return "vantrelKeyButton";
            case EditorMember::pitchShiftValue:  return "pitchShiftValue";
            case EditorMember::formantValue:     return "formantValue";
            case EditorMember::mixValue:         return "mixValue";
            // The row's name carries the index of an array member, so "groupButton[2]" is told
            // apart from its neighbours.
            default:                             return rowOf (m).name;
        }
    };

    ASSERT_EQ (std::size (tooltips), std::size (record));

    for (size_t i = 0; i < std::size (record); ++i)
    {
        SCOPED_TRACE (record[i].image);
        EXPECT_EQ (str (tooltips[i].image), record[i].image);
        EXPECT_EQ (tooltips[i].place, record[i].place);
        // The table keeps a target count beside its targets. Asserting the count first keeps the
        // loop below within the targets that the row really has.
        ASSERT_EQ ((size_t) tooltips[i].numTargets, record[i].targets.size());

        for (size_t t = 0; t < record[i].targets.size(); ++t)
            EXPECT_EQ (targetName (tooltips[i].targets[t]), record[i].targets[t]);
    }

    // The browser and the delete dialog share a corner and a width: from x 402, where presetName
    // begins, to 402 + 289 = 691, where presetNextButton ends. The save dialog is centred in the
    // editor, as 338 + 418 / 2 = 547 is half of 1094.
    struct PopUp { EditorMember member; const char* name; Place panel; };
    const PopUp popUpRecord[] = {
        { EditorMember::presetBrowser, "*presetBrowser", { 402, 70, 289, 417 } },
        { EditorMember::deletePresetDialog, "*deletePresetDialog", { 402, 70, 289, 144 } },
        { EditorMember::savePresetDialog, "*savePresetDialog", { 338, 70, 418, 200 } },
    };

    ASSERT_EQ (std::size (popUps), std::size (popUpRecord));

    for (size_t i = 0; i < std::size (popUpRecord); ++i)
    {
        EXPECT_EQ (popUps[i].member, popUpRecord[i].member);
        EXPECT_EQ (str (popUps[i].name), popUpRecord[i].name);
        EXPECT_EQ (popUps[i].panel, popUpRecord[i].panel);
    }
}

// For the pitch shift knob of 177 x 177, the label is 177 / 2 = 88 wide and starts (177 - 88) / 2
// = 44 from the knob's left. With a height of 36 it starts (177 - 36) / 2 = 70 from the top. Both
// halves are rounded down, so rounding another way would move a label by a pixel.
TEST (LayoutTable, ValueLabelsSitCentredOverTheirKnobs)
{
    // Half the knob's width, the text's height and 4 more, centred as integers divide.
    const std::pair<EditorMember, Place> record[] = {
        { EditorMember::pitchShiftValue, { 881 + 44, 413 + 70, 88, 36 } },
        { EditorMember::formantValue, { 581 + 34, 470 + 53, 67, 28 } },
        { EditorMember::mixValue, { 739 + 24, 385 + 38, 47, 18 } },
    };

    ASSERT_EQ (std::size (valueLabels), std::size (record));

    for (size_t i = 0; i < std::size (record); ++i)
    {
        EXPECT_EQ (valueLabels[i].label, record[i].first);
        // The knob's place is read from the table, so moving a knob there moves its label too, and
        // the sums written in the record have to follow.
        EXPECT_EQ (valueLabelPlace (placeOf ({ valueLabels[i].knob }), valueLabels[i].textHeight), record[i].second);
    }
}

// Taking the rows as a reference to an array lets the compiler deduce their number, which a
// pointer would lose. The panels use different Part types, hence the template.
template <typename Part, size_t numRows>
void expectPanel (const PanelRow<Part> (&rows)[numRows], const std::vector<std::tuple<const char*, const char*, int, int>>& record)
{
    // A failed ASSERT leaves only this helper, so the caller still goes on to its next panel.
    ASSERT_EQ (numRows, record.size());

    for (size_t i = 0; i < numRows; ++i)
    {
        const auto& [name, sprite, x, y] = record[i];
        SCOPED_TRACE (name);
        EXPECT_EQ (str (rows[i].name), name);
        EXPECT_EQ (str (rows[i].sprite), sprite);
        // Only the corner is compared; a row's width and height are not checked here.
        EXPECT_EQ (rows[i].place.x, x);
        EXPECT_EQ (rows[i].place.y, y);
    }
}

TEST (LayoutTable, TheCentrePanelsRowsAreTheRecords)
{
    // Rows go by letter from A to G, with each flat ahead of its natural, so pitch class 8 + 12
    // comes first and 8 comes last. Adding 12 selects the flat spelling of a black key. The two
    // spellings sit at the same spot or one pixel apart, as with 58 for "d-sharp-set" and 57 for
    // "e-flat-set".
    expectPanel (setScaleRows, {
        { "dividers", "set-scale-divider-lines", 59, 124 },
        { "flatButton", "flat-set", 155, 122 },
        { "sharpButton", "sharp-set", 85, 123 },
        { "*noteButtons[8+12]", "a-flat-set", 166, 256 },
        { "*noteButtons[9]", "a-set", 57, 154 },
        { "*noteButtons[10]", "a-sharp-set", 112, 155 },
        { "*noteButtons[10+12]", "b-flat-set", 112, 155 },
        { "*noteButtons[11]", "b-set", 166, 154 },
        { "*noteButtons[0]", "c-set", 56, 188 },
        { "*noteButtons[1]", "c-sharp-set", 112, 189 },
        { "*noteButtons[1+12]", "d-flat-set", 112, 189 },
        { "*noteButtons[2]", "d-set", 166, 188 },
        { "*noteButtons[3]", "d-sharp-set", 58, 222 },
        { "*noteButtons[3+12]", "e-flat-set", 57, 222 },
        { "*noteButtons[4]", "e-set", 111, 221 },
        { "*noteButtons[5]", "f-set", 165, 222 },
        { "*noteButtons[6]", "f-sharp-set", 58, 256 },
        { "*noteButtons[6+12]", "g-flat-set", 57, 256 },
        { "*noteButtons[7]", "g-set", 111, 256 },
        { "*noteButtons[8]", "g-sharp-set", 166, 256 },
        { "*scaleButtons[Scale::Chromatic]", "chromatic-set", 132, 291 },
        { "*scaleButtons[Scale::MajorPentatonic]", "maj-pent-set", 87, 311 },
        { "*scaleButtons[Scale::Major]", "maj-set", 58, 291 },
        { "*scaleButtons[Scale::MinorPentatonic]", "min-pent-set", 155, 311 },
        { "*scaleButtons[Scale::Minor]", "min-set", 96, 291 },
        { "*scaleButtons[Scale::HarmonicMinor]", "harm-set", 44, 311 },
    });

    // Compared by index like the other panels, so inserting a row in the table means inserting it
    // at the same position here.
    expectPanel (vantrelKeyRows, {
        { "glow", "vantrel-display-glow", 5, 80 },
        { "cancelButton", "vantrel-cancel-button", 91, 300 },
        { "lockButton", "vantrel-lock-button", 121, 267 },
        { "resetButton", "vantrel-reset-button", 39, 268 },
        { "logo", "vantrel-logo-lg", 109, 138 },
        { "vantrelSlider", "vantrel-note-slider-bg", 45, 216 },
        { "notesLabel", "vantrel-notes-label", 111, 244 },
    });

    // All note sprites share one corner and all scale sprites another, unlike the buttons of
    // setScaleRows, which each note spreads over a grid. Scale::Custom has a sprite here but no
    // button there.
    expectPanel (tuneDisplayRows, {
        { "glow", "display-glow", 14, 90 },
        { "vantrelKeyButton", "vantrel-key-button", 70, 305 },
        { "setScaleLabel", "set-scale", 99, 226 },
        { "*noteSprites[8+12]", "a-flat", 0, 175 },
        { "*noteSprites[9]", "a", 0, 175 },
        { "*noteSprites[10]", "a-sharp", 0, 175 },
        { "*noteSprites[10+12]", "b-flat", 0, 175 },
        { "*noteSprites[11]", "b", 0, 175 },
        { "*noteSprites[0]", "c", 0, 175 },
        { "*noteSprites[1]", "c-sharp", 0, 175 },
        { "*noteSprites[1+12]", "d-flat", 0, 175 },
        { "*noteSprites[2]", "d", 0, 175 },
        { "*noteSprites[3]", "d-sharp", 0, 175 },
        { "*noteSprites[3+12]", "e-flat", 0, 175 },
        { "*noteSprites[4]", "e", 0, 175 },
        { "*noteSprites[5]", "f", 0, 175 },
        { "*noteSprites[6]", "f-sharp", 0, 175 },
        { "*noteSprites[6+12]", "g-flat", 0, 175 },
        { "*noteSprites[7]", "g", 0, 175 },
        { "*noteSprites[8]", "g-sharp", 0, 175 },
        { "*scaleSprites[Scale::Chromatic]", "chromatic", 0, 179 },
        { "*scaleSprites[Scale::Custom]", "custom", 0, 179 },
        { "*scaleSprites[Scale::MajorPentatonic]", "maj-pent", 0, 179 },
        { "*scaleSprites[Scale::Major]", "maj", 0, 179 },
        { "*scaleSprites[Scale::MinorPentatonic]", "min-pent", 0, 179 },
        { "*scaleSprites[Scale::Minor]", "min", 0, 179 },
        { "*scaleSprites[Scale::HarmonicMinor]", "harm", 0, 179 },
    });

    // 129 is also the middle of setScalePanelHoverArea: 43 + 172 / 2.
    EXPECT_EQ (tuneDisplayCentreX(), 129);
}
} // namespace
