#include "support/EditorRig.h"
#include "support/SkinOf.h"
#include "ui/ValueEditor.h"

#include <gtest/gtest.h>

namespace
{
using namespace lumeno::test;

struct Row
{
    const char* name;
    const char* skin;   // sprite or image; empty for the three placed without one
    int x, y, width, height;
    bool onCreditScreen;
};

/** The rows outside the keyboard, in creation order. */
const Row tableA[] = {
    { "backgroundImage", "background", 0, 0, 1094, 700, false },
    { "creditScreenBackground", "credit-screen", 0, 0, 1094, 700, true },
    { "shiftGlow", "shift-glow", 850, 90, 229, 229, false },
    { "pluginLogoButton", "plugin-logo", 5, 13, 114, 53, false },
    { "undoButton", "undo-button", 228, 19, 41, 40, false },
    { "redoButton", "redo-button", 268, 19, 41, 40, false },
    { "presetName", "", 402, 17, 205, 42, false },
    { "presetPrevButton", "prev-preset-button", 607, 18, 43, 42, false },
    { "presetNextButton", "next-preset-button", 649, 18, 42, 42, false },
    { "presetSaveButton", "save-button", 701, 19, 40, 40, false },
    { "tooltipToggleButton", "tooltip-button", 942, 19, 40, 40, false },
    { "bypassButton", "bypass-button", 994, 19, 82, 40, false },
    { "tuneModuleBypassButton", "power-button", 3, 79, 42, 43, false },
    { "tuneModuleHeader", "tune-header", 78, 83, 104, 36, false },
    { "pitchReferenceValue", "", 785, 93, 45, 15, false },
    { "shiftDivider[0]", "divider-shift", 1041, 670, 5, 11, false },
    { "shiftModeButton[0]", "low-latency", 952, 669, 84, 14, false },
    { "shiftModeButton[1]", "hq", 1051, 669, 22, 14, false },
    { "shiftModeButton[2]", "realtime", 880, 669, 56, 14, false },
    { "shiftDivider[1]", "divider-shift", 942, 670, 5, 11, false },
    { "shiftModuleHeader", "shift-header", 914, 83, 104, 36, false },
    { "shiftModuleBypassButton", "power-button", 1049, 79, 42, 43, false },
    { "formantDisplay", "formant-display", 927, 135, 75, 150, false },
    { "strengthKnob", "strength-knob", 378, 470, 135, 135, false },
    { "humanizeKnob", "sustain-knob", 261, 385, 95, 95, false },
    { "speedKnob", "transition-knob", 37, 412, 177, 177, false },
    { "pitchShiftKnob", "knob-lg", 881, 413, 177, 177, false },
    { "formantKnob", "knob-md", 581, 470, 135, 135, false },
    { "formantLinkButton", "link-button", 689, 609, 23, 23, false },
    { "fineShiftButton", "fine-button", 999, 596, 23, 23, false },
    { "mixKnob", "knob-sm", 739, 385, 95, 95, false },
    { "groupButton[0]", "group-button-1", 76, 658, 35, 35, false },
    { "groupButton[1]", "group-button-2", 111, 658, 35, 35, false },
    { "groupButton[2]", "group-button-3", 146, 658, 35, 35, false },
    { "groupButton[3]", "group-button-4", 181, 658, 35, 35, false },
    { "creditPdfButton", "pdf-button", 207, 545, 141, 35, true },
    { "creditUpdateButton", "update-button", 449, 545, 198, 35, true },
    { "creditSupportButton", "support-button", 726, 545, 158, 35, true },
    { "creditVersionLabel", "", 0, 241, 1094, 32, true },
    { "uiScaleButtons[0]", "gui-size-xs", 425, 30, 13, 16, true },
    { "uiScaleButtons[1]", "gui-size-s", 478, 30, 7, 16, true },
    { "uiScaleButtons[2]", "gui-size-default", 525, 30, 44, 16, true },
    { "uiScaleButtons[3]", "gui-size-l", 609, 30, 6, 16, true },
    { "uiScaleButtons[4]", "gui-size-xl", 655, 30, 12, 16, true },
    { "creditCloseButton", "close-button", 19, 30, 17, 17, true },
    { "bypassImage", "bypass-overlay", 2, 78, 1090, 504, false },
    { "glareImage", "glare", 0, 0, 1094, 700, false },
};

juce::Component* findChild (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return child;

    return nullptr;
}

class EditorLayout : public ::testing::Test
{
protected:
    EditorRig rig;
    LumenoAudioProcessorEditor& editor = rig.editor();
};

TEST_F (EditorLayout, EveryRowOfTableAHasItsNameSkinBoundsParentVisibilityAndOrder)
{
    int lastIndex[2] = { -1, -1 };

    for (const auto& row : tableA)
    {
        SCOPED_TRACE (row.name);
        auto& parent = row.onCreditScreen ? editor.creditScreen : (juce::Component&) editor;
        // The credit screen renames its size buttons after their sizes ("uiscale_50") and
        // pads them into larger targets; its own tests hold those.
        if (juce::String (row.name).startsWith ("uiScaleButtons["))
        {
            const auto i = (size_t) juce::String (row.name).fromFirstOccurrenceOf ("[", false, false).getIntValue();
            EXPECT_EQ (skinOf (editor.uiScaleButtons[i]), juce::String (row.skin));
            continue;
        }

        auto* c = findChild (parent, row.name);
        ASSERT_NE (c, nullptr);
        EXPECT_EQ (skinOf (*c), juce::String (row.skin));
        EXPECT_EQ (c->getBounds(), juce::Rectangle<int> (row.x, row.y, row.width, row.height));
        EXPECT_TRUE (c->isVisible() || juce::String (row.name) == "shiftGlow");   // the glow follows the module

        const auto index = parent.getIndexOfChildComponent (c);
        EXPECT_GT (index, lastIndex[row.onCreditScreen]) << "z-order";
        lastIndex[row.onCreditScreen] = index;
    }

    EXPECT_EQ (editor.tuneDisplayHoverBounds, juce::Rectangle<int> (80, 160, 96, 96));
    EXPECT_EQ (editor.setScalePanelHoverBounds, juce::Rectangle<int> (43, 120, 172, 210));
}

TEST_F (EditorLayout, TheEditorsChildrenInZOrder)
{
    // After the whole creation sequence: the layout's rows, with the panels and keys below
    // the first divider and each value label just above its knob, then the value editors,
    // the tooltips, the pop-ups and the credit screen: the layout's 58 (36 rows, 19 tooltips,
    // 3 pop-ups) and 22 more, 80.
    auto& e = editor;
    std::vector<juce::Component*> expected {
        &e.backgroundImage, &e.shiftGlow, &e.pluginLogoButton, &e.undoButton, &e.redoButton, &e.presetName, &e.presetPrevButton,
        &e.presetNextButton, &e.presetSaveButton, &e.tooltipToggleButton, &e.bypassButton, &e.tuneModuleBypassButton,
        &e.tuneModuleHeader, &e.pitchReferenceValue, &e.tuneDisplay, &e.setScalePanel, &e.vantrelKeyPanel,
    };

    for (auto& key : e.keyboardNotes)
        expected.push_back (key.get());

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &e.shiftDivider[0], &e.shiftModeButton[0], &e.shiftModeButton[1], &e.shiftModeButton[2], &e.shiftDivider[1],
             &e.shiftModuleHeader, &e.shiftModuleBypassButton, &e.formantDisplay, &e.strengthKnob, &e.humanizeKnob,
             &e.speedKnob, &e.pitchShiftKnob, &e.pitchShiftValue, &e.formantKnob, &e.formantValue, &e.formantLinkButton,
             &e.fineShiftButton, &e.mixKnob, &e.mixValue, &e.groupButton[0], &e.groupButton[1], &e.groupButton[2],
             &e.groupButton[3], &e.bypassImage, &e.glareImage, e.speedKnob.getValueEditor(),
             e.humanizeKnob.getValueEditor(), e.strengthKnob.getValueEditor() })
        expected.push_back (c);

    for (auto* tooltip : e.tooltips)
        expected.push_back (tooltip);

    expected.push_back (e.presetBrowser.get());
    expected.push_back (e.deletePresetDialog.get());
    expected.push_back (e.savePresetDialog.get());
    expected.push_back (&e.creditScreen);

    ASSERT_EQ (e.getNumChildComponents(), 80);
    ASSERT_EQ (expected.size(), (size_t) 80);

    for (int i = 0; i < e.getNumChildComponents(); ++i)
        EXPECT_EQ (e.getChildComponent (i), expected[(size_t) i]) << "child " << i << " " << e.getChildComponent (i)->getName();

    for (auto* tooltip : e.tooltips)
        EXPECT_FALSE (tooltip->isVisible());

    for (auto* popUp : { (PopUpModal*) e.presetBrowser.get(), (PopUpModal*) e.deletePresetDialog.get(),
                         (PopUpModal*) e.savePresetDialog.get() })
    {
        EXPECT_FALSE (popUp->isVisible());
        EXPECT_EQ (popUp->getBounds(), juce::Rectangle<int> (0, 0, 1094, 700));
    }
}

