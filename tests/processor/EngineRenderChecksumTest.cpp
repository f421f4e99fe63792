#include "DemoPhrase.h"
#include "OfflineRenderer.h"
#include "ParameterOptions.h"

#include "processor/LumenoAudioProcessor.h"
#include "signals/Signals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

/*  The engine's output, pinned: each case renders a voice offline through the whole
    processor, as lumeno_render does, and compares a checksum of every output bit with the
    one recorded when the case was added. A change that alters the output by a single bit
    anywhere (a sign of zero included) fails here; one that is meant to must say so in its
    commit and update the checksum that the failure prints.

    The checksums hold for x86-64 with glibc's libm; another maths library may round a
    logarithm or a power differently and needs checksums of its own. */
namespace
{
enum class Voice { demonstration, song };

/** A parameter change made on the rendering thread, as a host's automation arrives, at
    the first block that reaches the given time. */
struct AutomationPoint
{
    double seconds;
    const char* option;
    const char* text;
};

struct RenderCase
{
    const char* name;
    Voice voice;
    double sampleRate;
    int numChannels;
    int blockSize;
    std::vector<std::pair<const char*, const char*>> parameterTexts;   // option name, text
    std::uint64_t checksum;
    std::vector<AutomationPoint> automation = {};
};

juce::RangedAudioParameter* findOption (juce::AudioProcessor& processor, const char* option)
{
    const auto* known = lumeno::render::findParameterOption (option);
    return known != nullptr ? lumeno::render::findParameter (processor, known->parameterId) : nullptr;
}

void PrintTo (const RenderCase& c, std::ostream* os) { *os << c.name; }

constexpr double songSeconds = 40.0;

/** The input: the demonstration's phrase, or 40 s of song; in stereo the right channel a
    little later and quieter, so that the channels differ. */
juce::AudioBuffer<float> makeInput (const RenderCase& c)
{
    if (c.voice == Voice::demonstration)
        return lumeno::render::makeOffKeyPhrase (c.sampleRate);

    const auto song = lumeno::signals::song (c.sampleRate, songSeconds);
    const auto numSamples = (int) song.size();
    juce::AudioBuffer<float> input (c.numChannels, numSamples);
    input.copyFrom (0, 0, song.data(), numSamples);

    if (c.numChannels > 1)
    {
        constexpr int lagSamples = 7;
        input.clear (1, 0, lagSamples);
        input.copyFrom (1, lagSamples, song.data(), numSamples - lagSamples, 0.8f);
    }

    return input;
}

/** FNV-1a over the bit patterns of every sample, channel after channel. */
std::uint64_t checksumOf (const juce::AudioBuffer<float>& audio)
{
    std::uint64_t hash = 14695981039346656037ull;

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        const auto* samples = audio.getReadPointer (ch);

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof bits);

            for (int byte = 0; byte < 4; ++byte)
            {
                hash ^= (bits >> (8 * byte)) & 0xffu;
                hash *= 1099511628211ull;
            }
        }
    }

    return hash;
}

class EngineRenderChecksum : public ::testing::TestWithParam<RenderCase> {};

TEST_P (EngineRenderChecksum, OutputIsBitForBitTheRecordedOne)
{
    const auto& c = GetParam();

    LumenoAudioProcessor processor;
    processor.init();

    for (const auto& [option, text] : c.parameterTexts)
    {
        auto* parameter = findOption (processor, option);
        ASSERT_NE (parameter, nullptr) << option;
        ASSERT_EQ (lumeno::render::setParameterFromText (*parameter, text), "") << option;
    }

    for (const auto& point : c.automation)
        ASSERT_NE (findOption (processor, point.option), nullptr) << point.option;

    const auto input = makeInput (c);
    lumeno::render::OfflineRenderer renderer (processor);
    ASSERT_EQ (renderer.prepare (c.sampleRate, c.numChannels, c.blockSize), "");

    juce::AudioBuffer<float> output (c.numChannels, input.getNumSamples());
    size_t nextPoint = 0;

    const auto source = [&] (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples)
    {
        for (; nextPoint < c.automation.size() && c.automation[nextPoint].seconds * c.sampleRate < (double) (position + numSamples); ++nextPoint)
            lumeno::render::setParameterFromText (*findOption (processor, c.automation[nextPoint].option), c.automation[nextPoint].text);

        for (int ch = 0; ch < c.numChannels; ++ch)
            block.copyFrom (ch, 0, input, ch, (int) position, numSamples);

        return true;
    };

    auto written = 0;

    const auto sink = [&] (const juce::AudioBuffer<float>& block, int startSample, int numSamples)
    {
        for (int ch = 0; ch < c.numChannels; ++ch)
            output.copyFrom (ch, written, block, ch, startSample, numSamples);

        written += numSamples;
        return true;
    };

    ASSERT_EQ (renderer.render (input.getNumSamples(), source, sink), "");
    ASSERT_EQ (written, input.getNumSamples());

    EXPECT_EQ (checksumOf (output), c.checksum) << "0x" << std::hex << checksumOf (output);
}

