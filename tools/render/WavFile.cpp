/*
 * Opens WAV files for reading and writes them through a temporary file, turning failures into
 * messages. The writer's constructor, write() and commit() share one error string, and commit()
 * leaves the target alone once that is set. Callers construct a writer, check its error, write
 * blocks in order and commit once.
 */
#include "WavFile.h"

namespace lumeno::render
{
juce::String describeFile (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

WavReader openWavForReading (const juce::File& file)
{
    // Tested before existsAsFile(), which is false for a folder and would report it as missing.
    if (file.isDirectory())
        return { nullptr, describeFile (file) + " is a folder, not a WAV file" };

    if (! file.existsAsFile())
        return { nullptr, describeFile (file) + " does not exist" };

    auto stream = file.createInputStream();

    if (stream == nullptr)
        return { nullptr, describeFile (file) + " cannot be read" };

    // The format takes over the released stream and, because of the true, deletes it when no
    // reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));

    if (reader == nullptr)
        return { nullptr, describeFile (file) + " is not a WAV file" };

    return { std::move (reader), {} };
}

WavWriter::WavWriter (const juce::File& targetFile, double sampleRate, int numChannels)
    : target (targetFile)
{
    const auto folder = target.getParentDirectory();

    if (target.isDirectory())
    {
        error = describeFile (target) + " is a folder";
        return;
    }

    if (! folder.isDirectory())
    {
        error = "cannot write " + describeFile (target) + ": the folder " + describeFile (folder) + " does not exist";
        return;
    }

    temporary = std::make_unique<juce::TemporaryFile> (target);
    auto stream = temporary->getFile().createOutputStream();

    if (stream == nullptr || stream->failedToOpen())
    {
        error = "cannot write " + describeFile (target) + ": cannot create a file in " + describeFile (folder);
        return;
    }

    // If this yields null, the unique_ptr still owns the stream and frees it on return.
    writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 32, {}, 0));

    if (writer == nullptr)
    {
        error = "cannot write " + describeFile (target) + " as WAV at " + juce::String (sampleRate) + " Hz with "
                + juce::String (numChannels) + " channels";
        return;
    }

    stream.release();   // the writer owns it now
}

WavWriter::~WavWriter()
{
    writer.reset();   // closes the stream before the temporary file is deleted
}

bool WavWriter::write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (buffer, startSample, numSamples))
    {
        // An earlier message, such as the constructor's, is more exact and is kept.
        if (error.isEmpty())
            error = "writing " + describeFile (target) + " failed (is the disk full?)";

        return false;
    }

    return true;
}

juce::String WavWriter::commit()
{
    if (error.isNotEmpty())
        return error;

    const auto flushed = writer->flush();
    // The file must be closed before it is moved over the target; a failed flush skips the move.
    writer.reset();

    if (! flushed || ! temporary->overwriteTargetFileWithTemporary())
        error = "cannot write " + describeFile (target);

    return error;
}

juce::String writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    WavWriter writer (file, sampleRate, buffer.getNumChannels());

    // The result of write() can be ignored: a failure sets the error that commit() returns.
    if (writer.getError().isEmpty())
        writer.write (buffer, 0, buffer.getNumSamples());

    return writer.commit();
}
} // namespace lumeno::render
