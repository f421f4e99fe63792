#pragma once

#include "editor/LumenoAudioProcessorEditor.h"
#include "support/LumenoRig.h"
#include "ui/ResizableEditor.h"

#include <memory>

/*  The product editor as a host opens it: made by the processor's createEditor inside its
    ResizableEditor, creation sequence run, on a processor with its real graph. Host
    parameter changes made through `set` come from the message thread, as the editor's own
    do, and are then shown: `set` runs one tick of the editor's parameter watcher (flush),
    as the message loop would within 16 ms. Tests that need another thread make their own. */
namespace lumeno::test
{
struct EditorRig
{
    using Wrapper = ResizableEditor<LumenoAudioProcessorEditor>;

    EditorRig() { open(); }
    ~EditorRig() { close(); }

    void open() { wrapper.reset (dynamic_cast<Wrapper*> (rig.processor->createEditor())); }
    void close() { wrapper.reset(); }

    LumenoAudioProcessorEditor& editor() const { return wrapper->getContent(); }
    LumenoAudioProcessor& processor() const { return *rig.processor; }
    const LumenoParameters& parameters() const { return rig.processor->getHostParameters(); }

    void set (juce::RangedAudioParameter* parameter, float plainValue)
    {
        LumenoRig::set (parameter, plainValue);
        flush();
    }

    /** One tick of the editor's parameter watcher: every change made so far is shown. */
    void flush() const { editor().getParameterWatcher().flush(); }
    void setPower (bool on) { set (rig.processor->getGlobalEnableParameter(), on ? 1.0f : 0.0f); }

    LumenoRig rig;
    std::unique_ptr<Wrapper> wrapper;
};
} // namespace lumeno::test
