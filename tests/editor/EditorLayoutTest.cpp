/*
 * Holds a constructed editor to the tables it is laid out from: names, pictures, bounds, parents,
 * visibility and z-order. The expected values are read from the tables and the actual ones from
 * the live components, which are looked up by member. Literal totals (80 children, 19 tooltips, 30
 * targets) stand beside the table-driven checks, so a row dropped from table and editor alike
 * still shows up.
 */
#include "editor/EditorLayout.h"
#include "support/EditorRig.h"
#include "support/SkinOf.h"
#include "ui/ValueEditor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace lumeno::test;
using namespace LayoutTable;

// The leading colons are needed in this file because the test alias further down takes the same
// name inside this namespace.
juce::Rectangle<int> bounds (Place place) { return ::EditorLayout::toRectangle (place); }

/** The rows of Table A in creation order. */
std::vector<const EditorRow*> rowsInOrder()
{
    // The pointers refer to the table's own rows, so sorting them leaves the table as it is.
    std::vector<const EditorRow*> rows;

    for (const auto& row : editorRows)
        rows.push_back (&row);

    // The sort is not stable: rows that share an order value would come out in an unspecified
    // sequence.
    std::sort (rows.begin(), rows.end(), [] (auto* a, auto* b) { return a->order < b->order; });
    return rows;
}

class EditorLayoutTest : public ::testing::Test
{
protected:
    juce::Component& componentOf (Member member) { return ::EditorLayout::componentOf (editor, member); }

    EditorRig rig;
    // Bound to the rig above, so the two must keep their order of declaration.
    LumenoAudioProcessorEditor& editor = rig.editor();
};

using EditorLayout = EditorLayoutTest;

TEST_F (EditorLayout, EveryRowOfTableAHasItsNameSkinBoundsParentVisibilityAndOrder)
{
    // The last child index seen, kept apart for the editor (0) and the credit screen (1), whose
    // children are numbered independently. Starting at -1 lets a row sit at index 0.
    int lastIndex[2] = { -1, -1 };

    for (const auto* row : rowsInOrder())
    {
        SCOPED_TRACE (row->name);
        const auto onCreditScreen = row->parent == Parent::creditScreen;
        // The cast gives both branches the common type Component, so that one reference can stand
        // for either parent.
        auto& parent = onCreditScreen ? editor.creditScreen : (juce::Component&) editor;
        auto& c = componentOf (row->member);
        EXPECT_EQ (skinOf (c), juce::String (row->picture));

        // The credit screen renames its size buttons after their sizes ("uiscale_50") and
        // pads them into larger targets; its own tests hold those.
        if (row->member.member == EditorMember::uiScaleButtons)
            continue;

        EXPECT_EQ (c.getName(), juce::String (row->name));
        ASSERT_EQ (c.getParentComponent(), &parent);
        EXPECT_EQ (c.getBounds(), bounds (row->place)) << "a picture's frame is the table's size";
        EXPECT_TRUE (c.isVisible() || row->member.member == EditorMember::shiftGlow);   // the glow follows the module

        const auto index = parent.getIndexOfChildComponent (&c);
        // Indices need to rise but not to be consecutive, because children that have no row here,
        // such as the keys, lie in between. Rows at 4 and then 20 pass, while 20 and then 4 fail.
        EXPECT_GT (index, lastIndex[onCreditScreen]) << "z-order";
        lastIndex[onCreditScreen] = index;
    }

    EXPECT_EQ (editor.tuneDisplayHoverBounds, bounds (tuneDisplayHoverArea));
    EXPECT_EQ (editor.setScalePanelHoverBounds, bounds (setScalePanelHoverArea));
}

