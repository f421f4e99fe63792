#pragma once

#include "editor/LayoutTable.h"
#include "ui/GeneratedLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

class LumenoAudioProcessorEditor;

/*  The product editor's generated layout (its initUI_gen), read from LayoutTable: every
    component of the editor, the frame's own included, named after the member that holds it,
    given its picture (which sizes it), moved to its place in the 1094 x 700 space, shown and
    added to its parent in the table's order, which is the z-order; then the knobs' value
    editors and the tooltips, hidden, and the pop-ups. The centre panels and the value labels
    are placed later by the editor's initUI_postgen; the keys' parts are placed here, in
    editor coordinates.

    Runs once, on the message thread, during the editor's creation.
*/
namespace EditorLayout
{
void apply (LumenoAudioProcessorEditor& editor);

/** The component that holds a table row's member. */
juce::Component& componentOf (LumenoAudioProcessorEditor& editor, LayoutTable::Member member);

/** A key's part. */
juce::Component& keyPartOf (LumenoAudioProcessorEditor& editor, int key, LayoutTable::KeyPart part);

/** Lays out a centre panel's rows (a panel's initUI_gen): each named, skinned, moved, shown
    and added in the rows' order. componentOf (part, element) gives the row's component. */
template <typename Part, size_t numRows, typename ComponentOf>
void placePanelRows (juce::Component& panel, const LayoutTable::PanelRow<Part> (&rows)[numRows], ComponentOf&& componentOf)
{
    for (const auto& row : rows)
        GeneratedLayout::placeRow (panel, componentOf (row.part, row.element), row.name, row.sprite, row.place.x,
                                   row.place.y);
}

inline juce::Rectangle<int> toRectangle (LayoutTable::Place place)
{
    return { place.x, place.y, place.width, place.height };
}
}
