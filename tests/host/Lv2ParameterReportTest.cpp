#include "Lv2TestHost.h"
#include "support/ProductParameterIds.h"
#include "support/ShiftRestoreCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

/*  What an LV2 host that keeps no values of its own learns of the plug-in's parameters: it
    hears them only from the patch:Set events on the output port, so it must hear every
    one after activation and after a state restore, in the parameter's own units; and the
    bundle's scale points name those units' values. */
namespace
{
const juce::String pluginUri ("https://veskaudio.example/plugins/lumeno");

juce::String uriOf (const juce::String& id) { return pluginUri + ":" + id; }

constexpr auto lv2Ns = "http://lv2plug.in/ns/lv2core#";

class Lv2HostHearsValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<Lv2TestHost> (juce::File (LUMENO_LV2_BUNDLE), pluginUri);
        ASSERT_TRUE (host->getError().isEmpty()) << host->getError();

        for (const auto& id : lumeno::test::productParameterIds())
        {
            const auto d = host->getNumber (uriOf (id), juce::String (lv2Ns) + "default");
            ASSERT_TRUE (d.has_value()) << id;
            defaults[uriOf (id)] = *d;
        }

        ASSERT_EQ (host->getParameterUris().size(), (int) defaults.size());
    }

    std::unique_ptr<Lv2TestHost::Instance> instantiate()
    {
        auto instance = host->instantiate (48000.0, 512);
        EXPECT_NE (instance, nullptr) << host->getError();
        return instance;
    }

    /** Runs blocks until the condition holds or a generous time has passed. */
    static bool runUntil (Lv2TestHost::Instance& instance, const std::function<bool()>& condition)
    {
        const auto end = juce::Time::getMillisecondCounter() + 20000;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            instance.run();
        }

        return true;
    }

    /** Every parameter heard, with the value expected of it. */
    static void expectHeardAll (const std::map<juce::String, float>& heard, const std::map<juce::String, float>& expected)
    {
        EXPECT_EQ (heard.size(), expected.size());

        for (const auto& [uri, value] : expected)
        {
            const auto found = heard.find (uri);

            if (found == heard.end())
                ADD_FAILURE() << "not heard: " << uri;
            else
                EXPECT_NEAR (found->second, value, 1.0e-4f) << uri;
        }
    }

    std::unique_ptr<Lv2TestHost> host;
    std::map<juce::String, float> defaults;
};

TEST_F (Lv2HostHearsValues, EveryParameterInItsOwnUnitsOnTheFirstRunAfterEachActivation)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    instance->activate();
    EXPECT_EQ (instance->run(), (int) defaults.size());

    // A fresh processor holds its defaults, in the units of the bundle's ranges.
    expectHeardAll (instance->getHeardValues(), defaults);
    const auto heard = [&instance] (const char* id)
    {
        const auto found = instance->getHeardValues().find (uriOf (id));
        return found != instance->getHeardValues().end() ? found->second : -1.0f;
    };
    EXPECT_EQ (heard ("paramPitchReference"), 440.0f);
    EXPECT_EQ (heard ("paramPitchShiftMode"), 1.0f);   // High Quality
    EXPECT_EQ (heard ("paramScaleType"), 5.0f);        // Chromatic

    // Once, not every block: a host takes each event for an edit.
    EXPECT_EQ (instance->run(), 0);

    instance->deactivate();
    instance->forgetHeardValues();
    instance->activate();
    EXPECT_EQ (instance->run(), (int) defaults.size());
    expectHeardAll (instance->getHeardValues(), defaults);
    instance->deactivate();
}

struct RestoreCase
{
    const char* name;
    bool whileRunning;   // restored into a running instance (a snapshot), else before activation (a session)
};

class Lv2HostHearsRestoredValues : public Lv2HostHearsValues,
                                   public ::testing::WithParamInterface<RestoreCase>
{
};

