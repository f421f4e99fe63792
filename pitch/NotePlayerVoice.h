#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/*  One sine voice of NotePlayer: the record that the note player appends, renders and
    releases for the keyboard's audition, always under the processor's state lock.

    The envelope is a linear ramp of `level` towards `targetLevel` over `rampSamplesLeft`
    samples. A voice rises from 0 to 1 over the attack, and on release fades from wherever
    it stands to 0 over the release; once its ramp has ended at level 0 the player drops
    it. The player's voice list is NotePlayerVoiceList.
*/
struct NotePlayerVoice
{
    double phase = 0.0;           // oscillator phase in radians, 0 .. 2 pi
    double phaseIncrement = 0.0;  // radians per sample
    float level = 0.0f;           // current envelope level
    float targetLevel = 0.0f;     // level the current ramp ends at
    juce::int32 rampSamplesLeft = 0;
    float levelStep = 0.0f;       // added to level per sample while ramping

    /** A voice that starts at phase 0 and rises to full level over attackSamples (at once
        when that is 0 or less). A non-finite increment gives a silent voice. */
    static NotePlayerVoice started (double phaseIncrement, int attackSamples) noexcept
    {
        NotePlayerVoice v;
        v.phaseIncrement = std::isfinite (phaseIncrement) ? phaseIncrement : 0.0;
        v.targetLevel = 1.0f;

        if (attackSamples > 0)
        {
            v.level = 0.0f;
            v.rampSamplesLeft = attackSamples;
            v.levelStep = 1.0f / (float) attackSamples;
        }
        else
        {
            v.level = 1.0f;
        }

        return v;
    }

    /** Not yet released (a released voice is heading for 0). */
    bool isSounding() const noexcept { return targetLevel > 0.0f; }

    bool isRamping() const noexcept { return rampSamplesLeft > 0; }

    /** Ramp ended at (approximately) 0: the voice can go. */
    bool isFinished() const noexcept { return ! isRamping() && juce::approximatelyEqual (level, 0.0f); }

    /** Fades a sounding voice from its current level to 0 over releaseSamples (at once
        when that is 0 or less). A voice already released is left alone. */
    void release (int releaseSamples) noexcept
    {
        if (! isSounding())
            return;

        targetLevel = level;
        rampSamplesLeft = 0;

        if (juce::approximatelyEqual (level, 0.0f))
            return;

        if (releaseSamples > 0)
        {
            targetLevel = 0.0f;
            rampSamplesLeft = releaseSamples;
            levelStep = -level / (float) releaseSamples;
        }
        else
        {
            level = targetLevel = 0.0f;
        }
    }

    /** The envelope gain of the next sample, advancing the ramp. */
    float nextGain() noexcept
    {
        if (rampSamplesLeft <= 0)
            return targetLevel;

        if (--rampSamplesLeft == 0)
            level = targetLevel;
        else
            level += levelStep;

        return level;
    }
};

/** The note player's voices, oldest first. The player reserves room for
    NotePlayerVoiceList::maxVoices at construction and never gives it back (not on removal,
    not on reset), so the audio thread never allocates or frees for them. */
struct NotePlayerVoiceLimits
{
    static constexpr int maxVoices = 32;
};

using NotePlayerVoiceList = juce::Array<NotePlayerVoice, juce::DummyCriticalSection, NotePlayerVoiceLimits::maxVoices>;
