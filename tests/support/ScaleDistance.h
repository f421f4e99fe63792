#pragma once

#include "support/PitchMeasure.h"

#include <cmath>
#include <limits>
#include <vector>

/*  How far a sung line sits from the notes of a scale, measured with the reference pitch
    estimator: what a correction should bring near zero. */
namespace lumeno::test
{
using signals::Signal;

/** For each frame where the pitch is held (both neighbouring frames within 5 cents; the
    glides between notes pass every pitch on the way), the distance in cents from the
    nearest note whose pitch class (0 = C) is in the scale. */
inline std::vector<double> heldCentsFromScale (const Signal& signal, double sampleRate, const std::vector<int>& pitchClasses,
                                               double minHz = 80.0, double maxHz = 1000.0)
{
    std::vector<double> notes;   // MIDI note numbers, NaN where unvoiced

    for (const auto& frame : trackPitch (signal, sampleRate, minHz, maxHz, 2048, 256))
        notes.push_back (frame.estimate.voiced ? 69.0 + centsBetween (frame.estimate.hz, 440.0) / 100.0
                                               : std::numeric_limits<double>::quiet_NaN());

    std::vector<double> distances;

    for (size_t i = 1; i + 1 < notes.size(); ++i)
    {
        // NaN neighbours fail both comparisons.
        if (! (std::abs (notes[i] - notes[i - 1]) < 0.05 && std::abs (notes[i + 1] - notes[i]) < 0.05))
            continue;

        auto nearest = 600.0;

        for (auto pitchClass : pitchClasses)
        {
            const auto semitones = std::remainder (notes[i] - pitchClass, 12.0);   // -6 .. 6
            nearest = std::min (nearest, std::abs (semitones) * 100.0);
        }

        distances.push_back (nearest);
    }

    return distances;
}
} // namespace lumeno::test
