#include "presets/SettingsFile.h"

#include <juce_events/juce_events.h>

// The Standalone's own start (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT): JUCE's
// application keeps its settings (audio device, window) in a file of its own, which its
// juce::PropertiesFile reads at once, trusting it; a value there that JUCE cannot write on
// one line crashed every start. The file is checked first, as the plug-in's own settings
// are, and set aside when it cannot be read. The options are those of JUCE's
// StandaloneFilterApp, so the path is the one it reads.
juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{
juce::File standaloneSettingsFile()
{
    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
   #else
    options.folderName = "";
   #endif
    return options.getDefaultFile();
}
} // namespace

extern "C" JUCE_MAIN_FUNCTION
{
    SettingsFile::setAsideIfUnreadable (standaloneSettingsFile());

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (JUCE_MAIN_FUNCTION_ARGS);
}
