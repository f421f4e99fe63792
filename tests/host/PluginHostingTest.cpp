#include "support/MessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>

/*  The built plug-in as a host sees it: each bundle is loaded headless through JUCE's
    hosting classes, its parameter list is read, audio is processed and the reported
    latency is read back. */
namespace
{
using lumeno::test::pumpMessagesFor;
using lumeno::test::pumpMessagesUntil;

juce::StringArray productParameterIds()
{
    juce::StringArray ids { "globalEnable", "paramScaleDisplayFlats", "paramPitchCorrectionOn", "paramSpeed",
                            "paramStrength", "paramHumanize", "paramPitchShiftOn", "paramPitchShiftMode",
                            "paramPitchShift", "paramFormantShift", "paramLinkPitchAndFormant", "paramMix",
                            "paramPitchReference", "paramVantrelAmount" };

    for (int n = 0; n < 12; ++n)
        ids.add ("paramNoteEnable_" + juce::String (n));

    ids.add ("paramScaleRoot");
    ids.add ("paramScaleType");
    return ids;
}

const juce::StringArray& productParameterNames()
{
    static const juce::StringArray names {
        "Global Enable", "Display flats in scale UI", "Pitch Correction Module On", "Transition", "Strength",
        "Sustain", "Pitch Shift Module On", "Pitch Shift Mode", "Pitch Shift", "Formant Shift",
        "Link Pitch and Formant Shift", "Mix", "Pitch Reference", "Vantrel Amount",
        "Enable note C", "Enable note C#", "Enable note D", "Enable note D#", "Enable note E", "Enable note F",
        "Enable note F#", "Enable note G", "Enable note G#", "Enable note A", "Enable note A#", "Enable note B",
        "Key", "Scale"
    };
    return names;
}

std::unique_ptr<juce::AudioPluginInstance> loadVst3 (juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, juce::File (LUMENO_VST3_BUNDLE).getFullPathName());

    if (types.isEmpty())
    {
        error = "no plug-in found in " + juce::String (LUMENO_VST3_BUNDLE);
        return nullptr;
    }

    return format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
}

std::unique_ptr<juce::AudioPluginInstance> loadLv2 (juce::String& error)
{
    // JUCE's LV2 host ignores LV2_PATH: the folder holding the bundle is searched first.
    juce::LV2PluginFormat format;
    const auto folder = juce::File (LUMENO_LV2_BUNDLE).getParentDirectory();
    const auto found = format.searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), true, false);

    juce::OwnedArray<juce::PluginDescription> types;

    for (const auto& identifier : found)
        format.findAllTypesForFile (types, identifier);

    for (auto* type : types)
        if (type->name == "Lumeno")
            return format.createInstanceFromDescription (*type, 48000.0, 512, error);

    error = "no Lumeno among " + found.joinIntoString (", ");
    return nullptr;
}

struct FormatCase
{
    const char* name;
    std::unique_ptr<juce::AudioPluginInstance> (*load) (juce::String&);
    const char* wrapperSwitch;   // the bypass or enable switch that the format's wrapper adds
    bool keepsOrder;             // JUCE's LV2 host lists parameters in its own order
};

class HostedPlugin : public ::testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = GetParam().load (error);
        ASSERT_NE (plugin, nullptr) << error;
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();

        plugin.reset();
        pumpMessagesFor (20);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (HostedPlugin, ListsTheProductsParameters)
{
    juce::StringArray names, expected (productParameterNames());

    for (auto* p : plugin->getParameters())
        names.add (p->getName (100));

    expected.add (GetParam().wrapperSwitch);

    if (GetParam().keepsOrder)
    {
        EXPECT_EQ (names.joinIntoString ("|"), expected.joinIntoString ("|"));
    }

    names.sort (false);
    expected.sort (false);
    EXPECT_EQ (names.joinIntoString ("|"), expected.joinIntoString ("|"));
    EXPECT_EQ (plugin->getName(), "Lumeno");
}

TEST_P (HostedPlugin, ProcessesAudioAndReportsItsLatency)
{
    plugin->enableAllBuses();
    plugin->setRateAndBufferSizeDetails (48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (juce::jmax (2, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), 512);
    juce::MidiBuffer midi;
    double energyIn = 0.0, energyOut = 0.0;
    bool finite = true;

    for (int block = 0; block < 40; ++block)
    {
        buffer.clear();

        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 512; ++s)
                buffer.setSample (ch, s, 0.4f * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * (float) (block * 512 + s) / 48000.0f));

        if (block >= 20)
            energyIn += buffer.getRMSLevel (0, 0, 512);

        plugin->processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 512; ++s)
                finite = finite && std::isfinite (buffer.getSample (ch, s));

        if (block >= 20)
            energyOut += buffer.getRMSLevel (0, 0, 512);

        pumpMessagesFor (1);
    }

    EXPECT_TRUE (finite);
    EXPECT_NEAR (energyOut / energyIn, 1.0, 0.01);

    // The processor reports its latency 100 ms after preparation, from its own message
    // thread; the graph still runs straight through, so the value is 0.
    pumpMessagesFor (300);
    buffer.clear();
    plugin->processBlock (buffer, midi);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
}

TEST_P (HostedPlugin, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    const auto layout = [] (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));

    if (std::string (GetParam().name) == "VST3")   // an LV2 bundle declares fixed ports
    {
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
        EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::Values (
    FormatCase { "VST3", &loadVst3, "Bypass", true },
    FormatCase { "LV2", &loadLv2, "Bypass", false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (HostedVst3, AddressesEachParameterByTheThirtyOneBitHashOfItsId)
{
    juce::String error;
    auto plugin = loadVst3 (error);
    ASSERT_NE (plugin, nullptr) << error;

    const auto ids = productParameterIds();

    for (int i = 0; i < ids.size(); ++i)
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (plugin->getParameters()[i]);
        ASSERT_NE (hosted, nullptr);
        const auto expected = (juce::uint32) ids[i].hashCode() & 0x7fffffffu;
        EXPECT_EQ (hosted->getParameterID(), juce::String (expected)) << ids[i];
    }

    plugin.reset();
    pumpMessagesFor (20);
}

TEST (HostedVst3, ShowsTheProductsValueTexts)
{
    // An LV2 host has no way to ask the plug-in for a value's text: VST3 only.
    juce::String error;
    auto plugin = loadVst3 (error);
    ASSERT_NE (plugin, nullptr) << error;

    const auto find = [&plugin] (const juce::String& name) -> juce::AudioProcessorParameter*
    {
        for (auto* p : plugin->getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    };

    auto* shift = find ("Pitch Shift");
    auto* transition = find ("Transition");
    auto* mode = find ("Pitch Shift Mode");
    ASSERT_TRUE (shift != nullptr && transition != nullptr && mode != nullptr);

    EXPECT_EQ (shift->getText (0.75f, 100), "+12.00");
    EXPECT_EQ (shift->getText (0.5f, 100), "0.00");
    EXPECT_EQ (transition->getText (transition->getDefaultValue(), 100), "66.9");
    EXPECT_EQ (mode->getText (mode->getDefaultValue(), 100), "High Quality");

    plugin.reset();
    pumpMessagesFor (20);
}
} // namespace
