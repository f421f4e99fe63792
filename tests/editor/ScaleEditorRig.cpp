/*
 * Builds a small editor of twelve keys, two scale panels and a plain tune display, and a fixture
 * that runs it on a processor prepared at 48 kHz. The constructor makes the keys first and then
 * runs the pregen, gen and postgen steps in that order, since each step goes through the keys.
 * showPanel swaps the visible panel and records it in currentPanel.
 */
#include "editor/ScaleEditorRig.h"

#include "support/MessageLoop.h"

namespace lumeno::test
{
ScaleEditorRig::ScaleEditorRig (LumenoAudioProcessor& processorToEdit)
    : OrvoAudioProcessorEditor (processorToEdit),
      productProcessor (processorToEdit)
{
    for (int i = 0; i < 12; ++i)
        keyboardNotes[(size_t) i] = std::make_unique<KeyboardNote> (*this, i);

    initUndoManager();
    initUI_pregen();
    initUI_gen();
    initUI_postgen();
}

ScaleEditorRig::~ScaleEditorRig()
{
    // Ends detection while the panels and keys still exist; members are destroyed after this body.
    endKeyDetection();
}

void ScaleEditorRig::refreshKeyboardNote (int note)
{
    if (auto& key = keyboardNotes[(size_t) note])
        key->refresh();
}

void ScaleEditorRig::initUI_pregen()
{
    setScalePanel.initUI_pregen();
    vantrelKeyPanel.initUI_pregen();

    for (auto& key : keyboardNotes)
        key->initUI_pregen();
}

void ScaleEditorRig::initUI_gen()
{
    for (auto& key : keyboardNotes)
        key->placeParts();
}

void ScaleEditorRig::initUI_postgen()
{
    tuneDisplay.setBounds (10, 120, 230, 230);
    addChildComponent (tuneDisplay);

    for (auto* panel : std::initializer_list<UISubComponent*> { &setScalePanel, &vantrelKeyPanel })
    {
        panel->initUI_gen();
        addChildComponent (panel);
        panel->initUI_postgen();
    }

    for (auto& key : keyboardNotes)
    {
        key->initUI_gen();
        addChildComponent (key.get());
        key->initUI_postgen();
        key->setVisible (true);
    }

    // Agrees with currentPanel's initial value; the two scale panels are added without being
    // shown.
    tuneDisplay.setVisible (true);
}

void ScaleEditorRig::showPanel (juce::Component* panel)
{
    if (panel == currentPanel)
        return;

    if (currentPanel != nullptr)
        currentPanel->setVisible (false);

    if (panel != nullptr)
        panel->setVisible (true);

    // Set before the keys refresh, so that isKeyDetectionPanelShown already answers for the new
    // panel.
    currentPanel = panel;

    for (auto& key : keyboardNotes)
        key->refresh();
}

//==============================================================================
ScaleEditorFixture::ScaleEditorFixture()
{
    rig.prepare (48000.0, 512);
    editor = std::make_unique<ScaleEditorRig> (*rig.processor);
}

ScaleEditorFixture::~ScaleEditorFixture()
{
    closeEditor();
}

void ScaleEditorFixture::closeEditor()
{
    // The destructor comes here too, perhaps after a test has closed the editor; resetting an
    // empty pointer does nothing.
    editor.reset();
    pumpMessagesFor (0);
}

signals::Signal ScaleEditorFixture::render (int samples)
{
    signals::Signal silence ((size_t) samples, 0.0f);
    return rig.run (silence);
}
} // namespace lumeno::test