TEST_F (EditorLayout, EveryKeyHasItsSixPartsSkinnedAtTheirPlaces)
{
    struct Part
    {
        const char* member;
        const char* skin;   // "-key-" parts: "white-" or "black-" in front; none: the key's label
        int whiteX, whiteY, whiteW, whiteH, blackX, blackY, blackW, blackH;
    };

    const Part parts[] = {
        { "background", "key-bg", 0, 0, 105, 143, 0, 0, 105, 106 },
        { "label", nullptr, 19, 59, 69, 24, 18, 42, 69, 24 },
        { "addButton", "key-add", 52, 71, 36, 55, 52, 52, 36, 37 },
        { "removeButton", "key-remove", 17, 71, 36, 55, 17, 52, 36, 37 },
        { "playButton", "key-speaker", 18, 17, 69, 55, 18, 17, 69, 36 },
        { "currentOverlay", "key-current", 0, 0, 105, 143, 0, 0, 105, 106 },
    };
    const int anchorX[] = { 257, 297, 336, 375, 415, 494, 534, 573, 612, 652, 692, 731 };
    const char* labels[] = { "c", "c-sharp", "d", "d-sharp", "e", "f", "f-sharp", "g", "g-sharp", "a", "a-sharp", "b" };

    for (int i = 0; i < 12; ++i)
    {
        auto& key = *editor.keyboardNotes[(size_t) i];
        const auto black = i == 1 || i == 3 || i == 6 || i == 8 || i == 10;
        ASSERT_EQ (key.getNumChildComponents(), 6);

        // The key brings its buttons forward while hovered, so its own order is its business.
        for (const auto& part : parts)
        {
            const auto name = "keyboardNotes[" + juce::String (i) + "]->" + part.member;
            SCOPED_TRACE (name);
            auto* c = findChild (key, name);
            ASSERT_NE (c, nullptr);
            EXPECT_EQ (skinOf (*c), part.skin == nullptr ? juce::String ("key-label-") + labels[i]
                                                         : juce::String (black ? "black-" : "white-") + part.skin);

            // Fitted into the key, so the key's place plus the part's is the layout's place.
            const juce::Rectangle<int> expected (anchorX[i] + (black ? part.blackX : part.whiteX),
                                                 (black ? 118 : 200) + (black ? part.blackY : part.whiteY),
                                                 black ? part.blackW : part.whiteW, black ? part.blackH : part.whiteH);
            EXPECT_EQ (c->getBounds() + key.getPosition(), expected);
        }
    }

    EXPECT_EQ (editor.keyboardNotes[1]->playButton.getBounds() + editor.keyboardNotes[1]->getPosition(),
               juce::Rectangle<int> (315, 135, 69, 36));
}

