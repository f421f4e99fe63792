/*
 * Lays out the plug-in editor from the tables in LayoutTable. Table rows name their components by
 * enumerator, and two lookups turn those names into the editor's real members. Placing and
 * stacking are separate passes: rows are first sized and positioned area by area, then added to
 * their parents in one order that runs across all areas. Keyboard parts, value editors, tooltips
 * and pop-ups have tables and steps of their own. The components must already exist, since the
 * lookups dereference the editor's pointers without a check.
 */
#include "editor/EditorLayout.h"

#include "editor/LumenoAudioProcessorEditor.h"
#include "ui/GeneratedLayout.h"
#include "ui/ValueEditor.h"

#include <algorithm>
#include <vector>

using namespace LayoutTable;

// Finds the component a table row names. The element index matters only for the members held as
// arrays, such as shiftDivider and groupButton, and isn't range-checked here, so the tables must
// keep it within the array.
juce::Component& EditorLayout::componentOf (LumenoAudioProcessorEditor& e, Member m)
{
    const auto i = (size_t) m.element;

    // There is no default case, so that a compiler's switch warnings can point out an enumerator
    // added without a line here.
    switch (m.member)
    {
        case EditorMember::backgroundImage:         return e.backgroundImage;
        case EditorMember::creditScreenBackground:  return e.creditScreenBackground;
        case EditorMember::shiftGlow:               return e.shiftGlow;
        case EditorMember::pluginLogoButton:        return e.pluginLogoButton;
        case EditorMember::undoButton:              return e.undoButton;
        case EditorMember::redoButton:              return e.redoButton;
        case EditorMember::presetName:              return e.presetName;
        case EditorMember::presetPrevButton:        return e.presetPrevButton;
        case EditorMember::presetNextButton:        return e.presetNextButton;
        case EditorMember::presetSaveButton:        return e.presetSaveButton;
        case EditorMember::tooltipToggleButton:     return e.tooltipToggleButton;
        case EditorMember::bypassButton:            return e.bypassButton;
        case EditorMember::tuneModuleBypassButton:  return e.tuneModuleBypassButton;
        case EditorMember::tuneModuleHeader:        return e.tuneModuleHeader;
        case EditorMember::pitchReferenceValue:     return e.pitchReferenceValue;
        case EditorMember::shiftDivider:            return e.shiftDivider[i];
        case EditorMember::shiftModeButton:         return e.shiftModeButton[i];
        case EditorMember::shiftModuleHeader:       return e.shiftModuleHeader;
        case EditorMember::shiftModuleBypassButton: return e.shiftModuleBypassButton;
        case EditorMember::formantDisplay:          return e.formantDisplay;
        case EditorMember::strengthKnob:            return e.strengthKnob;
        case EditorMember::humanizeKnob:            return e.humanizeKnob;
        case EditorMember::speedKnob:               return e.speedKnob;
        case EditorMember::pitchShiftKnob:          return e.pitchShiftKnob;
        case EditorMember::formantKnob:             return e.formantKnob;
        case EditorMember::formantLinkButton:       return e.formantLinkButton;
        case EditorMember::fineShiftButton:         return e.fineShiftButton;
        case EditorMember::mixKnob:                 return e.mixKnob;
        case EditorMember::groupButton:             return e.groupButton[i];
        case EditorMember::creditPdfButton:         return e.creditPdfButton;
        case EditorMember::creditUpdateButton:      return e.creditUpdateButton;
        case EditorMember::creditSupportButton:     return e.creditSupportButton;
        case EditorMember::creditVersionLabel:      return e.creditVersionLabel;
        case EditorMember::uiScaleButtons:          return e.uiScaleButtons[i];
        case EditorMember::creditCloseButton:       return e.creditCloseButton;
        case EditorMember::bypassImage:             return e.bypassImage;
        case EditorMember::glareImage:              return e.glareImage;
        case EditorMember::pitchShiftValue:         return e.pitchShiftValue;
        case EditorMember::formantValue:            return e.formantValue;
        case EditorMember::mixValue:                return e.mixValue;
        // This button belongs to the tune display, not directly to the editor.
        case EditorMember::vantrelKeyButton:        return e.tuneDisplay.vantrelKeyButton;
        case EditorMember::presetBrowser:           return *e.presetBrowser;
        case EditorMember::deletePresetDialog:      return *e.deletePresetDialog;
        case EditorMember::savePresetDialog:        return *e.savePresetDialog;
    }

    // Reached only by a value without a case: debug builds assert, and others get the editor
    // itself, so that the reference is still valid.
    jassertfalse;
    return e;
}

// Finds one part of one key. The key must be from 0 to numKeys - 1 and its note already made,
// because the pointer is followed before the part is looked at.
juce::Component& EditorLayout::keyPartOf (LumenoAudioProcessorEditor& editor, int key, KeyPart part)
{
    auto& k = *editor.keyboardNotes[(size_t) key];

    switch (part)
    {
        case KeyPart::background:     return k.background;
        case KeyPart::label:          return k.label;
        case KeyPart::addButton:      return k.addButton;
        case KeyPart::removeButton:   return k.removeButton;
        case KeyPart::playButton:     return k.playButton;
        case KeyPart::currentOverlay: return k.currentOverlay;
    }

    jassertfalse;
    return k;
}

