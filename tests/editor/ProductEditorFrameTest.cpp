/*
 * Opens the plugin's editor through the processor's own createEditor and checks what a host gets:
 * the wrapper's size, the placing and stacking of the frame's members, repeated opening and
 * closing, and the decoding of its pictures. ProductEditorRig owns the processor and the wrapper,
 * and content() reaches the product editor inside it. The layout test compares live components
 * with the rows of LayoutTable, so a part that moves needs its row changed, not the test. A power
 * change from another thread reaches the editor through the message loop, which is why the tests
 * pump messages before they expect it there.
 */
#include "editor/EditorLayout.h"
#include "editor/LumenoAudioProcessorEditor.h"
#include "support/MessageLoop.h"
#include "support/PresetFolders.h"
#include "presets/SettingsFile.h"
#include "ui/EmbeddedResources.h"
#include "ui/PicturesShown.h"
#include "ui/ResizableEditor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace lumeno::test;

struct ProductEditorRig
{
    // The processor is initialised before it makes its editor, and its timer is stopped so that
    // its callbacks do not run into what a test sets up.
    ProductEditorRig()
    {
        processor.init();
        processor.stopTimer();
        editor.reset (processor.createEditor());
    }

    // The editor goes while the processor it was made from is still alive, and the messages it
    // left behind are run here rather than in the next test.
    ~ProductEditorRig()
    {
        editor.reset();
        EXPECT_TRUE (drainMessages());
    }

    LumenoAudioProcessorEditor& content() const
    {
        // Cast by reference, so a wrapper of another type throws std::bad_cast instead of giving a
        // null to follow.
        return dynamic_cast<ResizableEditor<LumenoAudioProcessorEditor>&> (*editor).getContent();
    }

    // Declared first and so destroyed last: the processor lives wholly within the temporary
    // folders.
    TemporaryPresetFolders folders;
    LumenoAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST (ProductEditorFrame, ThePluginsEditorIsTheFrameAtItsBaseSizeInItsWrapper)
{
    ProductEditorRig rig;
    ASSERT_NE (dynamic_cast<ResizableEditor<LumenoAudioProcessorEditor>*> (rig.editor.get()), nullptr);
    EXPECT_TRUE (rig.processor.hasEditor());
    EXPECT_EQ (rig.editor->getBounds(), juce::Rectangle<int> (0, 0, LayoutTable::editorWidth, LayoutTable::editorHeight));
    EXPECT_FALSE (rig.editor->isResizable());
    EXPECT_EQ (rig.content().getBounds(), juce::Rectangle<int> (0, 0, LayoutTable::editorWidth, LayoutTable::editorHeight));
}

TEST (ProductEditorFrame, TheLayoutNamesSkinsAndPlacesEveryMemberOfTheFrame)
{
    ProductEditorRig rig;
    auto& editor = rig.content();

    using LayoutTable::EditorMember;
    const EditorMember frameMembers[] = {
        EditorMember::backgroundImage, EditorMember::pluginLogoButton, EditorMember::undoButton,
        EditorMember::redoButton, EditorMember::presetPrevButton, EditorMember::presetNextButton,
        EditorMember::presetSaveButton, EditorMember::tooltipToggleButton, EditorMember::bypassButton,
        EditorMember::bypassImage, EditorMember::glareImage, EditorMember::creditPdfButton,
        EditorMember::creditCloseButton,
    };

    struct Row { juce::Component* component; const char* name; int x, y; };
    std::vector<Row> rows;

    // The same enum member finds both the table's row and the live component, so the loop below
    // can compare them without naming either.
    for (auto member : frameMembers)
    {
        const auto& row = LayoutTable::rowOf ({ member });
        rows.push_back ({ &EditorLayout::componentOf (editor, { member }), row.name, row.place.x, row.place.y });
    }

    for (const auto& row : rows)
    {
        EXPECT_EQ (row.component->getName(), row.name);
        EXPECT_EQ (row.component->getPosition(), juce::Point<int> (row.x, row.y)) << row.name;
        EXPECT_GT (row.component->getWidth() * row.component->getHeight(), 0) << row.name << " has its picture";
    }

    struct PopUpRow { PopUpModal* popUp; const char* name; juce::Rectangle<int> panel; };
    std::vector<PopUpRow> popUps;

    // The cast gives null for a member that is no PopUpModal; the assertion in the loop below
    // stops the test before it is followed.
    for (const auto& row : LayoutTable::popUps)
        popUps.push_back ({ dynamic_cast<PopUpModal*> (&EditorLayout::componentOf (editor, { row.member })), row.name,
                            EditorLayout::toRectangle (row.panel) });

    for (const auto& row : popUps)
    {
        ASSERT_NE (row.popUp, nullptr) << row.name;
        EXPECT_EQ (row.popUp->getName(), row.name);
        EXPECT_EQ (row.popUp->getBounds(), editor.getLocalBounds()) << row.name;
        EXPECT_EQ (row.popUp->panel.getBounds(), row.panel) << row.name;
        EXPECT_FALSE (row.popUp->isVisible()) << row.name;
    }

    // The pop-ups lie above the layout's rows and tooltips, in their table's order.
    const auto indexOf = [&editor] (juce::Component* c) { return editor.getIndexOfChildComponent (c); };
    // A higher child index is painted later and so lies in front.
    EXPECT_GT (indexOf (editor.presetBrowser.get()), indexOf (editor.tooltips.getLast()));
    EXPECT_GT (indexOf (editor.deletePresetDialog.get()), indexOf (editor.presetBrowser.get()));
    EXPECT_GT (indexOf (editor.savePresetDialog.get()), indexOf (editor.deletePresetDialog.get()));
    EXPECT_EQ (indexOf (&editor.creditScreen), editor.getNumChildComponents() - 1) << "added after the layout, above all";
    EXPECT_EQ (editor.presetName.getBounds(), EditorLayout::toRectangle (LayoutTable::placeOf ({ EditorMember::presetName })));

    EXPECT_EQ (editor.backgroundImage.getBounds(), editor.getLocalBounds());
    EXPECT_EQ (editor.getIndexOfChildComponent (&editor.backgroundImage), 0) << "the background lies below everything";
    EXPECT_GT (editor.getIndexOfChildComponent (&editor.glareImage), editor.getIndexOfChildComponent (&editor.bypassButton));
    EXPECT_EQ (editor.tooltips.size(), 19);
    EXPECT_FALSE (editor.creditScreen.isVisible());
    EXPECT_EQ (editor.creditVersionLabel.getText(), "Version 1.5.2");
}

TEST (ProductEditorFrame, OpensAndClosesRepeatedlyWithPowerChangesPending)
{
    TemporaryPresetFolders folders;
    LumenoAudioProcessor processor;
    processor.init();
    processor.stopTimer();
    auto& power = *processor.getGlobalEnableParameter();
    const auto contentOf = [] (juce::AudioProcessorEditor& editor) -> LumenoAudioProcessorEditor&
    {
        return dynamic_cast<ResizableEditor<LumenoAudioProcessorEditor>&> (editor).getContent();
    };

    // Each editor closes with the overlay fading in and a change from another thread still
    // waiting for the message thread.
    for (int i = 0; i < 3; ++i)
    {
        // Each round finds the power on, because the thread in the round before has set it back to
        // 1.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto& content = contentOf (*editor);
        EXPECT_FALSE (content.powerIsOff);
        power.setValueNotifyingHost (0.0f);
        // Takes the change over now instead of in the message loop, so the fade is already running
        // when the editor closes.
        content.getParameterWatcher().flush();
        ASSERT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating (&content.bypassImage));
        // Joined at once, so the parameter is certainly back at 1 while the editor still shows the
        // power as off.
        std::thread ([&] { power.setValueNotifyingHost (1.0f); }).join();
        EXPECT_TRUE (content.powerIsOff) << "the change from the other thread waits for the message loop";
    }

