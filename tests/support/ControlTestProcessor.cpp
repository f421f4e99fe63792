/*
 * Builds a processor with extra parameters and a rig that joins it to an undo history and a
 * gesture recorder. A test changes a parameter on its own thread or on a second one, then calls
 * tick so that the shared poller passes the change on to the controls.
 */
#include "support/ControlTestProcessor.h"

#include "ui/ParameterRefreshPoller.h"

#include <thread>

namespace lumeno::test
{
void ControlTestProcessor::createParameterLayout (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    // The base class's parameters go in first, so that those added here land on indices 3 to 6, as
    // the Index enum expects.
    TestProcessor::createParameterLayout (layout);
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "pitch", 1 }, "Pitch",
                                                             juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                              juce::StringArray { "Low", "High", "Realtime" }, 0));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "power", 1 }, "Power", true));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "amount", 1 }, "Amount",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f), 1.0f));
}

ControlRig::ControlRig()
    : processor (std::make_unique<ControlTestProcessor>())
{
    processor->init();
    processor->stopTimer();
    reference = std::make_unique<TargetedUndoManagerReference> (*processor);
    reference->setUndoManager (new TargetedUndoManager(), true);

    for (auto* p : processor->getParameters())
        p->addListener (&gestures);
}

void ControlRig::hostSetsOnAnotherThread (int index, float normalisedValue) const
{
    // Joining before returning keeps the by-reference captures valid and means the new value is in
    // place when the caller goes on.
    std::thread host ([&] { hostSets (index, normalisedValue); });
    host.join();
}

void ControlRig::tick()
{
    juce::SharedResourcePointer<ParameterRefreshPoller>()->poll();
}

ControlRig::~ControlRig()
{
    // The recorder is declared last and so destroyed before the processor, which would otherwise
    // keep pointers to a dead listener. The null check allows for a test that has already released
    // the processor.
    if (processor != nullptr)
        for (auto* p : processor->getParameters())
            p->removeListener (&gestures);

    reference.reset();
}
} // namespace lumeno::test