TEST_F (EditorLayout, TheEditorsChildrenInZOrder)
{
    // After the whole creation sequence: the layout's rows, with the panels and keys below
    // the first divider and each value label just above its knob, then the value editors,
    // the tooltips, the pop-ups and the credit screen: the layout's 58 (36 rows, 19 tooltips,
    // 3 pop-ups) and 22 more, 80.
    auto& e = editor;
    std::vector<juce::Component*> expected;

    for (const auto* row : rowsInOrder())
    {
        if (row->parent != Parent::editor)
            continue;

        // These go in before the divider itself is appended below. JUCE paints children in index
        // order, so the divider is drawn over the panels and keys.
        if (row->member.member == EditorMember::shiftDivider && row->member.element == 0)
        {
            expected.insert (expected.end(), { &e.tuneDisplay, &e.setScalePanel, &e.vantrelKeyPanel });

            for (auto& key : e.keyboardNotes)
                expected.push_back (key.get());
        }

        expected.push_back (&componentOf (row->member));

        // Appended straight after its knob, a label gets the next index and so is drawn on top of
        // it.
        for (const auto& label : valueLabels)
            if (label.knob == row->member.member)
                expected.push_back (&componentOf ({ label.label }));
    }

    // The reference cast throws if the table names a component that is not a SpriteKnob, which
    // fails the test at once.
    for (const auto& row : valueEditors)
        expected.push_back (dynamic_cast<SpriteKnob&> (componentOf ({ row.knob })).getValueEditor());

    for (auto* tooltip : e.tooltips)
        expected.push_back (tooltip);

    for (const auto& row : popUps)
        expected.push_back (&componentOf ({ row.member }));

    expected.push_back (&e.creditScreen);

    // Both counts are asserted, not just expected, because the loop below indexes the two lists
    // together. With 3 panels and 12 keys, the 80 leave six for the value labels and value editors
    // together: 36 + 3 + 12 + 6 + 19 + 3 + 1.
    ASSERT_EQ (e.getNumChildComponents(), 80);
    ASSERT_EQ (expected.size(), (size_t) 80);

    for (int i = 0; i < e.getNumChildComponents(); ++i)
        EXPECT_EQ (e.getChildComponent (i), expected[(size_t) i]) << "child " << i << " " << e.getChildComponent (i)->getName();

    for (auto* tooltip : e.tooltips)
        EXPECT_FALSE (tooltip->isVisible());

    for (const auto& row : popUps)
    {
        auto& popUp = componentOf ({ row.member });
        SCOPED_TRACE (row.name);
        EXPECT_EQ (popUp.getName(), juce::String (row.name));
        EXPECT_FALSE (popUp.isVisible());
        // The pop-up itself covers the whole editor, and the table's place applies to the panel
        // inside it.
        EXPECT_EQ (popUp.getBounds(), juce::Rectangle<int> (0, 0, editorWidth, editorHeight));
        EXPECT_EQ (dynamic_cast<PopUpModal&> (popUp).panel.getBounds(), bounds (row.panel));
    }
}

TEST_F (EditorLayout, EveryKeyHasItsSixPartsSkinnedAtTheirPlaces)
{
    for (int i = 0; i < 12; ++i)
    {
        auto& key = *editor.keyboardNotes[(size_t) i];
        // Together with the loop over the parts, the count also catches a child that the table
        // does not list.
        ASSERT_EQ (key.getNumChildComponents(), 6);

        // The key brings its buttons forward while hovered, so its own order is its business.
        for (const auto& part : keyParts)
        {
            const auto name = "keyboardNotes[" + juce::String (i) + "]->" + part.member;
            SCOPED_TRACE (name);
            auto& c = ::EditorLayout::keyPartOf (editor, i, part.part);
            ASSERT_EQ (c.getParentComponent(), &key);
            EXPECT_EQ (c.getName(), name);
            // Sprite and place depend on the key as well as on the part, so both are asked for
            // with the key's index.
            EXPECT_EQ (skinOf (c), juce::String (keyPartSprite (i, part.part)));

            // Fitted into the key, so the key's place plus the part's is the layout's place.
            EXPECT_EQ (c.getBounds() + key.getPosition(), bounds (keyPartPlace (i, part.part)));
        }
    }
}

TEST_F (EditorLayout, ValueEditorsAndTheirTextBoxes)
{
    for (const auto& row : valueEditors)
    {
        auto* valueEditor = dynamic_cast<SpriteKnob&> (componentOf ({ row.knob })).getValueEditor();
        // Asserted because a knob's value editor comes back as a pointer, and the lines below go
        // through it.
        ASSERT_NE (valueEditor, nullptr);
        EXPECT_EQ (valueEditor->getParentComponent(), &editor);
        EXPECT_EQ (valueEditor->getBounds(), bounds (row.place)) << "sized by its image";
        // The text box is measured inside the value editor, and its expected bounds follow from
        // the width of the row alone.
        EXPECT_EQ (valueEditor->editor.getBounds(), bounds (valueEditorTextBox (row.place.width)));
    }

    // The transition box shows the corrector's time in its own unit.
    EXPECT_TRUE (editor.speedKnob.getValueEditor()->editor.getText().endsWith ("ms"));
}

TEST_F (EditorLayout, NineteenTooltipsServeThirtyTargets)
{
    auto& e = editor;
    // This and the table's size are both fixed before the loop, which uses one index for the
    // tooltips and the rows.
    ASSERT_EQ (e.tooltips.size(), 19);
    int targets = 0;

    ASSERT_EQ (std::size (tooltips), (size_t) 19);

    for (int i = 0; i < 19; ++i)
    {
        const auto& row = tooltips[i];
        auto& tooltip = *e.tooltips[i];
        SCOPED_TRACE (row.image);
        EXPECT_EQ (tooltip.getImageName(), row.image);
        EXPECT_EQ (tooltip.getBounds(), bounds (row.place)) << "sized by its image";

        const auto attached = tooltip.getTargets();
        // Stops the test on a mismatch, so the loop below stays within the targets that the row
        // declares.
        ASSERT_EQ (attached.size(), row.numTargets);

        for (int t = 0; t < attached.size(); ++t)
            EXPECT_EQ (attached[t], &componentOf (row.targets[(size_t) t]));

        targets += attached.size();
    }

    // This counts attachments, so a component served by two tooltips would count twice. The total
    // holds the table itself to a number, which the comparisons with its rows cannot do.
    EXPECT_EQ (targets, 30);
}
} // namespace
