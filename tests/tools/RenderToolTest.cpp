/*
 * Tests the command-line render tool by calling runRenderTool in the same process with argument
 * lists and string streams. RenderToolTest makes a fresh folder with an input file and puts its
 * paths into the arguments; fixtures built on it run tables of bad command lines and file
 * problems. Exit codes are 0 for success, 1 for a problem with a file and 2 for a wrong command
 * line. Further tests check how option texts become parameter values, and that the demonstration
 * phrase is measurably off its scale.
 */
#include "DemoPhrase.h"
#include "ParameterOptions.h"
#include "RenderTool.h"
#include "WavFile.h"

#include "processor/LumenoAudioProcessor.h"
#include "support/ScaleDistance.h"
#include "signals/Signals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace lumeno::render
{
namespace
{
struct ToolRun
{
    int exitCode;
    std::string out, err;
};

struct AudioFile
{
    // Stays 0 when the file could not be opened, together with a buffer of no channels, so the
    // channel checks in the tests then fail.
    double sampleRate = 0.0;
    juce::AudioBuffer<float> audio;
};

AudioFile readWav (const juce::File& file)
{
    auto wav = openWavForReading (file);

    if (wav.reader == nullptr)
        return {};

    AudioFile result { wav.reader->sampleRate, juce::AudioBuffer<float> ((int) wav.reader->numChannels, (int) wav.reader->lengthInSamples) };
    // The two flags ask for the left and right channels. The buffer was sized from the reader's
    // own figures, so the whole file is read from its start.
    wav.reader->read (&result.audio, 0, result.audio.getNumSamples(), 0, true, true);
    return result;
}

/** A folder of its own for each test, with a short stereo voice in "in.wav". */
class RenderToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A random name: test processes run side by side and would race for the same one.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("lumeno-render-test-" + juce::String::toHexString (juce::Random().nextInt64()), "", false);
        ASSERT_TRUE (folder.createDirectory());

        input = folder.getChildFile ("in.wav");
        juce::AudioBuffer<float> stereo (2, inputLength);
        const auto voice = signals::voice (signals::constantHz (220.0), inputRate, inputLength);
        stereo.copyFrom (0, 0, voice.data(), inputLength);
        // Half the level on the right makes the channels differ, so the stereo input is not just a
        // doubled mono one.
        stereo.copyFrom (1, 0, voice.data(), inputLength, 0.5f);
        ASSERT_EQ (writeWav (input, stereo, inputRate), "");
        // Kept for inputUnchanged, so it has to be read after the file is written and before the
        // tool runs.
        ASSERT_TRUE (input.loadFileAsData (inputBytes));
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** Runs the tool; "{in}" and "{dir}" in an argument stand for the input and the folder. */
    ToolRun run (const std::vector<std::string>& arguments) const
    {
        juce::StringArray list;

        // The tables of cases are built before a test's folder exists, so they hold placeholders
        // that are replaced here. Both can stand inside a longer argument, as in "{dir}/out.wav".
        for (const auto& argument : arguments)
            list.add (juce::String (argument).replace ("{in}", input.getFullPathName()).replace ("{dir}", folder.getFullPathName()));

        std::ostringstream out, err;
        const auto code = runRenderTool (list, out, err);
        return { code, out.str(), err.str() };
    }

    // Compares the raw bytes, so rewriting the file with the same audio but another header counts
    // as a change. A file that cannot be read counts as changed too.
    bool inputUnchanged() const
    {
        juce::MemoryBlock now;
        return input.loadFileAsData (now) && now == inputBytes;
    }

    static constexpr double inputRate = 48000.0;
    static constexpr int inputLength = 24000;

    juce::File folder, input;
    juce::MemoryBlock inputBytes;
};

//==============================================================================
struct BadLine
{
    const char* name;
    std::vector<std::string> arguments;
    const char* message;   // part of the error
};

void PrintTo (const BadLine& c, std::ostream* os) { *os << c.name; }

// Takes the parameter through WithParamInterface because TestWithParam would bring in a second
// ::testing::Test beside the one from RenderToolTest.
class RenderToolBadLine : public RenderToolTest, public ::testing::WithParamInterface<BadLine> {};

TEST_P (RenderToolBadLine, ExitsWithUsageErrorBeforeWritingAnything)
{
    const auto result = run (GetParam().arguments);

    EXPECT_EQ (result.exitCode, 2);
    EXPECT_NE (result.err.find (GetParam().message), std::string::npos) << result.err;
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "only the input";
}

// Apart from its one mistake a line is complete, so the message can be traced to that mistake.
// Values such as 24.05 and 100.1 lie just outside a range to test its edge, and "inf" must be
// refused although number parsers commonly accept it.
INSTANTIATE_TEST_SUITE_P (
    Cases, RenderToolBadLine,
    ::testing::Values (
        BadLine { "UnknownOption", { "--speed", "50", "{in}" }, "unknown option '--speed'" },
        BadLine { "MissingValue", { "{in}", "--mix" }, "'--mix' needs a value" },
        BadLine { "UnknownKey", { "--key", "H", "{in}" }, "Key \"H\" is not one of: C, C#/Db" },
        BadLine { "UnknownScale", { "--scale", "Dorian", "{in}" }, "Scale \"Dorian\" is not one of" },
        BadLine { "UnknownMode", { "--mode", "Fast", "{in}" }, "Pitch Shift Mode \"Fast\" is not one of: Low Latency, High Quality, Realtime" },
        BadLine { "TransitionAboveRange", { "--transition", "100.1", "{in}" }, "Transition \"100.1\" is out of range: 0.0 to 100.0 %" },
        BadLine { "SustainBelowRange", { "--sustain=-101", "{in}" }, "Sustain \"-101\" is out of range: -100 to +100 %" },
        BadLine { "PitchJustAboveRange", { "--pitch", "24.05", "{in}" }, "out of range: -24.00 to +24.00 semitones" },
        BadLine { "ReferenceBelowRange", { "--reference", "429", "{in}" }, "out of range: 430 to 450 Hz" },
        BadLine { "NotANumber", { "--mix", "abc", "{in}" }, "Mix \"abc\" is not a number" },
        BadLine { "NumberWithJunk", { "--strength", "50x", "{in}" }, "is not a number" },
        BadLine { "InfiniteNumber", { "--formant", "inf", "{in}" }, "is not a number" },
        BadLine { "EmptyNumber", { "--mix=", "{in}" }, "is not a number" },
        BadLine { "BlockSizeZero", { "--block-size", "0", "{in}" }, "block size '0'" },
        BadLine { "BlockSizeNotWhole", { "--block-size", "5.5", "{in}" }, "block size '5.5'" },
        BadLine { "TooManyFiles", { "{in}", "{dir}/a.wav", "{dir}/b.wav" }, "too many files" },
        BadLine { "ModeForTheDemonstration", { "--mode", "Realtime", "--demo-dir", "{dir}/demo" }, "--mode needs an input file" },
        BadLine { "DemoFolderWithAFile", { "--demo-dir", "{dir}/demo", "{in}" }, "--demo-dir is for the demonstration" }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct AcceptedText
{
    const char* name;
    const char* option;
    const char* text;
    float plainValue;   // a choice's index, or the parameter's value in its own range
};

void PrintTo (const AcceptedText& c, std::ostream* os) { *os << c.name; }

class RenderToolParameterText : public ::testing::TestWithParam<AcceptedText> {};

// The parameter's own texts, not a 0..1 value: "25" transition is 25 %, not 2500 %.
TEST_P (RenderToolParameterText, SetsTheHostParameterAsThePluginReadsIt)
{
    const auto& c = GetParam();

    LumenoAudioProcessor processor;
    processor.init();

    // The option name leads to a parameter id and that to the parameter; an unknown option or id
    // stops the test here.
    const auto* option = findParameterOption (c.option);
    ASSERT_NE (option, nullptr);
    auto* parameter = findParameter (processor, option->parameterId);
    ASSERT_NE (parameter, nullptr);

    ASSERT_EQ (setParameterFromText (*parameter, c.text), "");
    // getValue is on the host's scale of 0 to 1, so it is mapped back to the parameter's own range
    // before it is compared.
    EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), c.plainValue, 1.0e-4f);
}

// Percent parameters hold fractions, so "25" and "25 %" both give 0.25, and "0.5" is half a
// percent, 0.005, not one half. Choices are compared by index: C is 0, C#/Db 1 and D 2. The cases
// also cover lower case, a flat spelling and units with or without a space.
INSTANTIATE_TEST_SUITE_P (
    Cases, RenderToolParameterText,
    ::testing::Values (AcceptedText { "KeyByName", "key", "D", 2.0f },
                       AcceptedText { "KeyByFlatSpellingAnyCase", "key", "db", 1.0f },
                       AcceptedText { "KeyByFullName", "key", "A#/Bb", 10.0f },
                       AcceptedText { "ScaleAnyCase", "scale", "minor", 1.0f },
                       AcceptedText { "ModeWithSpace", "mode", "Low Latency", 0.0f },
                       AcceptedText { "TransitionInPercent", "transition", "25", 0.25f },
                       AcceptedText { "TransitionWithLabel", "transition", "25 %", 0.25f },
                       AcceptedText { "TransitionFraction", "transition", "0.5", 0.005f },
                       AcceptedText { "SustainSigned", "sustain", "+50", 0.5f },
                       AcceptedText { "SustainBottomOfRange", "sustain", "-100", -1.0f },
                       AcceptedText { "StrengthZero", "strength", "0", 0.0f },
                       AcceptedText { "PitchNegative", "pitch", "-3", -3.0f },
                       AcceptedText { "PitchWithLabel", "pitch", "+7 semitones", 7.0f },
                       AcceptedText { "FormantTopOfRange", "formant", "24", 24.0f },
                       AcceptedText { "MixLabelWithoutSpace", "mix", "50%", 0.5f },
                       AcceptedText { "ReferenceWithLabel", "reference", "442Hz", 442.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct FileProblem
{
    const char* name;
    // Called with the test's folder before the tool runs, so it can put files in place that the
    // arguments then name.
    std::function<std::vector<std::string> (const juce::File& folder)> prepare;   // returns the arguments
    const char* message;
};

void PrintTo (const FileProblem& c, std::ostream* os) { *os << c.name; }

class RenderToolFileProblem : public RenderToolTest, public ::testing::WithParamInterface<FileProblem> {};

TEST_P (RenderToolFileProblem, ExitsWithErrorAndLeavesTheInputAlone)
{
    const auto result = run (GetParam().prepare (folder));

    // A wrong command line would give 2. Here the arguments are well formed, and the files they
    // name are the problem.
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_NE (result.err.find (GetParam().message), std::string::npos) << result.err;
    EXPECT_TRUE (inputUnchanged());
}

// Three cases aim the output at the input: by the same path, by a detour through a folder and by a
// link. The tool therefore has to compare files and not the text of their paths.
INSTANTIATE_TEST_SUITE_P (
    Cases, RenderToolFileProblem,
    ::testing::Values (
        FileProblem { "MissingInput", [] (const juce::File&) { return std::vector<std::string> { "{dir}/none.wav" }; }, "none.wav' does not exist" },
        FileProblem { "InputIsAFolder", [] (const juce::File&) { return std::vector<std::string> { "{dir}" }; }, "is a folder, not a WAV file" },
        FileProblem { "InputIsNotWav",
                      [] (const juce::File& dir)
                      {
                          // Begins with the letters of a WAV header but goes on as text, so a
                          // check of the first four letters alone would accept it.
                          dir.getChildFile ("text.wav").replaceWithText ("RIFF? not really\n");
                          return std::vector<std::string> { "{dir}/text.wav" };
                      },
                      "text.wav' is not a WAV file" },
        FileProblem { "InputHasThreeChannels",
                      [] (const juce::File& dir)
                      {
                          juce::AudioBuffer<float> three (3, 1000);
                          three.clear();
                          writeWav (dir.getChildFile ("three.wav"), three, 44100.0);
                          return std::vector<std::string> { "{dir}/three.wav" };
                      },
                      "has 3 channels: only mono and stereo" },
        FileProblem { "OutputIsTheInput", [] (const juce::File&) { return std::vector<std::string> { "{in}", "{in}" }; }, "would overwrite the input" },
        FileProblem { "OutputIsTheInputByAnotherPath",
                      [] (const juce::File& dir)
                      {
                          // The folder has to exist, since a path through a missing "sub" would
                          // not lead back to the input on every system.
                          dir.getChildFile ("sub").createDirectory();
                          return std::vector<std::string> { "{in}", "{dir}/sub/../in.wav" };
                      },
                      "would overwrite the input" },
        FileProblem { "OutputLinksToTheInput",
                      [] (const juce::File& dir)
                      {
                          // The link has a path of its own, so it must be followed to see that
                          // writing there would hit the input.
                          std::filesystem::create_symlink (dir.getChildFile ("in.wav").getFullPathName().toStdString(),
                                                           dir.getChildFile ("link.wav").getFullPathName().toStdString());
                          return std::vector<std::string> { "{in}", "{dir}/link.wav" };
                      },
                      "would overwrite the input" },
        FileProblem { "OutputFolderMissing", [] (const juce::File&) { return std::vector<std::string> { "{in}", "{dir}/none/out.wav" }; }, "the folder" },
        FileProblem { "OutputIsAFolder",
                      [] (const juce::File& dir)
                      {
                          dir.getChildFile ("out.wav").createDirectory();
                          return std::vector<std::string> { "{in}", "{dir}/out.wav" };
                      },
                      "out.wav' is a folder" }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (RenderToolTest, RendersBesideTheInputInItsFormatAndReportsLatencyAndTime)
{
    // With no output named, the tool puts "-lumeno" after the input's name and stays in the same
    // folder.
    const auto output = folder.getChildFile ("in-lumeno.wav");
    // An older result must be replaced, not refused; were this text left in place, the checks on
    // the rendered file would fail.
    output.replaceWithText ("an earlier render");

    // Numbers are given in short form and reported in a fixed one: "+7" comes back as "+7.00
    // semitones".
    const auto result = run ({ "--key", "A", "--scale", "Minor", "--pitch", "+7", "--formant", "-3", "{in}" });

    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_NE (result.out.find ("latency compensated: "), std::string::npos) << result.out;
    EXPECT_NE (result.out.find ("took "), std::string::npos) << result.out;
    EXPECT_NE (result.out.find ("Key A, Scale Minor"), std::string::npos) << result.out;
    EXPECT_NE (result.out.find ("Pitch Shift +7.00 semitones, Formant Shift -3.00 semitones"), std::string::npos) << result.out;

    const auto rendered = readWav (output);
    EXPECT_EQ (rendered.sampleRate, inputRate);
    ASSERT_EQ (rendered.audio.getNumChannels(), 2);
    // The same length as the input: the latency is taken out and no tail is added.
    ASSERT_EQ (rendered.audio.getNumSamples(), inputLength);
    EXPECT_TRUE (signals::allFinite (rendered.audio.getReadPointer (0), inputLength));
    EXPECT_GT (signals::rmsOf (rendered.audio.getReadPointer (0), inputLength), 0.01f);
    EXPECT_TRUE (inputUnchanged());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2) << "no temporary file left behind";
}

TEST_F (RenderToolTest, RendersAMonoFileToAMonoFile)
{
    const auto mono = folder.getChildFile ("mono.wav");
    juce::AudioBuffer<float> audio (1, 8000);
    const auto voice = signals::voice (signals::constantHz (196.0), 22050.0, 8000);
    audio.copyFrom (0, 0, voice.data(), 8000);
    ASSERT_EQ (writeWav (mono, audio, 22050.0), "");

    // Another rate, one channel and blocks of 100, which makes 80 blocks for 8000 samples. With
    // two files named, the second is the output.
    const auto result = run ({ "--block-size", "100", "{dir}/mono.wav", "{dir}/out.wav" });

    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto rendered = readWav (folder.getChildFile ("out.wav"));
    EXPECT_EQ (rendered.sampleRate, 22050.0);
    EXPECT_EQ (rendered.audio.getNumChannels(), 1);
    EXPECT_EQ (rendered.audio.getNumSamples(), 8000);
}

TEST_F (RenderToolTest, DemonstrationWritesThePhraseAndItsCorrectionInEveryMode)
{
    // No input is passed: the tool makes its own phrase, and creates the folder for it.
    const auto result = run ({ "--demo-dir", "{dir}/demo" });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const auto demo = folder.getChildFile ("demo");
    const auto sung = readWav (demo.getChildFile ("off-key.wav"));
    ASSERT_EQ (sung.audio.getNumChannels(), 1);
    EXPECT_GT (signals::rmsOf (sung.audio.getReadPointer (0), sung.audio.getNumSamples()), 0.02f);

    for (const auto* name : { "corrected-low-latency.wav", "corrected-high-quality.wav", "corrected-realtime.wav" })
    {
        const auto corrected = readWav (demo.getChildFile (name));
        ASSERT_EQ (corrected.audio.getNumChannels(), 1) << name;
        // The phrase is the reference for rate and length, so the test needs no fixed numbers for
        // them.
        EXPECT_EQ (corrected.sampleRate, sung.sampleRate) << name;
        EXPECT_EQ (corrected.audio.getNumSamples(), sung.audio.getNumSamples()) << name;
        EXPECT_GT (signals::rmsOf (corrected.audio.getReadPointer (0), corrected.audio.getNumSamples()), 0.02f) << name;
        EXPECT_NE (result.out.find (name), std::string::npos) << result.out;
    }
}

// The demonstration is only worth hearing if its phrase really is off key, and by an
// amount the correction cannot take for a neighbouring note.
TEST (DemoPhrase, EveryNoteIsClearlyOffItsScaleNoteButNearestToIt)
{
    constexpr double rate = 44100.0;
    const auto phrase = makeOffKeyPhrase (rate);
    const signals::Signal samples (phrase.getReadPointer (0), phrase.getReadPointer (0) + phrase.getNumSamples());

    // D major: D E F# G A B C#.
    const auto offsets = test::heldCentsFromScale (samples, rate, { 2, 4, 6, 7, 9, 11, 1 }, 200.0, 600.0);

    // Percentiles of a handful of frames would say little, and finding no frames must not pass.
    ASSERT_GT (offsets.size(), 100u);
    EXPECT_GT (test::percentile (offsets, 50.0), 20.0) << "median cents off the scale";
    // Notes a semitone apart, such as F# and G, meet halfway at 50 cents; beyond that a frame
    // would count for its neighbour. 48 leaves a margin, and about one frame in a hundred may
    // exceed it.
    EXPECT_LT (test::percentile (offsets, 99.0), 48.0) << "no frame nearer a neighbouring scale note";
}
} // namespace
} // namespace lumeno::render
