/*
 * Drives the command line tool: it parses the arguments, then prints the help, renders one WAV
 * file, or renders the demonstration when no file is given. Both render paths create a processor,
 * apply the parameter texts, prepare an OfflineRenderer and only then process audio. Errors travel
 * up as texts and end in fail(), which prints them and returns the exit status. Everything here
 * must run on the message thread, as the renderer requires.
 */
#include "RenderTool.h"

#include "DemoPhrase.h"
#include "OfflineRenderer.h"
#include "ParameterOptions.h"
#include "RenderArguments.h"
#include "WavFile.h"

#include "processor/LumenoAudioProcessor.h"

#include <filesystem>
#include <memory>

namespace lumeno::render
{
namespace
{
// A usage error also prints the hint about --help, see fail().
constexpr int exitFailure = 1, exitUsage = 2;

// Any rate a WAV file may sensibly hold; a header with a rate outside is taken as damaged.
constexpr double minimumSampleRate = 8000.0, maximumSampleRate = 384000.0;

// Files at least this long show their progress.
constexpr double progressFromSeconds = 30.0;

// The phrase, the processor and the demonstration's files all use this one rate, so nothing is
// resampled in between.
constexpr double demoSampleRate = 44100.0;

// An absolute path is taken as it is; a relative one starts at the current working directory.
juce::File resolve (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

/** Both names lead to the same file: the same path, or links to one file. */
bool isSameFile (const juce::File& a, const juce::File& b)
{
    // With an error code, equivalent() does not throw when a path cannot be examined but returns
    // false. An output file that does not exist yet therefore counts as a different file.
    std::error_code ignored;
    return a == b || std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), ignored);
}

// Each call gives a separate, initialised processor, so no settings or audio state pass from one
// render to the next.
std::unique_ptr<LumenoAudioProcessor> createProcessor()
{
    auto processor = std::make_unique<LumenoAudioProcessor>();
    processor->init();
    return processor;
}

/** Sets each option's parameter from its text, in the order given. Returns an error, or
    empty. */
juce::String applyParameterTexts (juce::AudioProcessor& processor,
                                  const std::vector<std::pair<juce::String, juce::String>>& texts)
{
    // When an option occurs twice, the later text wins. On an error the texts before it stay
    // applied, so callers give the processor up instead of rendering with it.
    for (const auto& [name, text] : texts)
    {
        const auto* option = findParameterOption (name);
        auto* parameter = option != nullptr ? findParameter (processor, option->parameterId) : nullptr;

        if (parameter == nullptr)
            return "option '--" + name + "' has no parameter in this processor";

        if (const auto error = setParameterFromText (*parameter, text); error.isNotEmpty())
            return error;
    }

    return {};
}

/** The options' parameters as the plug-in shows them: "Key D, Scale Major, ...". */
juce::String describeSettings (juce::AudioProcessor& processor, const juce::String& leaveOutId = {})
{
    juce::StringArray settings;

    for (const auto& option : parameterOptions())
    {
        if (auto* parameter = findParameter (processor, option.parameterId); parameter != nullptr && leaveOutId != option.parameterId)
        {
            const auto label = parameter->getLabel();
            settings.add (parameter->getName (100) + " " + parameter->getCurrentValueAsText()
                          + (label.isEmpty() ? "" : " " + label));
        }
    }

    return settings.joinIntoString (", ");
}

// Any count but 1 reads as stereo, so callers check the count first.
juce::String channelsText (int numChannels) { return numChannels == 1 ? "mono" : "stereo"; }

juce::String secondsText (double seconds) { return juce::String (seconds, 2) + " s"; }

juce::String latencyText (int samples, double sampleRate)
{
    // 441 samples at 44100 Hz give "441 samples (10.00 ms)".
    return juce::String (samples) + " samples (" + juce::String (1000.0 * samples / sampleRate, 2) + " ms)";
}

/** The file name part for a mode: "High Quality" -> "high-quality". */
juce::String slug (const juce::String& text)
{
    // The order matters: only lower-case letters, digits and hyphens are retained, so capitals and
    // spaces must be converted before that step or they would be lost.
    return text.toLowerCase().replaceCharacter (' ', '-').retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789-");
}

// Returns the code it is given, so that a caller can report and leave in one statement.
int fail (std::ostream& err, int code, const juce::String& message)
{
    err << "lumeno_render: error: " << message << "\n";

    if (code == exitUsage)
        err << "Try 'lumeno_render --help'.\n";

    return code;
}

void printHelp (std::ostream& out)
{
    // The help needs a processor because the ranges, choices and defaults it lists come from live
    // parameters.
    auto processor = createProcessor();

    out << "Usage: lumeno_render [options] [input.wav [output.wav]]\n"
           "\n"
           "Runs a WAV file (any rate, mono or stereo) through the Lumeno processor offline and\n"
           "writes the result as a 32-bit float WAV file, latency-compensated: it lines up with\n"
           "the input sample for sample. Without an output file, writes <input>-lumeno.wav beside\n"
           "the input. The input is never overwritten.\n"
           "\n"
           "Without an input file, renders the demonstration: a generated phrase sung off key in\n"
           << demoKey << " " << demoScale << ", and its correction in every pitch-shift mode.\n"
           "\n"
           "Parameters take the plug-in's own texts and ranges:\n"
        << describeParameterOptions (*processor) << "\n"
        << "\n"
           "Other options:\n"
           "  --block-size N     samples per processed block, 1 to " << RenderArguments::maximumBlockSize
        << " (default " << RenderArguments::defaultBlockSize << ")\n"
           "  --demo-dir DIR     where the demonstration goes (default ./lumeno-demo)\n"
           "  -h, --help         this text\n"
           "\n"
           "Exit status: 0 done, 1 a file could not be read, written or rendered, 2 a bad command line.\n";
}

//==============================================================================
int renderFile (const RenderArguments& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.demoFolder.isNotEmpty())
        return fail (err, exitUsage, "--demo-dir is for the demonstration, which runs without an input file");

