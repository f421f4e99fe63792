#pragma once

#include "editor/LayoutTable.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/*  Where the editor places its pictures, read from the editor's own table (editor/LayoutTable.h)
    under the names the art uses. The art needs them to fit the background's panels around the
    controls, to point each tooltip at its controls and to compose the preview of the whole
    editor. The three screens behind the top panels are the background's own drawing, not
    places of the editor, and stand here alone.
*/
namespace artgen::layout
{
    using R = juce::Rectangle<int>;
    using LayoutTable::EditorMember;

    inline R toRectangle (LayoutTable::Place place) { return { place.x, place.y, place.width, place.height }; }
    inline R placeOf (EditorMember member, int element = 0) { return toRectangle (LayoutTable::placeOf ({ member, element })); }

    inline constexpr int editorWidth = LayoutTable::editorWidth;
    inline constexpr int editorHeight = LayoutTable::editorHeight;

    // Header.
    inline const R logo            = placeOf (EditorMember::pluginLogoButton);
    inline const R undo            = placeOf (EditorMember::undoButton);
    inline const R redo            = placeOf (EditorMember::redoButton);
    inline const R presetName      = placeOf (EditorMember::presetName);
    inline const R presetPrev      = placeOf (EditorMember::presetPrevButton);
    inline const R presetNext      = placeOf (EditorMember::presetNextButton);
    inline const R presetSave      = placeOf (EditorMember::presetSaveButton);
    inline const R tooltipToggle   = placeOf (EditorMember::tooltipToggleButton);
    inline const R bypass          = placeOf (EditorMember::bypassButton);

    // The module rows and the three top panels: the tune display on the left, the keyboard in
    // the middle, the formant display on the right (mirror images of each other).
    inline const R tunePower       = placeOf (EditorMember::tuneModuleBypassButton);
    inline const R tuneHeader      = placeOf (EditorMember::tuneModuleHeader);
    inline const R shiftHeader     = placeOf (EditorMember::shiftModuleHeader);
    inline const R shiftPower      = placeOf (EditorMember::shiftModuleBypassButton);
    inline const R pitchReference  = placeOf (EditorMember::pitchReferenceValue);
    inline const R tuneScreen      { 10, 120, 238, 222 };
    inline const R keyboardCard    { 258, 120, 578, 222 };
    inline const R shiftScreen     { 846, 120, 238, 222 };
    inline const R bypassOverlay   = placeOf (EditorMember::bypassImage);

    // Tune display, set-scale and key-detection panels (their coordinates are the editor's).
    template <typename Part, size_t numRows>
    R panelPlace (const LayoutTable::PanelRow<Part> (&rows)[numRows], Part part, int element = 0)
    {
        return toRectangle (LayoutTable::panelRowOf (rows, part, element).place);
    }

    inline constexpr int displayCentreX = LayoutTable::tuneDisplayCentreX();
    inline const R displayGlow     = panelPlace (LayoutTable::tuneDisplayRows, LayoutTable::TuneDisplayPart::glow);
    inline const R detectGlow      = panelPlace (LayoutTable::vantrelKeyRows, LayoutTable::VantrelKeyPart::glow);
    inline const R detectKeyButton = panelPlace (LayoutTable::tuneDisplayRows, LayoutTable::TuneDisplayPart::vantrelKeyButton);
    inline const R setScaleLabel   = panelPlace (LayoutTable::tuneDisplayRows, LayoutTable::TuneDisplayPart::setScaleLabel);
    inline const int noteNameY     = panelPlace (LayoutTable::tuneDisplayRows, LayoutTable::TuneDisplayPart::noteSprites).getY();
    inline const int scaleNameY    = panelPlace (LayoutTable::tuneDisplayRows, LayoutTable::TuneDisplayPart::scaleSprites).getY();
    inline constexpr int keyNameBaseline = 211;   // shared by the note and the scale name
    inline const R setScaleDividers = panelPlace (LayoutTable::setScaleRows, LayoutTable::SetScalePart::dividers);

    /** The place of a picture of the set-scale panel or of the key-detection panel. */
    inline R panelPicture (const juce::String& sprite)
    {
        for (const auto& row : LayoutTable::setScaleRows)
            if (sprite == row.sprite)
                return toRectangle (row.place);

        for (const auto& row : LayoutTable::vantrelKeyRows)
            if (sprite == row.sprite)
                return toRectangle (row.place);

        jassertfalse;
        return {};
    }

