#pragma once

#include "editor/KeyboardNote.h"
#include "editor/ScaleEditorServices.h"
#include "editor/SetScalePanel.h"
#include "editor/VantrelKeyPanel.h"
#include "support/LumenoRig.h"
#include "ui/OrvoAudioProcessorEditor.h"

#include <array>
#include <memory>

/*  A stand-in for the product editor around the keys and the two scale panels: the frame
    with the twelve keys at their places, the set-scale and key-detection panels and a
    plain component for the tune display, switched as the product editor switches them,
    built in the editor's construction steps. The processor is a real one, prepared at
    48 kHz, so the keys sound through its note player. */
namespace lumeno::test
{
class ScaleEditorRig : public OrvoAudioProcessorEditor,
                       public ScaleEditorServices
{
public:
    explicit ScaleEditorRig (LumenoAudioProcessor& processorToEdit);
    ~ScaleEditorRig() override;

    OrvoAudioProcessorEditor& getEditorFrame() override { return *this; }
    LumenoAudioProcessor& getProductProcessor() override { return productProcessor; }
    TargetedUndoManagerReference& getUndoManagerReference() override { return undoManagerReference; }
    bool isKeyDetectionPanelShown() const override { return currentPanel == &vantrelKeyPanel; }
    void showTuneDisplayPanel() override { showPanel (&tuneDisplay); }
    void showKeyDetectionPanel() override { showPanel (&vantrelKeyPanel); }
    void refreshKeyboardNote (int note) override;

    void initUI_pregen() override;
    void initUI_gen() override;
    void initUI_postgen() override;

    void showPanel (juce::Component* panel);

    /** Ends key detection as the product editor's tear-down does. */
    void endDetectionOnClose() { endKeyDetection(); }

    LumenoAudioProcessor& productProcessor;
    juce::Component tuneDisplay;
    SetScalePanel setScalePanel { *this };
    VantrelKeyPanel vantrelKeyPanel { *this };
    juce::Component* currentPanel = &tuneDisplay;
    std::array<std::unique_ptr<KeyboardNote>, 12> keyboardNotes;
};

/** A prepared product processor with a stand-in editor built around it. */
struct ScaleEditorFixture
{
    ScaleEditorFixture();
    ~ScaleEditorFixture();

    /** Renders `samples` of silence through the processor; returns output channel 0. */
    signals::Signal render (int samples);

    /** Closes the editor (ending key detection as the product editor does). */
    void closeEditor();

    LumenoRig rig;
    std::unique_ptr<ScaleEditorRig> editor;
};
} // namespace lumeno::test
