#pragma once

#include "support/EditorRig.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

/*  The product editor as a host opens it, on a processor prepared at 48 kHz so that the
    keys sound through its note player, and the output rendered from silence. */
namespace lumeno::test
{
struct ScaleEditorFixture
{
    ScaleEditorFixture()
    {
        rig.prepare (48000.0, 512);
        editor = &editors.editor();
    }

    /** Closes the editor as the host does. */
    void closeEditor()
    {
        editors.close();
        editor = nullptr;
        EXPECT_TRUE (drainMessages());
    }

    /** Renders `samples` of silence through the processor; returns output channel 0. */
    signals::Signal render (int samples) { return rig.run (signals::Signal ((size_t) samples, 0.0f)); }

    EditorRig editors;
    LumenoRig& rig = editors.rig;
    LumenoAudioProcessorEditor* editor = nullptr;
};
} // namespace lumeno::test