// The demonstration exactly as lumeno_render writes it (44.1 kHz mono, D major, blocks of
// 512); the song at 48 kHz in stereo, where the detector resamples, with the shifts off
// (the shifter passes its delayed input) and on (grains, formant filters), in other
// settings and an uneven block size.
const std::vector<std::pair<const char*, const char*>> demoSettings { { "key", "D" }, { "scale", "Major" } };
const std::vector<std::pair<const char*, const char*>> shiftedSettings {
    { "key", "A" }, { "scale", "Minor" }, { "pitch", "7" }, { "formant", "-3" },
    { "mix", "80" }, { "strength", "85" }, { "sustain", "40" }, { "transition", "30" }
};

// Shifts switched on and off while the song plays: the shifter's grains, filters and dry
// path cross from passing the voice through to shifting it and back.
const std::vector<AutomationPoint> shiftsSwitched { { 8.0, "pitch", "7" },   { 16.0, "pitch", "0" },
                                                    { 24.0, "formant", "-3" }, { 30.0, "formant", "0" },
                                                    { 33.0, "pitch", "-5" }, { 36.0, "mix", "60" } };

std::vector<std::pair<const char*, const char*>> with (std::vector<std::pair<const char*, const char*>> settings,
                                                       const char* mode)
{
    settings.emplace_back ("mode", mode);
    return settings;
}

INSTANTIATE_TEST_SUITE_P (
    Renders, EngineRenderChecksum,
    ::testing::Values (
        RenderCase { "DemonstrationLowLatency", Voice::demonstration, 44100.0, 1, 512, with (demoSettings, "Low Latency"), 0x02616fcf2df37023ull },
        RenderCase { "DemonstrationHighQuality", Voice::demonstration, 44100.0, 1, 512, with (demoSettings, "High Quality"), 0x1b1ceb3b05729ca7ull },
        RenderCase { "DemonstrationRealtime", Voice::demonstration, 44100.0, 1, 512, with (demoSettings, "Realtime"), 0xcff9f969db74e752ull },
        RenderCase { "SongStereo48kLowLatency", Voice::song, 48000.0, 2, 512, with ({}, "Low Latency"), 0x67b318693b6e8ff3ull },
        RenderCase { "SongStereo48kHighQuality", Voice::song, 48000.0, 2, 512, with ({}, "High Quality"), 0xeae66da4d62eb2e7ull },
        RenderCase { "SongStereo48kRealtime", Voice::song, 48000.0, 2, 512, with ({}, "Realtime"), 0x91c5905541654cd9ull },
        RenderCase { "SongShiftedLowLatency", Voice::song, 44100.0, 2, 300, with (shiftedSettings, "Low Latency"), 0xbaae30281f013383ull },
        RenderCase { "SongShiftedHighQuality", Voice::song, 44100.0, 2, 300, with (shiftedSettings, "High Quality"), 0xa2a78aa39d8ba0f2ull },
        RenderCase { "SongShiftedRealtime", Voice::song, 44100.0, 2, 300, with (shiftedSettings, "Realtime"), 0x39ea4d804b97cca1ull },
        RenderCase { "SongShiftsSwitchedLowLatency", Voice::song, 48000.0, 2, 512, with ({}, "Low Latency"), 0xee0adee4efbb611bull, shiftsSwitched },
        RenderCase { "SongShiftsSwitchedHighQuality", Voice::song, 48000.0, 2, 512, with ({}, "High Quality"), 0x48e2756071c81580ull, shiftsSwitched },
        RenderCase { "SongShiftsSwitchedRealtime", Voice::song, 48000.0, 2, 512, with ({}, "Realtime"), 0x7c997bc06ee61da8ull, shiftsSwitched }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
