#include "pitch/NotePlayer.h"

#include "graph/ParameterText.h"
#include "pitch/MusicalNotes.h"

NotePlayer::NotePlayer()
    : kelp::Processor (0, 2)
{
    auto gain = kelp::createLogFloatParameter (juce::ParameterID { "paramGain", 1 }, "Gain",
                                               kelp::decibelParameterAttributes(), 0.5011872f);

    const auto milliseconds = kelp::floatAttributes().withLabel ("ms")
                                                                   .withStringFromValueFunction (&kelp::oneDecimalText);
    auto attack = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "paramAttack", 1 }, "Attack",
                                                               juce::NormalisableRange<float> (0.0f, 500.0f), 30.0f, milliseconds);
    auto release = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "paramRelease", 1 }, "Release",
                                                                juce::NormalisableRange<float> (0.0f, 500.0f), 30.0f, milliseconds);
    auto octave = std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "paramOctave", 1 }, "Octave", -2, 10, 5);

    gainParameter = gain.get();
    attackParameter = attack.get();
    releaseParameter = release.get();
    octaveParameter = octave.get();

    addParameter (gain.release());
    addParameter (attack.release());
    addParameter (release.release());
    addParameter (octave.release());

    // Grown one voice at a time, juce::Array's storage ends at exactly maxVoices (asked for
    // at once it would take more, and the first removal would then shrink it on the audio
    // thread).
    for (int i = 0; i < NotePlayerVoiceLimits::maxVoices; ++i)
        voices.add ({});

    voices.clearQuick();
}

NotePlayer::~NotePlayer() = default;

int NotePlayer::millisecondsToSamples (float milliseconds) const
{
    return (int) std::floor (milliseconds / 1000.0 * getSampleRate());
}

//==============================================================================
void NotePlayer::prepareToPlay (double newSampleRate, int)
{
    const ScopedParentLock sl (*this);
    sampleRate.store (newSampleRate, std::memory_order_relaxed);
    reset();
}

void NotePlayer::reset()
{
    const ScopedParentLock sl (*this);
    voices.clearQuick();

    // The presses waiting in the queue go with the voices; a release among them has nothing
    // left to release.
    keyQueue.read (keyQueue.getNumReady());
}

void NotePlayer::setReferencePitch (double hz)
{
    const ScopedParentLock sl (*this);
    referencePitch = hz;
}

double NotePlayer::getReferencePitch() const
{
    const ScopedParentLock sl (*this);
    return referencePitch;
}

//==============================================================================
void NotePlayer::startNote (int pitchClass)
{
    jassert (juce::isPositiveAndBelow (pitchClass, 12));

    // Whatever is queued, the release that follows this press must find its slot.
    if (! juce::isPositiveAndBelow (pitchClass, 12) || keyQueue.getFreeSpace() < 2)
        return;

    keyQueue.write (1).forEach ([this, pitchClass] (int index) { queuedKeys[(size_t) index] = pitchClass; });
    releasedLast = false;
}

void NotePlayer::releaseNotes()
{
    // Releases in a row release nothing new: only a press adds a sounding voice. This also
    // keeps the slot that the last press left free.
    if (releasedLast)
        return;

    const auto slot = keyQueue.write (1);
    jassert (slot.blockSize1 + slot.blockSize2 == 1);
    slot.forEach ([this] (int index) { queuedKeys[(size_t) index] = releaseAll; });
    releasedLast = true;
}

void NotePlayer::applyQueuedKeys()
{
    const ScopedParentLock sl (*this);

    keyQueue.read (keyQueue.getNumReady()).forEach ([this] (int index)
    {
        const auto key = queuedKeys[(size_t) index];

        if (key == releaseAll)
            releaseVoices();
        else
            appendVoice (key);
    });
}

void NotePlayer::appendVoice (int pitchClass)
{
    const auto octave = juce::roundToInt (octaveParameter->convertFrom0to1 (octaveParameter->getValue()));
    const auto note = pitchClass + 12 * octave;
    const auto hz = MusicalNotes::hzFromNoteNumber (note, referencePitch);
    const auto attack = millisecondsToSamples (attackParameter->convertFrom0to1 (attackParameter->getValue()));

    // Full only after a burst of presses within one release time: the oldest voice, long
    // released, makes room, so the list never grows on the audio thread.
    if (voices.size() >= NotePlayerVoiceLimits::maxVoices)
        voices.remove (0);

    voices.add (NotePlayerVoice::started (juce::MathConstants<double>::twoPi * hz / getSampleRate(), attack));
}

void NotePlayer::releaseVoices()
{
    const auto release = millisecondsToSamples (releaseParameter->convertFrom0to1 (releaseParameter->getValue()));

    for (auto& v : voices)
        v.release (release);
}

//==============================================================================
void NotePlayer::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const ScopedParentLock sl (*this);
    applyQueuedKeys();

    if (! buffer.hasBeenCleared())
        buffer.clear();

    if (voices.isEmpty())
        return;

    const auto numSamples = buffer.getNumSamples();
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int index = voices.size(); --index >= 0;)
    {
        auto& v = voices.getReference (index);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto s = (float) std::sin (v.phase) * v.nextGain();
            left[i] += s;

            if (right != nullptr)
                right[i] += s;

            v.phase = std::fmod (v.phase + v.phaseIncrement, juce::MathConstants<double>::twoPi);
        }

        if (v.isFinished())
            voices.remove (index);
    }

    buffer.applyGain (gainParameter->convertFrom0to1 (gainParameter->getValue()));
}