TEST_P (Lv2HostHearsRestoredValues, EveryParameterAsTheSavedInstanceHeldIt)
{
    // The saved instance: set by the host to D minor, 445 Hz, Realtime and a quarter mix.
    auto source = instantiate();
    ASSERT_NE (source, nullptr);
    source->activate();
    source->run();
    source->forgetHeardValues();

    const std::map<juce::String, float> hostSet {
        { uriOf ("paramScaleRoot"), 2.0f }, { uriOf ("paramScaleType"), 1.0f }, { uriOf ("paramPitchReference"), 445.0f },
        { uriOf ("paramPitchShiftMode"), 2.0f }, { uriOf ("paramMix"), 0.25f }
    };

    for (const auto& [uri, value] : hostSet)
        source->set (uri, value);

    // The plug-in moves the note switches to D minor itself (C# and B off, A# on) and says so.
    const auto& sourceHeard = source->getHeardValues();
    const auto heardAs = [&sourceHeard] (const juce::String& id, float value)
    {
        const auto found = sourceHeard.find (uriOf (id));
        return found != sourceHeard.end() && found->second == value;
    };
    ASSERT_TRUE (runUntil (*source, [&] { return heardAs ("paramNoteEnable_1", 0.0f) && heardAs ("paramNoteEnable_11", 0.0f); }));

    // What the saved instance holds, as far as its host can know it.
    auto expected = defaults;

    for (const auto& [uri, value] : hostSet)
        expected[uri] = value;

    for (const auto& [uri, value] : sourceHeard)
        expected[uri] = value;

    EXPECT_EQ (expected.at (uriOf ("paramNoteEnable_10")), 1.0f);
    const auto saved = source->saveState();
    ASSERT_FALSE (saved.empty());
    source->deactivate();

    auto target = instantiate();
    ASSERT_NE (target, nullptr);

    if (GetParam().whileRunning)
    {
        target->activate();
        target->run();
        target->forgetHeardValues();
        ASSERT_TRUE (target->restoreState (saved));
    }
    else
    {
        ASSERT_TRUE (target->restoreState (saved));
        target->activate();
    }

    target->run();
    expectHeardAll (target->getHeardValues(), expected);
    target->deactivate();
}

INSTANTIATE_TEST_SUITE_P (Restores, Lv2HostHearsRestoredValues, ::testing::Values (
    RestoreCase { "IntoAFreshInstance", false },
    RestoreCase { "IntoARunningInstance", true }),
    [] (const auto& info) { return std::string (info.param.name); });

/*  The pitch-shift mode, the link and the two shifts as a session or a snapshot saved them,
    whatever mode the instance restored into was in: a mode switch moves no other value, so
    nothing the restore brought back is rewritten and told to the host afterwards. */

class Lv2HostHearsRestoredShifts : public Lv2HostHearsValues,
                                   public ::testing::WithParamInterface<lumeno::test::ShiftRestoreCase>
{
protected:
    /** The mode first, then the link and the shifts, each in a run of its own, as a user
        sets them one after another. */
    static void setShifts (Lv2TestHost::Instance& instance, int mode, bool linked, float pitch, float formant)
    {
        for (const auto& [id, value] : { std::pair { "paramPitchShiftMode", (float) mode },
                                         std::pair { "paramLinkPitchAndFormant", linked ? 1.0f : 0.0f },
                                         std::pair { "paramPitchShift", pitch }, std::pair { "paramFormantShift", formant } })
        {
            instance.set (uriOf (id), value);
            instance.run();
        }
    }

    /** Runs for a second of audio: any mode change has faded out, applied and faded in. */
    static void runASecond (Lv2TestHost::Instance& instance)
    {
        for (int block = 0; block < 48000 / 512; ++block)
            instance.run();
    }
};