    // Shift display.
    inline const R shiftGlow       = placeOf (EditorMember::shiftGlow);
    inline const R formantDisplay  = placeOf (EditorMember::formantDisplay);

    // Knobs: the tune module's three on the left, the shifter's three mirrored on the right.
    struct Knob
    {
        const char* sprite;
        R bounds;
        const char* label;
        bool bipolar;     // the value arc grows from the top
        bool tune;        // lavender (correction) or cyan (shifter)
    };

    inline Knob knob (EditorMember member, const char* label, bool bipolar, bool tune)
    {
        const auto& row = LayoutTable::rowOf ({ member });
        return { row.picture, toRectangle (row.place), label, bipolar, tune };
    }

    inline const std::array<Knob, 6> knobs {{
        knob (EditorMember::speedKnob,      "TRANSITION", false, true),
        knob (EditorMember::humanizeKnob,   "SUSTAIN",    true,  true),
        knob (EditorMember::strengthKnob,   "STRENGTH",   false, true),
        knob (EditorMember::formantKnob,    "FORMANT",    true,  false),
        knob (EditorMember::mixKnob,        "MIX",        false, false),
        knob (EditorMember::pitchShiftKnob, "PITCH",      true,  false),
    }};

    inline R valueEditorPlace (EditorMember knob)
    {
        for (const auto& row : LayoutTable::valueEditors)
            if (row.knob == knob)
                return toRectangle (row.place);

        jassertfalse;
        return {};
    }

    inline const R speedValueEditor    = valueEditorPlace (EditorMember::speedKnob);
    inline const R humanizeValueEditor = valueEditorPlace (EditorMember::humanizeKnob);
    inline const R strengthValueEditor = valueEditorPlace (EditorMember::strengthKnob);

    inline const R formantLink     = placeOf (EditorMember::formantLinkButton);
    inline const R fineShift       = placeOf (EditorMember::fineShiftButton);

    // Footer: the mode row reads realtime, low latency, high quality from the left.
    inline R groupButton (int index) { return placeOf (EditorMember::groupButton, index); }
    inline const R modeRealtime    = placeOf (EditorMember::shiftModeButton, 2);
    inline const R modeDivider1    = placeOf (EditorMember::shiftDivider, 1);
    inline const R modeLowLatency  = placeOf (EditorMember::shiftModeButton, 0);
    inline const R modeDivider0    = placeOf (EditorMember::shiftDivider, 0);
    inline const R modeHighQuality = placeOf (EditorMember::shiftModeButton, 1);

    // Keyboard: every key image keeps a margin around its pad for the glow of the current note.
    using LayoutTable::isBlackKey;
    inline juce::Point<int> keyAnchor (int key) { return { LayoutTable::keys[(size_t) key].anchorX, LayoutTable::keyAnchorY (key) }; }
    inline constexpr int keyMargin = LayoutTable::keyPadMargin;

    // Credit screen.
    inline const R creditClose     = placeOf (EditorMember::creditCloseButton);
    inline const R creditVersion   = placeOf (EditorMember::creditVersionLabel);
    inline const R creditPdf       = placeOf (EditorMember::creditPdfButton);
    inline const R creditUpdate    = placeOf (EditorMember::creditUpdateButton);
    inline const R creditSupport   = placeOf (EditorMember::creditSupportButton);
    inline const std::array<R, 5> creditSizes {{ placeOf (EditorMember::uiScaleButtons, 0), placeOf (EditorMember::uiScaleButtons, 1),
                                                 placeOf (EditorMember::uiScaleButtons, 2), placeOf (EditorMember::uiScaleButtons, 3),
                                                 placeOf (EditorMember::uiScaleButtons, 4) }};

    // Tooltips.
    inline R tooltipPlace (const juce::String& image)
    {
        for (const auto& row : LayoutTable::tooltips)
            if (image == row.image)
                return toRectangle (row.place);

        jassertfalse;
        return {};
    }

    // Pop-up panels.
    inline R popUpPanel (EditorMember member)
    {
        for (const auto& row : LayoutTable::popUps)
            if (row.member == member)
                return toRectangle (row.panel);

        jassertfalse;
        return {};
    }

    inline const R savePanel       = popUpPanel (EditorMember::savePresetDialog);
    inline const R deletePanel     = popUpPanel (EditorMember::deletePresetDialog);
    inline const R browserPanel    = popUpPanel (EditorMember::presetBrowser);
}
