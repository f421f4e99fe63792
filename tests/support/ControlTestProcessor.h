#pragma once

#include "presets/TargetedUndoManagerReference.h"
#include "support/TestProcessor.h"

#include <map>
#include <memory>

/*  A framework processor with the kinds of parameter the toolkit's controls bind, and the
    undo reference its editor would hold, for the control tests. */
namespace lumeno::test
{
/** TestProcessor's "alpha" (1) and "beta" (2), then:
      3 "pitch"  float -24 to 24, default 0      (snapping)
      4 "mode"   choice of three, default 0      (radio buttons)
      5 "power"  bool, default on                (toggle buttons)
      6 "amount" float 0 to 1, default 1         (return to the default) */
class ControlTestProcessor : public TestProcessor
{
public:
    enum Index
    {
        alpha = 1,
        beta = 2,
        pitch = 3,
        mode = 4,
        power = 5,
        amount = 6
    };

    void createParameterLayout (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override;
};

/** Counts the change gestures that begin and end on each parameter. */
struct GestureRecorder : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override { ++(starting ? begun : ended)[index]; }

    std::map<int, int> begun, ended;
};

/** An initialised ControlTestProcessor (timer stopped) and an editor's undo reference owning
    a private history; every parameter reports its gestures to `gestures`. */
struct ControlRig
{
    ControlRig();
    ~ControlRig();

    juce::RangedAudioParameter* parameter (int index) const { return processor->parameter (index); }
    TargetedUndoManager& history() const { return *reference->getUndoManager(); }

    /** Sets a normalised value the way a host does (listeners hear it on this thread). */
    void hostSets (int index, float normalisedValue) const { parameter (index)->setValueNotifyingHost (normalisedValue); }

    /** The same from a thread of its own, as a host's audio thread automates; returns when
        that thread has finished. */
    void hostSetsOnAnotherThread (int index, float normalisedValue) const;

    /** One tick of the shared refresh poller, as the message loop gives every 16 ms: every
        change made so far reaches the controls. */
    static void tick();

    std::unique_ptr<ControlTestProcessor> processor;
    std::unique_ptr<TargetedUndoManagerReference> reference;
    GestureRecorder gestures;
};
} // namespace lumeno::test
