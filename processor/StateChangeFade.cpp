/*
 * Steps the output through fade-out, wait, silence and fade-in, so that queued changes run while
 * nothing is heard. enqueue starts the ramp down, and process advances the state block by block
 * and reports the end of the fade-out. After that the caller empties the queue with
 * runPendingChanges and calls holdSilence, whose sample count process then runs down before it
 * fades in.
 */
#include "processor/StateChangeFade.h"

#include <cmath>

bool StateChangeFade::prepare (double sampleRate)
{
    // At 48000 Hz, 0.1 s makes a ramp of 4800 steps.
    fadeGain.reset ((int) std::floor (fadeSeconds * sampleRate));

    bool changesWaiting;
    {
        const juce::ScopedLock ql (pendingStateChangesLock);
        changesWaiting = ! pendingStateChanges.isEmpty();
    }

    fadeGain.setCurrentAndTargetValue (changesWaiting ? 0.0f : 1.0f);
    return changesWaiting;
}

void StateChangeFade::enqueue (std::function<void()> change)
{
    const juce::ScopedLock ql (pendingStateChangesLock);
    pendingStateChanges.add (std::move (change));

    // Read under the queue lock: holdSilence decides to hold under the same lock, so either
    // it sees this change or this sees its hold and fades out again.
    const auto state = fadeState.load();

    if (state == idle || state == holdingSilence || state == fadingIn)
    {
        // Ends a running fade-in where it stands, so that the new ramp starts from that gain: at
        // 0.5 it goes from 0.5 to 0 over the full fade length.
        fadeGain.setCurrentAndTargetValue (fadeGain.getCurrentValue());
        fadeGain.setTargetValue (0.0f);
        fadeState = fadingOut;
    }
}

std::function<void()> StateChangeFade::takeFirstPendingChange()
{
    const juce::ScopedLock ql (pendingStateChangesLock);

    if (pendingStateChanges.isEmpty())
        return {};

    return pendingStateChanges.removeAndReturn (0);
}

void StateChangeFade::runPendingChanges()
{
    while (auto change = takeFirstPendingChange())
        change();
}

bool StateChangeFade::holdSilence (int samples)
{
    const juce::ScopedLock ql (pendingStateChangesLock);

    if (! pendingStateChanges.isEmpty())
        return false;

    // The count is set before the state, so that a block that sees holdingSilence counts down from
    // the new value.
    holdSamples = samples;
    fadeState = holdingSilence;
    return true;
}

int StateChangeFade::getNumPendingChanges() const
{
    const juce::ScopedLock ql (pendingStateChangesLock);
    return pendingStateChanges.size();
}

bool StateChangeFade::process (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();

    switch (fadeState.load())
    {
        case fadingOut:
            fadeGain.applyGain (buffer, numSamples);

            if (! fadeGain.isSmoothing())
            {
                fadeState = waitingForMessageThread;
                return true;
            }
            break;

        case waitingForMessageThread:
            buffer.clear();
            break;

        case holdingSilence:
            buffer.clear();

            // Counts in whole blocks: a hold of 500 with blocks of 256 goes 500, 244, -12, so two
            // blocks are silent and the third starts the fade-in.
            if ((holdSamples -= numSamples) <= 0)
            {
                fadeGain.setTargetValue (1.0f);
                fadeState = fadingIn;
            }
            break;

        case fadingIn:
            fadeGain.applyGain (buffer, numSamples);

            if (! fadeGain.isSmoothing())
                fadeState = idle;
            break;

        case idle:
        default:
            break;
    }

    return false;
}