    const auto input = resolve (arguments.files[0]);
    const auto output = arguments.files.size() > 1 ? resolve (arguments.files[1]) : defaultOutputFor (input);

    auto processor = createProcessor();

    // Done before any file is opened, so a bad text is reported as a usage error without touching
    // the disk. It also precedes prepare(), which lets a mode change take effect before the first
    // block.
    if (const auto error = applyParameterTexts (*processor, arguments.parameterTexts); error.isNotEmpty())
        return fail (err, exitUsage, error);

    auto wav = openWavForReading (input);

    if (wav.reader == nullptr)
        return fail (err, exitFailure, wav.error);

    // The reader belongs to wav, which therefore has to stay in scope until the render is over.
    auto& reader = *wav.reader;
    const auto sampleRate = reader.sampleRate;
    const auto numChannels = (int) reader.numChannels;
    const auto length = reader.lengthInSamples;

    if (numChannels != 1 && numChannels != 2)
        return fail (err, exitFailure, describeFile (input) + " has " + juce::String (numChannels)
                                           + " channels: only mono and stereo files can be rendered");

    // Written as a negated "within range" test so that a rate that is not a number is refused too;
    // comparing for "outside" would let it through.
    if (! (sampleRate >= minimumSampleRate && sampleRate <= maximumSampleRate))
        return fail (err, exitFailure, describeFile (input) + " has a sample rate of " + juce::String (sampleRate)
                                           + " Hz: rates from 8000 to 384000 Hz can be rendered");

    // Has to come before the writer is created for the output path.
    if (isSameFile (input, output))
        return fail (err, exitFailure, "the output " + describeFile (output) + " would overwrite the input");

    // Created ahead of the render, so that an error the writer reports at this point ends the run
    // before the long work starts.
    WavWriter writer (output, sampleRate, numChannels);

    if (writer.getError().isNotEmpty())
        return fail (err, exitFailure, writer.getError());

    // Declared after the processor and so destroyed before it, which the renderer's destructor
    // relies on when it releases the processor's resources.
    OfflineRenderer renderer (*processor);

