#include "processor/LumenoAudioProcessor.h"
#include "support/FuzzInputSupport.h"
#include "support/SavedStateChangeDetector.h"
#include "support/StateInvariants.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <limits>
#include <optional>

/*  libFuzzer target: arbitrary bytes as the host's saved state of one long-lived processor.
    Beyond "no crash, no sanitizer report", after every input the processor must hold finite
    parameter values, the scale's sync must be on with the key, scale type and note switches
    equal to the scale, and its own saved state must be accepted back. */
namespace
{
struct Harness
{
    Harness()
    {
        processor.init();
        processor.stopTimer();
        savedStateChanges.emplace (processor);
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    LumenoAudioProcessor processor;
    std::optional<SavedStateChangeDetector> savedStateChanges;   // once the parameters exist
    juce::uint64 inputs = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Harness harness;

    harness.processor.setStateInformation (data, (int) juce::jmin (size, (std::size_t) std::numeric_limits<int>::max()));

    // Mode changes are posted to the message thread: let them run now and then.
    if (++harness.inputs % 64 == 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    auto broken = lumeno::test::brokenLiveStateInvariant (harness.processor);

    if (broken.isEmpty() && (harness.savedStateChanges->hasChanged() || harness.inputs % 1024 == 0))
        broken = lumeno::test::brokenSavedStateInvariant (harness.processor);

    lumeno::test::abortIfBroken ("state fuzzer", broken);

    return 0;
}
