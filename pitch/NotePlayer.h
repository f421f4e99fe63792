#pragma once

#include "graph/KelpProcessor.h"
#include "pitch/NotePlayerVoice.h"

/*  The graph node "notePlayer": a small sine synthesiser that sounds a note while the user
    holds a key of the editor's keyboard. No input; it writes channels 0 and 1 (and
    clears the rest of its two output buses).

    Parameters (read when needed; the node is no parameter listener): "paramGain" (linear
    gain 0.00001..1, shown in dB, applied to every block that has voices), "paramAttack"
    and "paramRelease" (0..500 ms), "paramOctave" (-2..10, the octave of the keyboard's
    notes). The reference pitch (note 69, Hz) follows the host's pitch reference.

    A key press appends a voice for its pitch class; a key release fades every sounding
    voice, whichever key started it; reset and preparation drop all voices at once. A voice
    is removed after the block in which its release ended. The voice storage is reserved
    once and kept; at most NotePlayerVoiceLimits::maxVoices voices sound, a press beyond
    that drops the oldest.

    Threads: prepareToPlay, processBlock and reset run on the audio thread, the key
    functions on the message thread; all of them take the parent's state lock, so a voice
    never changes while it is rendered. No allocation on the audio thread.
*/
class NotePlayer : public kelp::Processor
{
public:
    NotePlayer();
    ~NotePlayer() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using kelp::Processor::processBlock;
    void reset() override;

    //==============================================================================
    /** Key press: appends a voice for pitch class k (0 = C .. 11 = B) in the octave of
        "paramOctave", rising over "paramAttack". */
    void startNote (int pitchClass);

    /** Key release: every sounding voice fades to 0 over "paramRelease". */
    void releaseNotes();

    /** The frequency of note 69 in Hz. */
    void setReferencePitch (double hz);
    double getReferencePitch() const;

    /** -1 until the first prepareToPlay. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** The voice list itself; hold the parent's state lock while touching it. */
    NotePlayerVoiceList& getVoices() noexcept { return voices; }

    juce::RangedAudioParameter* getGainParameter() const noexcept    { return gainParameter; }
    juce::RangedAudioParameter* getAttackParameter() const noexcept  { return attackParameter; }
    juce::RangedAudioParameter* getReleaseParameter() const noexcept { return releaseParameter; }
    juce::RangedAudioParameter* getOctaveParameter() const noexcept  { return octaveParameter; }

private:
    int millisecondsToSamples (float milliseconds) const;

    juce::RangedAudioParameter* gainParameter = nullptr;
    juce::RangedAudioParameter* attackParameter = nullptr;
    juce::RangedAudioParameter* releaseParameter = nullptr;
    juce::RangedAudioParameter* octaveParameter = nullptr;

    double sampleRate = -1.0;
    double referencePitch = 440.0;
    NotePlayerVoiceList voices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotePlayer)
};
