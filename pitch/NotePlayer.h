#pragma once

#include "graph/KelpProcessor.h"
#include "pitch/NotePlayerVoice.h"

#include <array>
#include <atomic>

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

    Presses and releases travel to the audio thread through a lock-free queue that each
    block drains first, in their order, so a key never waits for a block. A release is
    never lost: a press is queued only while room for a release after it is left, a release
    right after another (nothing pressed between) is already done, and a press that finds
    no room is dropped, so the worst a flood of presses with processing stopped can do is
    leave a note unheard, never a tone stuck on. Reset and preparation drop the queued
    presses along with the voices.

    Threads: startNote and releaseNotes on one thread at a time (the message thread: the
    keys), without a lock. prepareToPlay, processBlock and reset take the parent's state
    lock, and so does applyQueuedKeys (the queue's reading side is whoever holds it). No
    allocation on the audio thread.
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
    /** Key press: the next block appends a voice for pitch class k (0 = C .. 11 = B; any
        other number is ignored) in the octave of "paramOctave", rising over "paramAttack". */
    void startNote (int pitchClass);

    /** Key release: the next block fades every voice sounding by then (those of the
        presses queued before this release included) to 0 over "paramRelease". */
    void releaseNotes();

    /** Applies the queued presses and releases, in their order; every block starts with
        it. Under the parent's state lock. */
    void applyQueuedKeys();

    /** The frequency of note 69 in Hz. */
    void setReferencePitch (double hz);
    double getReferencePitch() const;

    /** -1 until the first prepareToPlay. Any thread. */
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    /** The voice list itself; hold the parent's state lock while touching it. */
    NotePlayerVoiceList& getVoices() noexcept { return voices; }

    juce::RangedAudioParameter* getGainParameter() const noexcept    { return gainParameter; }
    juce::RangedAudioParameter* getAttackParameter() const noexcept  { return attackParameter; }
    juce::RangedAudioParameter* getReleaseParameter() const noexcept { return releaseParameter; }
    juce::RangedAudioParameter* getOctaveParameter() const noexcept  { return octaveParameter; }

    /** Room for this many key events; presses beyond it, with processing stopped, are
        dropped. */
    static constexpr int keyQueueCapacity = 63;

private:
    static constexpr int releaseAll = -1;   // a queued key event that is no pitch class

    int millisecondsToSamples (float milliseconds) const;
    void appendVoice (int pitchClass);
    void releaseVoices();

    juce::RangedAudioParameter* gainParameter = nullptr;
    juce::RangedAudioParameter* attackParameter = nullptr;
    juce::RangedAudioParameter* releaseParameter = nullptr;
    juce::RangedAudioParameter* octaveParameter = nullptr;

    std::atomic<double> sampleRate { -1.0 };
    double referencePitch = 440.0;
    NotePlayerVoiceList voices;

    juce::AbstractFifo keyQueue { keyQueueCapacity + 1 };   // one slot always stays free
    std::array<int, keyQueueCapacity + 1> queuedKeys {};    // a pitch class, or releaseAll
    bool releasedLast = true;   // the keys' side: nothing pressed since the last release

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotePlayer)
};
