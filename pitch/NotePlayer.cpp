#include "pitch/NotePlayer.h"

#include "graph/ParameterText.h"
#include "pitch/MusicalNotes.h"

NotePlayer::NotePlayer()
    : kelp::Processor (0, 2)
{
    auto gain = kelp::createLogFloatParameter (juce::ParameterID { "paramGain", 1 }, "Gain",
                                               kelp::decibelParameterAttributes(), 0.5011872f);

    const auto milliseconds = juce::AudioParameterFloatAttributes().withLabel ("ms")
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
    return (int) std::floor (milliseconds / 1000.0 * sampleRate);
}

//==============================================================================
void NotePlayer::prepareToPlay (double newSampleRate, int)
{
    const ScopedParentLock sl (*this);
    sampleRate = newSampleRate;
    reset();
}

void NotePlayer::reset()
{
    const ScopedParentLock sl (*this);
    voices.clearQuick();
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

void NotePlayer::startNote (int pitchClass)
{
    const ScopedParentLock sl (*this);

    const auto octave = juce::roundToInt (octaveParameter->convertFrom0to1 (octaveParameter->getValue()));
    const auto note = pitchClass + 12 * octave;
    const auto hz = MusicalNotes::hzFromNoteNumber (note, referencePitch);
    const auto attack = millisecondsToSamples (attackParameter->convertFrom0to1 (attackParameter->getValue()));

    // Full only after a burst of presses within one release time: the oldest voice, long
    // released, makes room, so the list never grows under the lock.
    if (voices.size() >= NotePlayerVoiceLimits::maxVoices)
        voices.remove (0);

    voices.add (NotePlayerVoice::started (juce::MathConstants<double>::twoPi * hz / sampleRate, attack));
}

void NotePlayer::releaseNotes()
{
    const ScopedParentLock sl (*this);

    const auto release = millisecondsToSamples (releaseParameter->convertFrom0to1 (releaseParameter->getValue()));

    for (auto& v : voices)
        v.release (release);
}

//==============================================================================
void NotePlayer::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const ScopedParentLock sl (*this);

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