namespace
{
using EditorLayout::componentOf;

juce::Component& parentOf (LumenoAudioProcessorEditor& editor, const EditorRow& row)
{
    // The cast gives both branches one type; without it the two operands, of different classes,
    // need not have a common one.
    return row.parent == Parent::creditScreen ? editor.creditScreen : (juce::Component&) editor;
}

/** Names, skins, moves and shows the rows of one area; stackRows adds them afterwards, so
    that the order across areas is the table's. */
void placeArea (LumenoAudioProcessorEditor& editor, Area area)
{
    // The whole table is walked for each area. A new area therefore needs its own placeArea call
    // in apply: stackRows would add its rows regardless, but they would have no name, size or
    // position from the table.
    for (const auto& row : editorRows)
    {
        if (row.area != area)
            continue;

        auto& component = componentOf (editor, row.member);
        component.setName (row.name);

        // A picture decides the component's size; the table's width and height count only for a
        // row without one.
        if (row.picture != nullptr)
            GeneratedLayout::applyPicture (component, row.picture);
        else
            component.setSize (row.place.width, row.place.height);

        // The size is read back from the component, so it has to be settled before this line.
        component.setBounds (row.place.x, row.place.y, component.getWidth(), component.getHeight());
        component.setVisible (row.shown);
    }
}

/** Adds every row to its parent in the table's order, each above the ones before it. */
void stackRows (LumenoAudioProcessorEditor& editor)
{
    // Pointers are sorted in place of the rows, which leaves the table as it is and copies no row.
    std::vector<const EditorRow*> rows;

    for (const auto& row : editorRows)
        rows.push_back (&row);

    // std::sort doesn't keep the sequence of equal elements, so two overlapping rows need
    // different order values for a predictable stacking.
    std::sort (rows.begin(), rows.end(), [] (auto* a, auto* b) { return a->order < b->order; });

    // The index -1 puts the child in front of its present siblings: orders 30, 10 and 20 are added
    // as 10, 20, 30, and 30 ends up on top. addChildComponent, unlike addAndMakeVisible, leaves
    // the visibility that placeArea set, so hidden rows stay hidden.
    for (const auto* row : rows)
        parentOf (editor, *row).addChildComponent (componentOf (editor, row->member), -1);
}

// The hover areas are plain rectangles kept by the editor, not components, so they take no part in
// the stacking.
void placeHoverAreas (LumenoAudioProcessorEditor& editor)
{
    editor.tuneDisplayHoverBounds = EditorLayout::toRectangle (tuneDisplayHoverArea);
    editor.setScalePanelHoverBounds = EditorLayout::toRectangle (setScalePanelHoverArea);
}

/** Places the six parts of all twelve keys, part by part across the keys; each part is added
    to its key, which fits itself around them later. */
void placeKeyboard (LumenoAudioProcessorEditor& editor)
{
    for (const auto& row : keyParts)
    {
        for (int i = 0; i < LumenoAudioProcessorEditor::numKeys; ++i)
        {
            auto& component = EditorLayout::keyPartOf (editor, i, row.part);
            const auto place = keyPartPlace (i, row.part);

            // The name combines the key's index with the row's member text, so each part can be
            // told apart by key.
            component.setName ("keyboardNotes[" + juce::String (i) + "]->" + row.member);
            GeneratedLayout::applyPicture (component, keyPartSprite (i, row.part));
            // finishRow receives a position but no size, so the picture that sets the size has to
            // be applied first.
            GeneratedLayout::finishRow (*editor.keyboardNotes[(size_t) i], component, place.x, place.y);
        }
    }
}

/** Each knob's value editor, sized by its image, with its text box inside. */
void placeValueEditors (LumenoAudioProcessorEditor& editor)
{
    for (const auto& row : valueEditors)
    {
        // The cast is to a reference, so a table row naming something other than a SpriteKnob
        // throws std::bad_cast instead of passing a null on.
        auto& knob = dynamic_cast<SpriteKnob&> (componentOf (editor, { row.knob }));
        knob.createValueEditor (row.place.x, row.place.y, row.image);

        // The text box is worked out from the value editor's width, which is known only once
        // createValueEditor has run.
        if (auto* valueEditor = knob.getValueEditor())
            valueEditor->editor.setBounds (EditorLayout::toRectangle (valueEditorTextBox (valueEditor->getWidth())));
    }
}

// Makes one tooltip per row and attaches it to each of the row's targets, so several controls can
// share one. Only the first numTargets entries of the target list are read.
void placeTooltips (LumenoAudioProcessorEditor& editor)
{
    for (const auto& row : tooltips)
    {
        auto& tooltip = editor.addTooltip (row.image, row.place.x, row.place.y, {});

        for (int t = 0; t < row.numTargets; ++t)
            tooltip.attachTo (&componentOf (editor, row.targets[(size_t) t]));
    }
}

// Hands each pop-up and its panel rectangle to placePopUp. As with the knobs, a row whose member
// isn't a PopUpModal ends in std::bad_cast.
void placePopUps (LumenoAudioProcessorEditor& editor)
{
    for (const auto& row : popUps)
    {
        const auto panel = row.panel;
        GeneratedLayout::placePopUp (editor, dynamic_cast<PopUpModal&> (componentOf (editor, { row.member })), row.name,
                                     panel.x, panel.y, panel.width, panel.height);
    }
}
} // namespace

// Runs the whole layout. The order of the placeArea calls doesn't decide what lies in front;
// stackRows does, from the table's order values.
void EditorLayout::apply (LumenoAudioProcessorEditor& editor)
{
    placeArea (editor, Area::pictures);
    placeArea (editor, Area::header);
    placeArea (editor, Area::tuneModule);
    placeHoverAreas (editor);
    placeKeyboard (editor);
    placeArea (editor, Area::keyboard);
    placeArea (editor, Area::shiftModule);
    placeArea (editor, Area::footer);
    placeArea (editor, Area::creditScreen);
    stackRows (editor);

    // These steps follow the stacking, so whatever they add in front of the editor's children lies
    // above the table's rows. Moving them before stackRows would let the rows cover it.
    placeValueEditors (editor);
    placeTooltips (editor);
    placePopUps (editor);
}
