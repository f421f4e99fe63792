/*
 * Compiles the three double-precision lines once, matching the header's extern template
 * declarations.
 */
#include "pitch/DelayLineGeneric.h"

template class DelayLineImpl<double, juce::dsp::DelayLineInterpolationTypes::None>;
template class DelayLineImpl<double, juce::dsp::DelayLineInterpolationTypes::Linear>;
template class DelayLineImpl<double, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>;
