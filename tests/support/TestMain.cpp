#include "support/IsolatedUserFolders.h"
#include "support/TestDisplay.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The main thread is the message thread for every test: JUCE is initialised once here and
// tests pump the message loop with pumpMessagesUntil. The user's folders are redirected
// first: every plug-in instance creates the settings file and the preset folders.
int main (int argc, char** argv)
{
    const lumeno::test::IsolatedUserFolders isolatedFolders;
    ::testing::InitGoogleTest (&argc, argv);
    lumeno::test::prepareTestDisplay();
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
