#include "support/MessageLoop.h"
#include "support/PitchMeasure.h"
#include "support/ProductParameterIds.h"
#include "support/ShiftRestoreCases.h"
#include "support/TestDisplay.h"
#include "signals/Signals.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cmath>
#include <map>

/*  The built plug-in as a host sees it: each bundle is loaded headless through JUCE's
    hosting classes, its parameter list is read, a voice is corrected, each pitch-shift
    mode's latency is read back and checked against an impulse, the saved state is
    restored into a second instance, and the editor is shown in a window and closed. */
namespace
{
using lumeno::test::pumpMessagesFor;
using lumeno::test::pumpMessagesUntil;

using lumeno::test::productParameterIds;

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

juce::AudioProcessorParameter* findByName (juce::AudioProcessor& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return p;

    return nullptr;
}

/** Drives a hosted instance at 48 kHz in blocks of 512, pumping the message loop between
    blocks as a host's message thread would run beside its audio thread. */
struct Driver
{
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    explicit Driver (juce::AudioPluginInstance& instance) : plugin (instance)
    {
        plugin.enableAllBuses();
        plugin.setRateAndBufferSizeDetails (rate, blockSize);
        plugin.prepareToPlay (rate, blockSize);
        buffer.setSize (juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
    }

    /** Processes the signal (both channels) in blocks; returns output channel 0. */
    lumeno::signals::Signal run (const lumeno::signals::Signal& input)
    {
        lumeno::signals::Signal output (input.size(), 0.0f);

        for (size_t start = 0; start < input.size(); start += blockSize)
        {
            const auto n = (int) juce::jmin ((size_t) blockSize, input.size() - start);
            buffer.clear();

            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input.data() + start, n);

            plugin.processBlock (buffer, midi);
            std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, output.begin() + (std::ptrdiff_t) start);
            pumpMessagesFor (0);
        }

        return output;
    }

    /** Sets a parameter the way a host does (the format's wrapper carries it to the plug-in
        with the next block) and lets the plug-in settle: its mode changes run under their
        fade and its latency is reported. */
    void set (const juce::String& name, float normalisedValue)
    {
        auto* parameter = findByName (plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (normalisedValue);
        settle();
    }

    void settle()
    {
        // Two fades of 0.1 s, the hold for the latency and the 0.1 s preparation step.
        run (lumeno::signals::silence ((int) rate));
        pumpMessagesFor (150);
        run (lumeno::signals::silence ((int) rate / 2));
    }

    /** Runs blocks until the condition holds, or a generous time has passed. */
    bool runUntil (const std::function<bool()>& condition)
    {
        const auto end = juce::Time::getMillisecondCounter() + 20000;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            run (lumeno::signals::silence (blockSize));
        }

        return true;
    }

    /** Where a unit impulse comes out, -1 when it does not. */
    int impulseDelay()
    {
        lumeno::signals::Signal input ((size_t) (4 * blockSize + plugin.getLatencySamples() + 8 * blockSize), 0.0f);
        const auto lead = 4 * blockSize + 17;
        input[(size_t) lead] = 1.0f;
        const auto output = run (input);

        int at = -1;
        float peak = 1.0e-3f;

        for (size_t i = 0; i < output.size(); ++i)
        {
            if (std::abs (output[i]) > peak)
            {
                peak = std::abs (output[i]);
                at = (int) i;
            }
        }

        return at < 0 ? -1 : at - lead;
    }