TEST_F (EditorLayout, ValueEditorsAndTheirTextBoxes)
{
    const std::tuple<SpriteKnob*, juce::Rectangle<int>, int> cases[] = {
        { &editor.speedKnob, { 94, 382, 63, 33 }, 53 },
        { &editor.humanizeKnob, { 285, 353, 51, 32 }, 41 },
        { &editor.strengthKnob, { 421, 438, 51, 32 }, 41 },
    };

    for (const auto& [knob, bounds, boxWidth] : cases)
    {
        auto* valueEditor = knob->getValueEditor();
        ASSERT_NE (valueEditor, nullptr);
        EXPECT_EQ (valueEditor->getParentComponent(), &editor);
        EXPECT_EQ (valueEditor->getBounds(), bounds);
        EXPECT_EQ (valueEditor->editor.getBounds(), juce::Rectangle<int> (4, 1, boxWidth, 18));
    }

    // The transition box shows the corrector's time in its own unit.
    EXPECT_TRUE (editor.speedKnob.getValueEditor()->editor.getText().endsWith ("ms"));
}

TEST_F (EditorLayout, NineteenTooltipsServeThirtyTargets)
{
    auto& e = editor;
    const std::tuple<const char*, int, int, std::vector<juce::Component*>> rows[] = {
        { "tooltip-tune-bypass", 3, 111, { &e.tuneModuleBypassButton } },
        { "tooltip-shift-bypass", 765, 111, { &e.shiftModuleBypassButton } },
        { "tooltip-undo-redo", 191, 58, { &e.undoButton, &e.redoButton } },
        { "tooltip-preset", 411, 58, { &e.presetPrevButton, &e.presetNextButton, &e.presetName } },
        { "tooltip-save-new", 617, 58, { &e.presetSaveButton } },
        { "tooltip-toggle", 781, 58, { &e.tooltipToggleButton } },
        { "tooltip-bypass", 863, 58, { &e.bypassButton } },
        { "tooltip-pitch-ref", 516, 111, { &e.pitchReferenceValue } },
        { "tooltip-vantrel-key", 103, 331, { &e.tuneDisplay.vantrelKeyButton } },
        { "tooltip-low latency", 726, 516, { &e.shiftModeButton[0], &e.shiftModeButton[1], &e.shiftModeButton[2] } },
        { "tooltip-sustain", 275, 475, { &e.humanizeKnob } },
        { "tooltip-transition", 93, 582, { &e.speedKnob } },
        { "tooltip-group", 13, 559, { &e.groupButton[0], &e.groupButton[1], &e.groupButton[2], &e.groupButton[3] } },
        { "tooltip-strength", 412, 599, { &e.strengthKnob } },
        { "tooltip-shift", 669, 582, { &e.pitchShiftKnob, &e.pitchShiftValue } },
        { "tooltip-formant", 336, 598, { &e.formantKnob, &e.formantValue } },
        { "tooltip-formant-link", 386, 507, { &e.formantLinkButton } },
        { "tooltip-shift-fine", 696, 493, { &e.fineShiftButton } },
        { "tooltip-mix", 485, 473, { &e.mixKnob, &e.mixValue } },
    };

    ASSERT_EQ (e.tooltips.size(), 19);
    int targets = 0;

    for (int i = 0; i < 19; ++i)
    {
        const auto& [image, x, y, expectedTargets] = rows[i];
        auto& tooltip = *e.tooltips[i];
        SCOPED_TRACE (image);
        EXPECT_EQ (tooltip.getImageName(), image);
        EXPECT_EQ (tooltip.getPosition(), juce::Point<int> (x, y));
        EXPECT_GT (tooltip.getWidth(), 0);

        const auto attached = tooltip.getTargets();
        ASSERT_EQ (attached.size(), (int) expectedTargets.size());

        for (int t = 0; t < attached.size(); ++t)
            EXPECT_EQ (attached[t], expectedTargets[(size_t) t]);

        targets += attached.size();
    }

    EXPECT_EQ (targets, 30);
}
} // namespace
