#include "presets/SettingsFile.h"
#include "presets/ProcessWideServices.h"
#include "support/SettingsFileInputRunner.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/*  libFuzzer target: arbitrary bytes as the user's settings file, read as the first plug-in
    instance of a host reads it, saved over, and re-read under a running instance. The rules
    checked after every input are SettingsFileInputRunner's. */
namespace
{
struct Harness
{
    Harness()
    {
        // JUCE's list of objects deleted at shutdown is a static made on first use: made
        // now, it outlives this harness, whose JUCE shutdown walks it.
        const ProcessWideServices::InstanceReference warmUp;
        SettingsFile::getInstance();
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SettingsFileInputRunner runner;
    juce::uint64 inputs = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Harness harness;

    lumeno::test::abortIfBroken ("settings fuzzer", harness.runner.run (data, size));

    // Change messages and the poll's timer messages pile up otherwise.
    if (++harness.inputs % 64 == 0)
        lumeno::test::dispatchPostedMessages();

    return 0;
}
