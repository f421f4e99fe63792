#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/*  Reading and writing the renderer's WAV files, with errors a user can act on. Output is
    written as 32-bit float, so shifted peaks above full scale survive. */
namespace lumeno::render
{
struct WavReader
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::String error;   // empty when reader is set
};

/** Opens a WAV file for reading: a missing file, a folder, an unreadable file and a file
    that is not WAV each give their own error. */
WavReader openWavForReading (const juce::File& file);

/** Writes to a temporary file beside the target, which replaces the target only once the
    whole file has been written: a failed render never leaves half a file, nor destroys an
    earlier one. */
class WavWriter
{
public:
    /** Opens the temporary file; check getError() before writing. */
    WavWriter (const juce::File& target, double sampleRate, int numChannels);
    ~WavWriter();

    const juce::String& getError() const noexcept { return error; }
    bool write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    /** Finishes the file and moves it into place. Returns an error, or empty. */
    juce::String commit();

private:
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::String error;
};

/** Writes a whole buffer. Returns an error, or empty. */
juce::String writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate);

/** A file as the messages show it: its full path, quoted. */
juce::String describeFile (const juce::File& file);
} // namespace lumeno::render
