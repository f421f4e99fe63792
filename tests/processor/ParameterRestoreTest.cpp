#include "processor/LumenoAudioProcessor.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

/*  Values read back exactly: a switch holds 0 or 1 whatever raw value a host sends it, and
    a saved state brings back every parameter's value bit for bit, as a host validator that
    sets random raw values and restores in random order checks it. */
namespace
{
using namespace lumeno::test;

struct Instance
{
    Instance()
    {
        p.init();
        p.stopTimer();
        pumpMessagesFor (5);
    }

    ~Instance() { pumpMessagesFor (5); }

    std::vector<juce::AudioParameterBool*> switches() const
    {
        std::vector<juce::AudioParameterBool*> found;

        for (auto* parameter : p.getParameters())
            if (auto* on = dynamic_cast<juce::AudioParameterBool*> (parameter))
                found.push_back (on);

        return found;
    }

    std::vector<float> values() const
    {
        std::vector<float> result;

        for (auto* parameter : p.getParameters())
            result.push_back (parameter->getValue());

        return result;
    }

    /** Every parameter to a random raw value, in a random order, as the host sets them. */
    void randomise (std::mt19937& random)
    {
        auto parameters = p.getParameters();
        std::shuffle (parameters.begin(), parameters.end(), random);
        std::uniform_real_distribution<float> raw (0.0f, 1.0f);

        for (auto* parameter : parameters)
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (raw (random));
            parameter->endChangeGesture();
        }

        pumpMessagesFor (5);   // a mode change runs on the message thread
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    void restore (const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
        pumpMessagesFor (5);
    }

    LumenoAudioProcessor p;
};

//==============================================================================
struct RawSwitchCase
{
    float raw, expected;
};

void PrintTo (const RawSwitchCase& c, std::ostream* os) { *os << c.raw << " reads " << c.expected; }

class SwitchParameters : public ::testing::TestWithParam<RawSwitchCase> {};

TEST_P (SwitchParameters, StoreTheSnappedValueHoweverTheyAreSet)
{
    const auto [raw, expected] = GetParam();
    Instance i;
    const auto switches = i.switches();
    ASSERT_EQ (switches.size(), 17u);   // power, flats, the two modules, the link, twelve notes

    for (auto* on : switches)
    {
        auto& host = static_cast<juce::AudioProcessorParameter&> (*on);   // JUCE hides these on the switch
        // Through the listeners, as automation arrives, and directly, as a host's
        // controller writes a value before it notifies.
        on->setValueNotifyingHost (1.0f - expected);
        on->setValueNotifyingHost (raw);
        EXPECT_EQ (host.getValue(), expected) << on->paramID << " notified " << raw;
        EXPECT_EQ (on->get(), expected == 1.0f) << on->paramID;

        host.setValue (raw);
        EXPECT_EQ (host.getValue(), expected) << on->paramID << " set " << raw;
    }
}

INSTANTIATE_TEST_SUITE_P (Raw, SwitchParameters,
                          ::testing::Values (RawSwitchCase { 0.0f, 0.0f }, RawSwitchCase { 0.2f, 0.0f },
                                             RawSwitchCase { 0.4999f, 0.0f }, RawSwitchCase { 0.5f, 1.0f },
                                             RawSwitchCase { 0.9f, 1.0f }, RawSwitchCase { 1.0f, 1.0f }));

TEST (ParameterRestore, BringsBackExactlyWhatWasSavedAfterRandomRawValuesInAnyOrder)
{
    for (unsigned seed = 1; seed <= 8; ++seed)
    {
        SCOPED_TRACE (seed);
        std::mt19937 random (seed);
        Instance i;

        i.randomise (random);
        const auto saved = i.save();
        const auto savedValues = i.values();

        i.randomise (random);
        i.restore (saved);

        const auto& parameters = i.p.getParameters();

        for (int index = 0; index < parameters.size(); ++index)
            EXPECT_EQ (parameters[index]->getValue(), savedValues[(size_t) index])
                << parameters[index]->getName (100) << " " << parameters[index]->getCurrentValueAsText();

        EXPECT_EQ (i.save(), saved);
    }
}

TEST (ParameterRestore, AValueSetBehindTheStatesBackIsRestoredAndAnnounced)
{
    // A raw write that no listener heard leaves JUCE's tree believing the old value, so its
    // restore alone would skip the parameter.
    Instance i;
    auto& correction = static_cast<juce::AudioProcessorParameter&> (*i.p.getHostParameters().paramPitchCorrectionOn);
    const auto saved = i.save();

    correction.setValue (0.0f);
    i.restore (saved);

    EXPECT_EQ (correction.getValue(), 1.0f);
    EXPECT_FALSE (i.p.getNodes().pitchCorrectionBypasser->getBypassParameter()->get());
}

TEST (ParameterRestore, HostAutomationOfASwitchStillReachesTheEngine)
{
    Instance i;
    auto* correction = i.p.getHostParameters().paramPitchCorrectionOn;
    auto* bypass = i.p.getNodes().pitchCorrectionBypasser->getBypassParameter();

    for (const auto& [raw, bypassed] : { std::pair { 0.2f, true }, std::pair { 0.9f, false }, std::pair { 0.3f, true },
                                        std::pair { 1.0f, false } })
    {
        correction->beginChangeGesture();
        correction->setValueNotifyingHost (raw);
        correction->endChangeGesture();
        EXPECT_EQ (bypass->get(), bypassed) << raw;
    }
}
} // namespace