    // With no editor open, the messages and fades left over run out; one that still referred to a
    // closed editor would show itself here.
    ASSERT_TRUE (drainMessages());
    ASSERT_TRUE (pumpMessagesUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }));

    // After them, an editor opens on the switch as it stands and follows it as before.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& content = contentOf (*editor);
    EXPECT_FALSE (content.powerIsOff);
    EXPECT_EQ (content.bypassImage.getAlpha(), 0.0f);

    std::thread ([&] { power.setValueNotifyingHost (0.0f); }).join();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return content.powerIsOff; }));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return content.bypassImage.getAlpha() == 1.0f; }));
}

// Looks the picture up under the address of its embedded bytes, the hash code juce::ImageCache
// uses for pictures loaded from memory. The lookup itself decodes nothing.
bool isInImageCache (const char* resourceName)
{
    int numBytes = 0;
    const auto* bytes = EmbeddedResources::productTable().getNamedResource (resourceName, numBytes);
    return juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) bytes).isValid();
}

TEST (ProductEditorFrame, TheSheetsItShowsAreDecodedAheadAtTheResolutionOfTheWindowsScale)
{
    // At 100 per cent the single-resolution sheet is expected, at 150 the double one, and the
    // other of the two must stay out of the cache.
    for (const auto& [percent, doubleResolution] : { std::pair { 100, false }, { 150, true } })
    {
        SCOPED_TRACE (percent);
        // Both rounds start afresh: a new GraphicsResource counts its own decodes, and cached
        // pictures that nobody else holds are dropped, so the second round does not meet what the
        // first one left.
        GraphicsResource::deleteInstance();
        juce::ImageCache::releaseUnusedImages();
        // Stored before the rig opens the editor, so that this scale decides which sheets are
        // decoded ahead.
        SettingsFile::getInstance()->setValue (SettingsFile::uiScaleKey, percent);

        ProductEditorRig rig;
        const auto shown = picturesShownBy (rig.content());
        ASSERT_TRUE (shown.contains ("knob-lg"));
        ASSERT_TRUE (shown.contains ("formant-display"));
        EXPECT_FALSE (shown.contains ("credit-screen")) << "hidden: not decoded before it is shown";

        // The first paint takes every one of them from a decode ahead; a sheet in bands is
        // kept once its workers are done, though nothing draws it again.
        rig.editor->createComponentSnapshot (rig.editor->getLocalBounds());
        EXPECT_EQ (GraphicsResource::getInstance()->getNumDecodesAhead(), shown.size());
        EXPECT_TRUE (pumpMessagesUntil ([&] { return isInImageCache (doubleResolution ? "knoblg2x_png" : "knoblg_png"); }));
        EXPECT_FALSE (isInImageCache (doubleResolution ? "knoblg_png" : "knoblg2x_png"));
        // Still the same count: neither the paint nor the wait has added a decode ahead.
        EXPECT_EQ (GraphicsResource::getInstance()->getNumDecodesAhead(), shown.size());
    }

    // The setting would outlast the test, so it is taken out for the tests that follow.
    SettingsFile::getInstance()->removeValue (SettingsFile::uiScaleKey);
}
} // namespace