    if (const auto error = renderer.prepare (sampleRate, numChannels, arguments.blockSize); error.isNotEmpty())
        return fail (err, exitFailure, error);

    const auto seconds = (double) length / sampleRate;
    int lastTenth = 0;

    // Called on this thread between message loop runs, so it shares the output stream with nobody.
    // For a 60 s file, a fraction of 0.37 gives tenth 3 and prints "30 % done"; 0.39 then prints
    // nothing.
    const auto showProgress = [&] (double done)
    {
        const auto tenth = (int) (done * 10.0);

        // Tenths may be skipped when the render is fast. Ten is left out because the "Wrote" line
        // follows.
        if (seconds >= progressFromSeconds && tenth > lastTenth && tenth < 10)
        {
            lastTenth = tenth;
            out << "  " << tenth * 10 << " % done\n" << std::flush;
        }
    };

    out << "Rendering " << describeFile (input) << " (" << secondsText (seconds) << ", " << sampleRate << " Hz, "
        << channelsText (numChannels) << ")\n"
        << "  " << describeSettings (*processor) << "\n" << std::flush;

    // Started after preparation, so the wait for the latency is not counted, while the commit
    // below is.
    const auto started = juce::Time::getMillisecondCounterHiRes();

    const auto error = renderer.render (
        length,
        [&reader] (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples)
        {
            // Runs on the worker thread, as does the write below. Neither the reader nor the
            // writer is used here until render() has returned.
            return reader.read (&block, 0, numSamples, position, true, true);
        },
        [&writer] (const juce::AudioBuffer<float>& block, int startSample, int numSamples)
        {
            return writer.write (block, startSample, numSamples);
        },
        showProgress);

    // The writer's own message is preferred, as the renderer only knows that writing failed. After
    // a read error the writer has none, and the input file is named instead.
    if (error.isNotEmpty())
        return fail (err, exitFailure, writer.getError().isNotEmpty() ? writer.getError() : describeFile (input) + ": " + error);

    // Reached only after a complete render; every earlier return leaves the writer without a
    // commit.
    if (const auto commitError = writer.commit(); commitError.isNotEmpty())
        return fail (err, exitFailure, commitError);

    const auto took = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    out << "Wrote " << describeFile (output) << "\n"
        << "  latency compensated: " << latencyText (renderer.getLatencySamples(), sampleRate) << "\n"
        << "  took " << secondsText (took);

    // Guards the division. A 60 s file done in 4 s shows "15.0 x real time".
    if (took > 0.0)
        out << " (" << juce::String (seconds / took, 1) << " x real time)";

    out << "\n";

    // A warning only: the file has been written and the exit status stays 0.
    if (renderer.latencyChangedDuringRender())
        err << "lumeno_render: warning: the processor's latency changed during the render; its start may not line up\n";

    return 0;
}

