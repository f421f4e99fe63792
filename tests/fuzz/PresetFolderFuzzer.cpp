#include "support/PresetFolderInputRunner.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

/*  libFuzzer target: arbitrary bytes as a file of the preset folders (a preset, the
    favourites file or a quick-load index, on either side, the first byte choosing), listed,
    loaded and deleted by one long-lived processor's preset list. The rules checked after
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

    if (const auto broken = harness.runner.run (data, size); broken.isNotEmpty())
    {
        std::fprintf (stderr, "preset folder fuzzer: %s\n", broken.toRawUTF8());
        std::abort();
    }

    return 0;
}
