#pragma once

#include "support/PresetFolders.h"
#include "support/RecordedBoxes.h"
#include "support/TestProcessor.h"
#include "ui/ExternalOpener.h"
#include "ui/OrvoAudioProcessorEditor.h"
#include "ui/ResizableEditor.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

/*  The editor frame on a test processor: a product editor that lays the frame's members out
    as a product's layout step does, records its construction steps and power reports, and
    sends the desktop and its message boxes to recorders. */
namespace lumeno::test
{
/** Records what would be handed to the desktop and answers each call with `answer`, later
    on the message thread, as the real opener does. */
class RecordingOpener : public ExternalOpener
{
public:
    void open (const juce::String& pathOrAddress, ResultCallback onResult) override;

    juce::StringArray opened;
    juce::Result answer = juce::Result::ok();
};

class TestEditor : public OrvoAudioProcessorEditor
{
public:
    explicit TestEditor (OrvoAudioProcessor& p) : OrvoAudioProcessorEditor (p) {}
    ~TestEditor() override;

    void initUndoManager() override;
    void initPopups() override;
    void initUI_pregen() override;
    void initUI_gen() override;
    void initCreditScreen() override;
    void initUI_postgen() override;
    void parameterChanged (int parameterIndex) override;
    void powerStateChanged (bool isOff) override;

    /** Each construction step, with what was already in place when it began. */
    juce::StringArray steps;
    /** Runs at the start of initUI_postgen, when set. */
    std::function<void()> duringPostgen;
    /** Runs at the start of the destructor, when set. */
    std::function<void()> duringTeardown;
    std::vector<int> changedParameters;
    std::vector<bool> powerReports;
    /** Where the power reports go too, when set: a record that outlives the editor. */
    std::vector<bool>* powerReportsOutliving = nullptr;

private:
    void record (const juce::String& step);
};

/** Temporary folders for presets and settings, and processors with editors on them. */
struct FrameRig
{
    using Wrapper = ResizableEditor<TestEditor>;

    FrameRig() = default;
    ~FrameRig();

    /** A new initialised processor (timer stopped); its editors record into this rig. */
    TestProcessor& addProcessor();

    /** An editor for the processor (the first one when null), built as createEditor does,
        with its desktop and message boxes sent to the rig's recorders. */
    std::unique_ptr<Wrapper> open (TestProcessor* processor = nullptr);

    static SettingsFile& settings();

    TemporaryPresetFolders folders;
    std::vector<std::unique_ptr<TestProcessor>> processors;
    RecordingOpener opener;
    RecordedBoxes messageBoxes;
    /** The power reports of every editor opened here, kept after they close. */
    std::vector<bool> powerReports;
};
} // namespace lumeno::test