    juce::AudioPluginInstance& plugin;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

TEST_P (HostedPlugin, ReportsEachModesLatencyWhereAnImpulseComesOut)
{
    Driver driver (*plugin);
    driver.settle();

    // High Quality (the default), Realtime, Low Latency, as the mode's normalised values.
    const auto highQuality = plugin->getLatencySamples();
    EXPECT_GT (highQuality, 4800);   // the look-ahead alone is 40 ms
    EXPECT_EQ (driver.impulseDelay(), highQuality);

    driver.set ("Pitch Shift Mode", 1.0f);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    const auto realtimeDelay = driver.impulseDelay();
    EXPECT_GE (realtimeDelay, 0);
    EXPECT_LT (realtimeDelay, 64);

    driver.set ("Pitch Shift Mode", 0.0f);
    const auto lowLatency = plugin->getLatencySamples();
    EXPECT_GT (lowLatency, 0);
    EXPECT_LT (lowLatency, highQuality);
    EXPECT_EQ (driver.impulseDelay(), lowLatency);
}

TEST_P (HostedPlugin, CorrectsAHeldVoiceToTheNearestNoteOfItsScale)
{
    using namespace lumeno::test;
    using namespace lumeno::signals;
    Driver driver (*plugin);
    driver.settle();

    driver.set ("Scale", 0.0f);        // Major, on the default key C
    driver.set ("Transition", 1.0f);   // the fastest correction

    // C#4 + 40 cents: C# is not in C major and D is the nearer neighbour.
    const auto output = driver.run (voice (constantHz (noteToHz (61.4)), Driver::rate, (int) (2.0 * Driver::rate)));
    const auto skip = (size_t) (0.5 * Driver::rate) + (size_t) plugin->getLatencySamples();
    ASSERT_LT (skip, output.size());
    const Signal settled (output.begin() + (std::ptrdiff_t) skip, output.end());

    EXPECT_TRUE (allFinite (settled.data(), (int) settled.size()));
    EXPECT_GT (rmsOf (settled.data(), (int) settled.size()), 0.05f);

    std::vector<double> cents;

    for (const auto& frame : trackPitch (settled, Driver::rate, 100.0, 1000.0))
        if (frame.estimate.voiced)
            cents.push_back (std::abs (centsBetween (frame.estimate.hz, noteToHz (62.0))));

    ASSERT_GT (cents.size(), 10u);
    EXPECT_LT (percentile (cents, 95.0), 2.0);
}

TEST_P (HostedPlugin, RoundTripsItsStateIntoAFreshInstance)
{
    Driver driver (*plugin);
    driver.settle();
    driver.set ("Pitch Shift Mode", 1.0f);   // Realtime
    driver.set ("Key", 2.0f / 11.0f);        // D
    driver.set ("Scale", 1.0f / 6.0f);       // Minor
    driver.set ("Mix", 0.25f);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    juce::String error;
    auto copy = GetParam().load (error);
    ASSERT_NE (copy, nullptr) << error;
    copy->setStateInformation (state.getData(), (int) state.getSize());
    Driver copyDriver (*copy);
    copyDriver.settle();

    // What the host set. (The note switches that the plug-in moved itself in answer to the
    // key and scale are not compared with the first instance: JUCE's hosting classes keep
    // their own copy of a value changed by the plug-in while it processes.)
    for (const auto* name : { "Pitch Shift Mode", "Key", "Scale", "Mix" })
    {
        auto* original = findByName (*plugin, name);
        auto* restored = findByName (*copy, name);
        ASSERT_TRUE (original != nullptr && restored != nullptr) << name;
        EXPECT_NEAR (restored->getValue(), original->getValue(), 1.0e-4f) << name;
    }

    // D minor: C# and B are out, D and A# are in.
    EXPECT_LT (findByName (*copy, "Enable note C#")->getValue(), 0.5f);
    EXPECT_LT (findByName (*copy, "Enable note B")->getValue(), 0.5f);
    EXPECT_GT (findByName (*copy, "Enable note D")->getValue(), 0.5f);
    EXPECT_GT (findByName (*copy, "Enable note A#")->getValue(), 0.5f);
    EXPECT_EQ (copy->getLatencySamples(), 0);

    // And the copy saves what the first instance saved.
    juce::MemoryBlock copied;
    copy->getStateInformation (copied);
    EXPECT_EQ (copied, state);

    copy->releaseResources();
    copy.reset();
    pumpMessagesFor (20);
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

TEST (HostedLv2, DeclaresItsOneProgramAsAPresetWithALabel)
{
    juce::String error;
    auto plugin = loadLv2 (error);
    ASSERT_NE (plugin, nullptr) << error;

    // JUCE's LV2 host lists the bundle's presets as programs and reads each one's label
    // from the bundle; a host's preset menu shows that label.
    ASSERT_EQ (plugin->getNumPrograms(), 1);
    EXPECT_EQ (plugin->getProgramName (0), "Default");
}

TEST (HostedVst3, HearsNoEditFromActivationOrAStateRestore)
{
    // The LV2 build tells its host every value after activation and restore; a VST3 host
    // reads values itself and would take any such message for the user's edit.
    juce::String error;
    auto source = loadVst3 (error);
    ASSERT_NE (source, nullptr) << error;
    juce::MemoryBlock state;

    {
        Driver sourceDriver (*source);
        sourceDriver.settle();
        sourceDriver.set ("Key", 2.0f / 11.0f);      // D
        sourceDriver.set ("Scale", 1.0f / 6.0f);     // Minor
        sourceDriver.set ("Pitch Reference", 0.75f);
        sourceDriver.set ("Pitch Shift Mode", 1.0f); // Realtime
        source->getStateInformation (state);
        source->releaseResources();
    }

    auto plugin = loadVst3 (error);
    ASSERT_NE (plugin, nullptr) << error;

    struct EditCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override
        {
            if (! hostRestoring)
                ++edits;
        }

        void parameterGestureChanged (int, bool) override { ++gestures; }
        std::atomic<int> edits { 0 }, gestures { 0 };
        std::atomic<bool> hostRestoring { false };
    } counter;

    for (auto* p : plugin->getParameters())
        p->addListener (&counter);

    Driver driver (*plugin);

    // Prepared and running: the High Quality latency is reported once preparation is done.
    EXPECT_TRUE (driver.runUntil ([&] { return plugin->getLatencySamples() > 4800; }));

    // Restored while running: done once the Realtime mode is in force, with no latency.
    // JUCE's VST3 host re-reads every value itself inside the call and tells its listeners;
    // what counts is what the plug-in sends afterwards, and any gesture.
    counter.hostRestoring = true;
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    counter.hostRestoring = false;
    EXPECT_TRUE (driver.runUntil ([&] { return plugin->getLatencySamples() == 0; }));
    EXPECT_EQ (findByName (*plugin, "Key")->getCurrentValueAsText(), "D");

    EXPECT_EQ (counter.edits.load(), 0);
    EXPECT_EQ (counter.gestures.load(), 0);

    for (auto* p : plugin->getParameters())
        p->removeListener (&counter);

    plugin->releaseResources();
    plugin.reset();
    source.reset();
    pumpMessagesFor (20);
}

/*  The pitch-shift mode, the link and the two shifts as a session or a snapshot saved them,
    whatever mode the instance restored into was in: a mode switch moves no other value. */

class HostedVst3ShiftRestore : public ::testing::TestWithParam<lumeno::test::ShiftRestoreCase>
{
protected:
    /** The mode first, then the link and the shifts, as normalised host values. */
    static void setShifts (juce::AudioProcessor& plugin, int mode, bool linked, float pitch, float formant)
    {
        const auto semitones = [] (float value) { return (value + 24.0f) / 48.0f; };

        for (const auto& [name, value] : { std::pair { "Pitch Shift Mode", (float) mode / 2.0f },
                                           std::pair { "Link Pitch and Formant Shift", linked ? 1.0f : 0.0f },
                                           std::pair { "Pitch Shift", semitones (pitch) },
                                           std::pair { "Formant Shift", semitones (formant) } })
        {
            auto* parameter = findByName (plugin, name);
            ASSERT_NE (parameter, nullptr) << name;
            parameter->setValueNotifyingHost (value);
        }
    }