//==============================================================================
int renderDemonstration (const RenderArguments& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.textFor ("mode").isNotEmpty())
        return fail (err, exitUsage, "the demonstration renders every pitch-shift mode; --mode needs an input file");

    // The phrase's own key unless the user asks for another.
    std::vector<std::pair<juce::String, juce::String>> texts { { "key", demoKey }, { "scale", demoScale } };
    // The user's texts follow the defaults and the later one wins, so "--key G" replaces D while
    // the scale stays as the phrase has it.
    texts.insert (texts.end(), arguments.parameterTexts.begin(), arguments.parameterTexts.end());

    juce::StringArray modes;
    juce::String settings;

    {
        // This processor renders nothing. It checks the texts before a folder or file is created,
        // and supplies the list of modes and the settings line. Both are copied out because it is
        // destroyed at the end of the block.
        auto processor = createProcessor();

        if (const auto error = applyParameterTexts (*processor, texts); error.isNotEmpty())
            return fail (err, exitUsage, error);

        if (auto* mode = dynamic_cast<juce::AudioParameterChoice*> (findParameter (*processor, "paramPitchShiftMode")))
            modes = mode->choices;

        // The mode is left out because it differs from file to file; each file's own line names
        // it.
        settings = describeSettings (*processor, "paramPitchShiftMode");
    }

    const auto folder = arguments.demoFolder.isEmpty() ? defaultDemoFolder() : resolve (arguments.demoFolder);

    // A folder that already exists counts as success, so the demonstration can be run again in the
    // same place.
    if (const auto created = folder.createDirectory(); created.failed())
        return fail (err, exitFailure, "cannot create the folder " + describeFile (folder) + ": " + created.getErrorMessage());

    // About 4.1 s of audio: 0.15 s of lead-in, 3.65 s of notes and 0.3 s of tail. It is made once,
    // so every mode corrects the same input.
    const auto phrase = makeOffKeyPhrase (demoSampleRate);
    const auto offKey = folder.getChildFile ("off-key.wav");

    if (const auto error = writeWav (offKey, phrase, demoSampleRate); error.isNotEmpty())
        return fail (err, exitFailure, error);

    out << "Demonstration: a phrase sung off key (" << secondsText (phrase.getNumSamples() / demoSampleRate)
        << "), corrected in each pitch-shift mode\n"
        << "  " << settings << "\n"
        << "  " << describeFile (offKey) << "  as sung\n" << std::flush;

    for (const auto& mode : modes)
    {
        auto processor = createProcessor();
        // A copy for each pass, so that the mode added next does not pile up in the shared list.
        auto modeTexts = texts;
        modeTexts.emplace_back ("mode", mode);

        if (const auto error = applyParameterTexts (*processor, modeTexts); error.isNotEmpty())
            return fail (err, exitUsage, error);

        OfflineRenderer renderer (*processor);

        // One channel, to match the mono phrase; render() refuses a buffer with a different count.
        if (const auto error = renderer.prepare (demoSampleRate, 1, arguments.blockSize); error.isNotEmpty())
            return fail (err, exitFailure, error);

        const auto started = juce::Time::getMillisecondCounterHiRes();
        juce::String error;
        const auto corrected = renderer.render (phrase, error);

        if (error.isNotEmpty())
            return fail (err, exitFailure, error);

        // Modes need names that differ in letters, digits or spacing, as they would otherwise get
        // the same file name.
        const auto file = folder.getChildFile ("corrected-" + slug (mode) + ".wav");

        if (const auto writeError = writeWav (file, corrected, demoSampleRate); writeError.isNotEmpty())
            return fail (err, exitFailure, writeError);

        // The time is taken here, after the file was written, so it covers rendering and writing
        // but not preparation.
        out << "  " << describeFile (file) << "  " << mode << ", latency compensated: "
            << latencyText (renderer.getLatencySamples(), demoSampleRate) << ", took "
            << secondsText ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0) << "\n" << std::flush;
    }

    return 0;
}
} // namespace

juce::File defaultOutputFor (const juce::File& input)
{
    // The old extension is dropped first: "take.wav" gives "take-lumeno.wav". The added part keeps
    // the name different from the input's, even for an input that already ends in "-lumeno".
    return input.getSiblingFile (input.getFileNameWithoutExtension() + "-lumeno.wav");
}

juce::File defaultDemoFolder()
{
    // Looks up the working directory at each call, so a change of directory moves the default.
    return juce::File::getCurrentWorkingDirectory().getChildFile ("lumeno-demo");
}

int runRenderTool (const juce::StringArray& argumentList, std::ostream& out, std::ostream& err)
{
    const auto arguments = RenderArguments::parse (argumentList);

    // Errors come before help: "--help --bogus" reports the unknown option and returns 2.
    if (arguments.error.isNotEmpty())
        return fail (err, exitUsage, arguments.error);

    if (arguments.help)
    {
        printHelp (out);
        return 0;
    }

    // Options alone, such as "--key G", also lead to the demonstration, since only the file list
    // decides.
    if (arguments.files.isEmpty())
        return renderDemonstration (arguments, out, err);

    return renderFile (arguments, out, err);
}
} // namespace lumeno::render
