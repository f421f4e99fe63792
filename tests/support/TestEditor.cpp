/*
 * Builds an editor frame on a test processor and logs how it comes together. FrameRig::open picks
 * the processor, wraps an editor around it, points the editor at the rig's recorders and only then
 * runs the creation sequence, so the recorders are in place for every step. Most overridden steps
 * log themselves and then hand over to the frame's own code, while the layout step places a small
 * set of members itself.
 */
#include "support/TestEditor.h"

#include "presets/SettingsFile.h"

namespace lumeno::test
{
void RecordingOpener::open (const juce::String& pathOrAddress, ResultCallback onResult)
{
    opened.add (pathOrAddress);
    // The answer is copied now, so changing `answer` before the message loop runs affects later
    // calls only. The lambda holds nothing of the opener.
    juce::MessageManager::callAsync ([result = answer, onResult = std::move (onResult)] { onResult (result); });
}

//==============================================================================
void TestEditor::record (const juce::String& step)
{
    juce::StringArray inPlace;

    if (getParentComponent() != nullptr)
        inPlace.add ("wrapped");
    if (undoManagerReference.getUndoManager() != nullptr)
        inPlace.add ("history");
    if (! tooltips.isEmpty())
        inPlace.add ("layout");
    if (pluginLogoButton.onClick != nullptr)
        inPlace.add ("header");
    if (creditCloseButton.onClick != nullptr)
        inPlace.add ("credit");

    // Gives for example "initPopups [wrapped history]", or "initUndoManager []" when nothing is in
    // place yet.
    steps.add (step + " [" + inPlace.joinIntoString (" ") + "]");
}

void TestEditor::initUndoManager()
{
    // Logged before the base call, or the entry could list what this very step sets up.
    record ("initUndoManager");
    OrvoAudioProcessorEditor::initUndoManager();
}

void TestEditor::initPopups()
{
    record ("initPopups");
    OrvoAudioProcessorEditor::initPopups();
}

void TestEditor::initUI_pregen() { record ("initUI_pregen"); }

void TestEditor::initUI_gen()
{
    record ("initUI_gen");

    // Only what the frame's own steps rely on (the product's layout places much more):
    // its members in the editor, the size buttons where the credit screen grows them from,
    // two tooltips and the pop-ups, hidden.
    for (auto* member : std::initializer_list<juce::Component*> { &backgroundImage, &pluginLogoButton, &undoButton, &redoButton,
                                                                  &presetName, &presetPrevButton, &presetNextButton,
                                                                  &presetSaveButton, &tooltipToggleButton, &bypassButton,
                                                                  &bypassImage, &glareImage })
        addAndMakeVisible (member);

    for (size_t i = 0; i < uiScaleButtons.size(); ++i)
    {
        // 100 apart and 40 wide, so they never overlap: the third one spans x from 200 to 240.
        uiScaleButtons[i].setBounds (100 * (int) i, 30, 40, 20);
        creditScreen.addAndMakeVisible (uiScaleButtons[i]);
    }

    addTooltip ("tooltip-undo-redo", 191, 58, { &undoButton, &redoButton });
    addTooltip ("tooltip-bypass", 863, 58, { &bypassButton });

    for (auto* popUp : std::initializer_list<PopUpModal*> { presetBrowser.get(), deletePresetDialog.get(), savePresetDialog.get() })
    {
        popUp->setBounds (getLocalBounds());
        addChildComponent (popUp);
    }
}

void TestEditor::initCreditScreen()
{
    record ("initCreditScreen");
    OrvoAudioProcessorEditor::initCreditScreen();
}

void TestEditor::initUI_postgen()
{
    record ("initUI_postgen");

    if (duringPostgen)
        duringPostgen();
}

TestEditor::~TestEditor()
{
    // The destructor's body runs before members and base class go, so the hook can still use them.
    if (duringTeardown != nullptr)
        duringTeardown();
}

void TestEditor::powerStateChanged (bool isOff)
{
    powerReports.push_back (isOff);

    if (powerReportsOutliving != nullptr)
        powerReportsOutliving->push_back (isOff);
}

void TestEditor::parameterChanged (int parameterIndex)
{
    changedParameters.push_back (parameterIndex);
    OrvoAudioProcessorEditor::parameterChanged (parameterIndex);
}

//==============================================================================
FrameRig::~FrameRig()
{
    // Members are destroyed in reverse order, which would take the recorders before the
    // processors. Clearing here lets the processors go while the recorders still exist.
    processors.clear();
}

TestProcessor& FrameRig::addProcessor()
{
    // Each processor has its own allocation, so the returned reference stays valid when the vector
    // grows.
    auto& p = *processors.emplace_back (std::make_unique<TestProcessor>());
    p.init();
    // After init, so that a timer started there is stopped too.
    p.stopTimer();
    return p;
}

std::unique_ptr<FrameRig::Wrapper> FrameRig::open (TestProcessor* processor)
{
    // Repeated calls with null share the first processor; an empty rig gets one added.
    if (processor == nullptr)
        processor = processors.empty() ? &addProcessor() : processors.front().get();

    auto wrapper = std::make_unique<Wrapper> (*processor);
    auto& editor = wrapper->getContent();
    // These point into the rig, so the wrapper must be destroyed before it.
    editor.opener = &opener;
    editor.messageBoxes = &messageBoxes;
    editor.powerReportsOutliving = &powerReports;
    editor.runCreationSequence();
    return wrapper;
}

SettingsFile& FrameRig::settings()
{
    return *SettingsFile::getInstance();
}
} // namespace lumeno::test