TEST_P (Lv2HostHearsRestoredShifts, EveryValueAsSavedWhateverModeTheInstanceWasIn)
{
    const auto& c = GetParam();

    auto source = instantiate();
    ASSERT_NE (source, nullptr);
    source->activate();
    source->run();
    source->forgetHeardValues();
    setShifts (*source, c.savedMode, c.savedLinked, 5.0f, -3.0f);
    runASecond (*source);

    // What the saved instance holds, as far as its host can know it: what the host set and
    // what the plug-in told it since.
    auto expected = defaults;
    expected[uriOf ("paramPitchShiftMode")] = (float) c.savedMode;
    expected[uriOf ("paramLinkPitchAndFormant")] = c.savedLinked ? 1.0f : 0.0f;
    expected[uriOf ("paramPitchShift")] = 5.0f;
    expected[uriOf ("paramFormantShift")] = -3.0f;

    for (const auto& [uri, value] : source->getHeardValues())
        expected[uri] = value;
    const auto saved = source->saveState();
    ASSERT_FALSE (saved.empty());
    source->deactivate();

    // Restored into an instance linked, with other shifts, in its own mode.
    auto target = instantiate();
    ASSERT_NE (target, nullptr);
    target->activate();
    target->run();
    setShifts (*target, c.currentMode, true, 2.0f, 7.0f);
    runASecond (*target);
    target->forgetHeardValues();

    if (c.whileRunning)
    {
        ASSERT_TRUE (target->restoreState (saved));
    }
    else
    {
        target->deactivate();
        ASSERT_TRUE (target->restoreState (saved));
        target->activate();
    }

    target->run();
    expectHeardAll (target->getHeardValues(), expected);

    // Nor is anything rewritten once the restored mode has taken over.
    runASecond (*target);
    expectHeardAll (target->getHeardValues(), expected);
    target->deactivate();
}

INSTANTIATE_TEST_SUITE_P (EveryMode, Lv2HostHearsRestoredShifts, ::testing::ValuesIn (lumeno::test::everyShiftRestore()),
                          [] (const auto& info) { return lumeno::test::nameOf (info.param); });

TEST_F (Lv2HostHearsValues, EveryParameterAfterThePresetMenuLoadsTheBundlesPreset)
{
    const auto presets = host->getPresetUris();
    ASSERT_EQ (presets.size(), 1);

    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    instance->activate();
    instance->run();
    instance->set (uriOf ("paramMix"), 0.5f);
    instance->run();
    instance->forgetHeardValues();

    // The bundle's one program: the processor keeps what it holds, and the host hears it all.
    ASSERT_TRUE (instance->loadPreset (presets[0]));
    instance->run();
    auto expected = defaults;
    expected[uriOf ("paramMix")] = 0.5f;
    expectHeardAll (instance->getHeardValues(), expected);
    instance->deactivate();
}

TEST_F (Lv2HostHearsValues, ScalePointsNameValuesInTheParametersOwnRange)
{
    struct Point
    {
        const char* id;
        const char* label;
        float value;
    };

    for (const auto& point : { Point { "paramScaleRoot", "C", 0.0f }, Point { "paramScaleRoot", "D", 2.0f },
                               Point { "paramScaleRoot", "B", 11.0f }, Point { "paramScaleType", "Major", 0.0f },
                               Point { "paramScaleType", "Minor", 1.0f }, Point { "paramScaleType", "Custom", 6.0f },
                               Point { "paramPitchShiftMode", "High Quality", 1.0f },
                               Point { "paramPitchShiftMode", "Realtime", 2.0f }, Point { "globalEnable", "On", 1.0f } })
    {
        const auto points = host->getScalePoints (uriOf (point.id));
        const auto found = std::find_if (points.begin(), points.end(), [&] (const auto& p) { return p.label == point.label; });
        ASSERT_NE (found, points.end()) << point.id << " " << point.label;
        EXPECT_EQ (found->value, point.value) << point.id << " " << point.label;
    }

    // Every enumeration here steps by one: its points are each whole number of its range once.
    int enumerations = 0;

    for (const auto& uri : host->getParameterUris())
    {
        auto points = host->getScalePoints (uri);

        if (points.empty())
            continue;

        ++enumerations;
        const auto minimum = host->getNumber (uri, juce::String (lv2Ns) + "minimum");
        const auto maximum = host->getNumber (uri, juce::String (lv2Ns) + "maximum");
        ASSERT_TRUE (minimum.has_value() && maximum.has_value()) << uri;
        std::sort (points.begin(), points.end(), [] (const auto& a, const auto& b) { return a.value < b.value; });
        ASSERT_EQ ((int) points.size(), (int) (*maximum - *minimum) + 1) << uri;

        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ (points[i].value, *minimum + (float) i) << uri << " " << points[i].label;
    }

    EXPECT_EQ (enumerations, 20);   // 17 switches, the mode, the key and the scale
}
} // namespace
