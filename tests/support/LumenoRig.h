#pragma once

#include "processor/LumenoAudioProcessor.h"
#include "signals/Signals.h"

#include <memory>

/*  The product's processor with its real engine, driven headless: initialised, prepared,
    its start-up steps run, fed mono signals (copied to both channels) in blocks. The
    processor's own timer is stopped; the rig pumps the message loop where the processor
    posts work to it. */
namespace lumeno::test
{
using signals::Signal;

struct LumenoRig
{
    LumenoRig();
    ~LumenoRig();

    /** Prepares and lets the start-up steps run: the posted mode change (the default mode's
        graph preset) and the preparation step, so the graph's latency is reported. */
    void prepare (double sampleRate, int samplesPerBlock);

    /** Sets a host parameter to a plain value, notifying its listeners as a host does. */
    static void set (juce::RangedAudioParameter* parameter, float plainValue);

    /** Changes the pitch-shift mode while silence is processed, and keeps processing until
        the change has run under its fade, the output is back and the latency reported.
        Returns false when that does not happen within a few seconds of audio. */
    bool switchModeUnderAudio (int mode);

    /** Processes blocks of silence, pumping messages, until no state change is under way
        and no latency waits to be reported. */
    bool settle (int maximumBlocks = 4000);

    /** Runs the signal through in blocks; returns output channel 0 (channel 1 in `right`
        when given). */
    Signal run (const Signal& input, Signal* right = nullptr);

    /** The delay at which an impulse comes out: silence, a unit impulse, then enough
        silence for the reported latency and a margin; -1 when nothing comes out. */
    int measureImpulseDelay();

    std::unique_ptr<LumenoAudioProcessor> processor;
    double rate = 44100.0;
    int blockSize = 512;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};
} // namespace lumeno::test
