#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace lumeno::test
{
/** Points the XDG base directories of this process (user data, user configuration and
    system data) into a fresh temporary folder (its name random: test processes start side
    by side) for as long as it exists, then deletes the folder. Made first thing in a test
    or benchmark program, so that the plug-ins it creates
    (in this process, or loaded from a built bundle) never touch the user's real settings,
    presets or trash. Header-only: the host tests, which link no product code, use it too. */
class IsolatedUserFolders
{
public:
    IsolatedUserFolders()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("lumeno-test-folders-" + juce::String::toHexString (juce::Random().nextInt64()), {}, false))
    {
        root.createDirectory();
        set ("XDG_DATA_HOME", root.getChildFile ("user-data"));
        set ("XDG_CONFIG_HOME", root.getChildFile ("user-config"));
        set ("XDG_DATA_DIRS", root.getChildFile ("system-data"));
    }

    ~IsolatedUserFolders() { root.deleteRecursively(); }

    IsolatedUserFolders (const IsolatedUserFolders&) = delete;
    IsolatedUserFolders& operator= (const IsolatedUserFolders&) = delete;

    const juce::File root;

private:
    static void set (const char* name, const juce::File& folder)
    {
       #if JUCE_WINDOWS
        _putenv_s (name, folder.getFullPathName().toRawUTF8());
       #else
        ::setenv (name, folder.getFullPathName().toRawUTF8(), 1);
       #endif
    }
};
} // namespace lumeno::test
