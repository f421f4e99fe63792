#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>

/*  The fade around a change of the processing state, and the queue of changes waiting
    for it. While audio runs, the output fades out over fadeSeconds, the queued changes run
    on the message thread, silence is held for the new latency and the output fades back
    in. The processor drives it: it queues changes (enqueue), applies the fade step to
    every block's output (process), runs the queue when the fade-out has finished and
    starts the hold (holdSilence).

    States, and what a block does in each:
      idle                     nothing
      fadingOut                the output is ramped down; when the ramp ends, the changes
                               are waiting for the message thread
      waitingForMessageThread  the block is silent (the processor does not even run it)
      holdingSilence           the output is silent until holdSamples have passed
      fadingIn                 the output is ramped up, then idle again
    A change queued while idle, holding or fading in starts a fade-out from the current
    gain; during a fade-out or the wait it joins the queue and runs with the others.

    Threads and locks: the state is atomic, read by the audio thread before it takes the
    processor's state lock. enqueue, prepare and process run under the state lock; the
    queue has a lock of its own, always taken inside the state lock when both are held.
    Changes always run with the queue lock released.
*/
class StateChangeFade
{
public:
    enum State : int
    {
        idle = 0,
        fadingOut = 1,
        waitingForMessageThread = 2,
        holdingSilence = 3,
        fadingIn = 4
    };

    /** Length of the fade out and of the fade in. */
    static constexpr double fadeSeconds = 0.1;

    State getState() const noexcept { return (State) fadeState.load(); }

    /** Goes back to idle: a change posted straight to the message thread has run. */
    void setIdle() noexcept { fadeState = idle; }

    /** Sets the fade length for the sample rate and puts the gain at once at 0 when
        changes are waiting (their apply step must follow) or at 1 when none are. Returns
        whether changes are waiting. Under the state lock. */
    bool prepare (double sampleRate);

    /** Adds a change to the queue and starts a fade-out unless one is under way. Under
        the state lock; any thread. */
    void enqueue (std::function<void()> change);

    /** Takes the first queued change out; empty when none is queued. */
    std::function<void()> takeFirstPendingChange();

    /** Runs the queued changes one by one, those queued meanwhile too, with no lock held. */
    void runPendingChanges();

    /** Starts holding silence for that many samples, unless changes were queued since
        the queue was last run (the caller runs those first and tries again). */
    bool holdSilence (int samples);

    /** The fade step applied to the block's output. Returns true in the block in which the
        fade-out finished: the caller then has the queued changes run on the message
        thread. Audio thread, under the state lock. */
    bool process (juce::AudioBuffer<float>& buffer);

    int getHoldSamples() const noexcept { return holdSamples.load(); }
    int getNumPendingChanges() const;

private:
    std::atomic<int> fadeState { idle };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> fadeGain; // under the state lock
    std::atomic<int> holdSamples { 0 };
    juce::CriticalSection pendingStateChangesLock;
    juce::Array<std::function<void()>> pendingStateChanges;
};
