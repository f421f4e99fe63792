#include "support/TestEditor.h"

#include "presets/SettingsFile.h"
#include "ui/GeneratedLayout.h"

namespace lumeno::test
{
void RecordingOpener::open (const juce::String& pathOrAddress, ResultCallback onResult)
{
    opened.add (pathOrAddress);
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

    steps.add (step + " [" + inPlace.joinIntoString (" ") + "]");
}

void TestEditor::initUndoManager()
{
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

    // The product's rows for the frame's members, in its z-order.
    using GeneratedLayout::placeRow;
    auto& editor = *this;
    placeRow (editor, backgroundImage, "backgroundImage", "background", 0, 0);
    placeRow (creditScreen, creditScreenBackground, "creditScreenBackground", "credit-screen", 0, 0);
    placeRow (editor, pluginLogoButton, "pluginLogoButton", "plugin-logo", 5, 13);
    placeRow (editor, undoButton, "undoButton", "undo-button", 228, 19);
    placeRow (editor, redoButton, "redoButton", "redo-button", 268, 19);
    placeRow (editor, presetPrevButton, "presetPrevButton", "prev-preset-button", 607, 18);
    placeRow (editor, presetNextButton, "presetNextButton", "next-preset-button", 649, 18);
    placeRow (editor, presetSaveButton, "presetSaveButton", "save-button", 701, 19);
    placeRow (editor, tooltipToggleButton, "tooltipToggleButton", "tooltip-button", 942, 19);
    placeRow (editor, bypassButton, "bypassButton", "bypass-button", 994, 19);
    placeRow (creditScreen, creditPdfButton, "creditPdfButton", "pdf-button", 207, 545);
    placeRow (creditScreen, creditUpdateButton, "creditUpdateButton", "update-button", 449, 545);
    placeRow (creditScreen, creditSupportButton, "creditSupportButton", "support-button", 726, 545);
    placeRow (creditScreen, creditVersionLabel, "creditVersionLabel", 0, 241, 1094, 32);

    const char* sizes[] = { "gui-size-xs", "gui-size-s", "gui-size-default", "gui-size-l", "gui-size-xl" };
    const int xs[] = { 425, 478, 525, 609, 655 };

    for (size_t i = 0; i < uiScaleButtons.size(); ++i)
        placeRow (creditScreen, uiScaleButtons[i], "uiScaleButtons[" + juce::String ((int) i) + "]", sizes[i], xs[i], 30);

    placeRow (creditScreen, creditCloseButton, "creditCloseButton", "close-button", 19, 30);
    placeRow (editor, bypassImage, "bypassImage", "bypass-overlay", 2, 78);
    placeRow (editor, glareImage, "glareImage", "glare", 0, 0);

    addTooltip ("tooltip-undo-redo", 191, 58, { &undoButton, &redoButton });
    addTooltip ("tooltip-bypass", 863, 58, { &bypassButton });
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

void TestEditor::parameterChanged (int parameterIndex)
{
    changedParameters.push_back (parameterIndex);
    OrvoAudioProcessorEditor::parameterChanged (parameterIndex);
}

//==============================================================================
FrameRig::~FrameRig()
{
    processors.clear();
}

TestProcessor& FrameRig::addProcessor()
{
    auto& p = *processors.emplace_back (std::make_unique<TestProcessor>());
    p.init();
    p.stopTimer();
    return p;
}

std::unique_ptr<FrameRig::Wrapper> FrameRig::open (TestProcessor* processor)
{
    if (processor == nullptr)
        processor = processors.empty() ? &addProcessor() : processors.front().get();

    auto wrapper = std::make_unique<Wrapper> (*processor);
    auto& editor = wrapper->getContent();
    editor.opener = &opener;
    editor.messageBox = [this] (const juce::String& title, const juce::String& text) { messages.emplace_back (title, text); };
    editor.runCreationSequence();
    return wrapper;
}

SettingsFile& FrameRig::settings()
{
    return *SettingsFile::getInstance();
}
} // namespace lumeno::test
