#include "support/FuzzInputSupport.h"
#include "support/PresetFolderInputRunner.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/*  libFuzzer target: arbitrary bytes as a file of the preset folders (a preset, the
    favourites file or a quick-load index, on either side, or a FIFO, folder, socket or huge
    file in the place of one, the first byte choosing), listed, loaded and deleted by one
    long-lived processor's preset list. The rules checked after
    every input are PresetFolderInputRunner's. */
namespace
{
struct Harness
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    PresetFolderInputRunner runner;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Harness harness;

    lumeno::test::abortIfBroken ("preset folder fuzzer", harness.runner.run (data, size));
    return 0;
}