    static std::vector<float> valuesOf (juce::AudioProcessor& plugin)
    {
        std::vector<float> values;

        for (auto* p : plugin.getParameters())
            values.push_back (p->getValue());

        return values;
    }

    static void expectValues (juce::AudioProcessor& plugin, const std::vector<float>& expected)
    {
        const auto& parameters = plugin.getParameters();
        ASSERT_EQ ((size_t) parameters.size(), expected.size());

        for (int i = 0; i < parameters.size(); ++i)
            EXPECT_NEAR (parameters[i]->getValue(), expected[(size_t) i], 1.0e-6f)
                << parameters[i]->getName (100) << " reads " << parameters[i]->getCurrentValueAsText();
    }

    static bool runUntilLatency (Driver& driver, int latency)
    {
        return driver.runUntil ([&driver, latency] { return driver.plugin.getLatencySamples() == latency; });
    }
};

TEST_P (HostedVst3ShiftRestore, EveryParameterReadsBackAsSavedWhateverModeTheInstanceWasIn)
{
    const auto& c = GetParam();
    juce::String error;

    // Each mode's latency, from the saved instance: how a host sees a mode take over (a
    // switch reports 0 before the new mode's latency; Realtime reports none).
    std::map<int, int> latencies;
    juce::MemoryBlock state;
    std::vector<float> saved;
    {
        auto source = loadVst3 (error);
        ASSERT_NE (source, nullptr) << error;
        Driver driver (*source);
        ASSERT_TRUE (driver.runUntil ([&] { return source->getLatencySamples() > 0; }));
        latencies[1] = source->getLatencySamples();
        latencies[2] = 0;
        setShifts (*source, 0, false, 0.0f, 0.0f);
        ASSERT_TRUE (driver.runUntil ([&]
        {
            const auto latency = source->getLatencySamples();
            return latency != 0 && latency != latencies[1];
        }));
        latencies[0] = source->getLatencySamples();

        setShifts (*source, c.savedMode, c.savedLinked, 5.0f, -3.0f);
        ASSERT_TRUE (runUntilLatency (driver, latencies[c.savedMode]));
        driver.settle();
        source->getStateInformation (state);
        saved = valuesOf (*source);
        source->releaseResources();
    }

    // Restored into an instance linked, with other shifts, in its own mode.
    auto plugin = loadVst3 (error);
    ASSERT_NE (plugin, nullptr) << error;
    std::unique_ptr<Driver> driver;

    if (c.whileRunning)
    {
        driver = std::make_unique<Driver> (*plugin);
        setShifts (*plugin, c.currentMode, true, 2.0f, 7.0f);
        ASSERT_TRUE (runUntilLatency (*driver, latencies[c.currentMode]));
        driver->settle();
        plugin->setStateInformation (state.getData(), (int) state.getSize());
    }
    else
    {
        setShifts (*plugin, c.currentMode, true, 2.0f, 7.0f);
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        driver = std::make_unique<Driver> (*plugin);
    }

    expectValues (*plugin, saved);
    ASSERT_TRUE (runUntilLatency (*driver, latencies[c.savedMode]));
    driver->settle();
    expectValues (*plugin, saved);

    plugin->releaseResources();
    driver.reset();
    plugin.reset();
    pumpMessagesFor (20);
}

INSTANTIATE_TEST_SUITE_P (EveryMode, HostedVst3ShiftRestore, ::testing::ValuesIn (lumeno::test::everyShiftRestore()),
                          [] (const auto& info) { return lumeno::test::nameOf (info.param); });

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
class HostedVst3OnScreen : public lumeno::test::OnScreenTest {};

TEST_F (HostedVst3OnScreen, ShowsTheProductsEditorAtItsBaseSizeAndClosesItWhileAudioRuns)
{
    juce::String error;
    auto plugin = loadVst3 (error);
    ASSERT_NE (plugin, nullptr) << error;
    ASSERT_TRUE (plugin->hasEditor());
    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // Twice: a second editor of the same instance finds nothing of the first one left.
    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1094) << "the host's view takes the plug-in's size";
        EXPECT_EQ (editor->getHeight(), 700);

