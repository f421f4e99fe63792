#include "processor/SwitchParameter.h"

namespace
{
/*  JUCE 7.0.5 keeps a switch's value private and has no protected way to store it, so the
    override reaches the member through an explicit instantiation, where the language lets
    a private member be named ([temp.spec]). A JUCE that renames the member fails to build
    here rather than misbehaving. */
using ValueMember = std::atomic<float> juce::AudioParameterBool::*;

struct BoolValueTag
{
    friend ValueMember boolValueMember (BoolValueTag);
};

template <ValueMember member>
struct ExposeBoolValue
{
    friend ValueMember boolValueMember (BoolValueTag) { return member; }
};

template struct ExposeBoolValue<&juce::AudioParameterBool::value>;
} // namespace

namespace lumeno
{
void SwitchParameter::setValue (float newValue)
{
    (this->*boolValueMember (BoolValueTag {})) = newValue >= 0.5f ? 1.0f : 0.0f;
    valueChanged (get());
}
} // namespace lumeno