        show (*editor);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return editor->isShowing(); }));

        for (int block = 0; block < 10; ++block)
        {
            buffer.clear();
            plugin->processBlock (buffer, midi);
            pumpMessagesFor (5);
        }

        // Switched off while shown: the editor's fade and its refresh are under way at the close.
        if (auto* power = plugin->getParameters()[0])
            power->setValueNotifyingHost (round == 0 ? 0.0f : 1.0f);

        window->removeChildComponent (editor.get());
        editor.reset();
        pumpMessagesFor (50);
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    }

    plugin->releaseResources();
    plugin.reset();
    pumpMessagesFor (20);
}

/** Clicks as a user does, through the X server: the plug-in's editor is a window of the
    plug-in's own toolkit inside the host's, which no host-side event reaches. */
class ServerMouse
{
public:
    ServerMouse() : display (XOpenDisplay (nullptr)) {}
    ~ServerMouse()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isOpen() { return display != nullptr && XTestQueryExtension (display, &unused, &unused, &unused, &unused); }

    void moveTo (juce::Point<int> screen)
    {
        XTestFakeMotionEvent (display, -1, screen.x, screen.y, CurrentTime);
        flushAndPump();
    }

    void click (juce::Point<int> screen)
    {
        moveTo (screen);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        flushAndPump();
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        flushAndPump();
    }

private:
    void flushAndPump()
    {
        XFlush (display);
        pumpMessagesFor (60);
    }

    Display* display;
    int unused = 0;
};

TEST_F (HostedVst3OnScreen, ThePowerSwitchAndAModeButtonOfTheEditorSetTheHostsParameters)
{
    juce::String error;
    auto plugin = loadVst3 (error);
    ASSERT_NE (plugin, nullptr) << error;
    ServerMouse serverMouse;
    ASSERT_TRUE (serverMouse.isOpen()) << "the X server has no XTEST extension";

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    window->setSize (editor->getWidth() + 20, editor->getHeight() + 20);
    show (*editor);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor->isShowing(); }));
    pumpMessagesFor (300);   // the plug-in's window maps and paints

    const auto& parameters = plugin->getParameters();
    auto* power = parameters[0];
    auto* mode = parameters[7];
    ASSERT_EQ (mode->getName (100), "Pitch Shift Mode");
    ASSERT_GE (power->getValue(), 0.5f);
    ASSERT_EQ (mode->getText (mode->getValue(), 100), "High Quality");

    // The power switch of the header, then "Low Latency" in the mode row (1094 x 700 layout).
    const auto atEditor = [&] (int x, int y) { return editor->localPointToGlobal (juce::Point<int> (x, y)); };

    serverMouse.click (atEditor (994 + 41, 19 + 20));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return power->getValue() < 0.5f; }, 3000)) << "power switched off";

    serverMouse.click (atEditor (994 + 41, 19 + 20));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return power->getValue() >= 0.5f; }, 3000)) << "power switched on";

    serverMouse.click (atEditor (952 + 42, 669 + 7));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return mode->getText (mode->getValue(), 100) == "Low Latency"; }, 3000));

    window->removeChildComponent (editor.get());
    editor.reset();
    plugin.reset();
    pumpMessagesFor (20);
}

TEST_F (HostedVst3OnScreen, PicksDMinorInTheSetScalePanelWithTheMouseAndCorrectsToIt)
{
    using namespace lumeno::test;
    using namespace lumeno::signals;

    ServerMouse serverMouse;
    ASSERT_TRUE (serverMouse.isOpen()) << "the X server has no XTEST extension";

    juce::String error;
    auto plugin = loadVst3 (error);
    ASSERT_NE (plugin, nullptr) << error;

    {
        Driver driver (*plugin);
        driver.settle();
        driver.set ("Transition", 1.0f);   // the fastest correction

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        window->setSize (editor->getWidth(), editor->getHeight());
        show (*editor);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return editor->isShowing(); }));
        pumpMessagesFor (200);

        // Editor coordinates at 100 %: the tune display's hover area opens the set-scale
        // panel, whose D button and Minor button lie inside the panel's own hover area.
        const auto atEditor = [&] (int x, int y) { return editor->localPointToGlobal (juce::Point<int> (x, y)); };
        serverMouse.moveTo (atEditor (20, 400));
        serverMouse.moveTo (atEditor (128, 208));
        pumpMessagesFor (200);   // the panel fades in
        serverMouse.click (atEditor (192, 204));   // D
        serverMouse.click (atEditor (108, 300));   // Minor
        driver.settle();

        auto* key = findByName (*plugin, "Key");
        auto* scale = findByName (*plugin, "Scale");
        ASSERT_TRUE (key != nullptr && scale != nullptr);
        EXPECT_EQ (key->getCurrentValueAsText(), "D");
        EXPECT_EQ (scale->getCurrentValueAsText(), "Minor");

        // B flat + 30 cents: in D minor it is B flat; D major, C major and the chromatic
        // start would all give another note.
        const auto output = driver.run (voice (constantHz (noteToHz (70.3)), Driver::rate, (int) (2.0 * Driver::rate)));
        const auto skip = (size_t) (0.5 * Driver::rate) + (size_t) plugin->getLatencySamples();
        ASSERT_LT (skip, output.size());
        std::vector<double> cents;

        for (const auto& frame : trackPitch (Signal (output.begin() + (std::ptrdiff_t) skip, output.end()), Driver::rate, 100.0, 1000.0))
            if (frame.estimate.voiced)
                cents.push_back (std::abs (centsBetween (frame.estimate.hz, noteToHz (70.0))));

        ASSERT_GT (cents.size(), 10u);
        EXPECT_LT (percentile (cents, 95.0), 2.0);

        serverMouse.moveTo (atEditor (600, 680));
        window->removeChildComponent (editor.get());
        editor.reset();
        pumpMessagesFor (50);
    }

    plugin->releaseResources();
    plugin.reset();
    pumpMessagesFor (20);
}
} // namespace
