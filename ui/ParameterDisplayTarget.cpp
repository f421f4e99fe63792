/*
 * Holds a mapper and one parameter as raw pointers and passes the parameter's changes on to a
 * callback. set drops the old pair before it stores and watches the new one. The getters, the
 * entry search and the callback ask isHeld first, so they stop using the pointers once a known
 * owner is deleted.
 */
#include "ui/ParameterDisplayTarget.h"

ParameterDisplayTarget::ParameterDisplayTarget (std::function<void()> changeCallback)
    : onChange (std::move (changeCallback))
{
}

ParameterDisplayTarget::~ParameterDisplayTarget()
{
    detach();
}

bool ParameterDisplayTarget::isHeld() const
{
    // The weak reference is null both when no owner was found and when the owner was deleted;
    // ownerIsKnown tells the two apart.
    return mapper != nullptr && parameter != nullptr && ! (ownerIsKnown && owner.get() == nullptr);
}

void ParameterDisplayTarget::detach()
{
    // The watcher leaves a parameter whose processor has gone untouched.
    reaction.stop();

    mapper = nullptr;
    parameter = nullptr;
    owner = nullptr;
    ownerIsKnown = false;
}

void ParameterDisplayTarget::set (kelp::ParamMapper* newMapper, juce::RangedAudioParameter* newParameter)
{
    detach();

    if (newMapper == nullptr || newParameter == nullptr)
        return;

    mapper = newMapper;
    parameter = newParameter;
    owner = dynamic_cast<OrvoAudioProcessor*> (mapper->getParent());
    // Stays false for a parent that is missing or of another type: the pair then counts as held
    // until detach.
    ownerIsKnown = owner.get() != nullptr;

    reaction.watch (*parameter, owner.get());
}

kelp::ParamMapper* ParameterDisplayTarget::getMapper() const
{
    return isHeld() ? mapper : nullptr;
}

juce::RangedAudioParameter* ParameterDisplayTarget::getParameter() const
{
    return isHeld() ? parameter : nullptr;
}

juce::RangedAudioParameter* ParameterDisplayTarget::choose (juce::RangedAudioParameter* bound) const
{
    if (auto* shown = getParameter())
        return shown;

    return bound;
}

const kelp::ParamMapper::TargetEntry* ParameterDisplayTarget::findEntry() const
{
    if (! isHeld())
        return nullptr;

    for (const auto& entry : mapper->targets)
        if (entry.parameter == parameter)
            return &entry;

    return nullptr;
}

void ParameterDisplayTarget::parameterChanged()
{
    if (isHeld() && onChange != nullptr)
        onChange();
}

juce::String ParameterDisplayTarget::valueText (const juce::RangedAudioParameter& p, const ValueToText& valueToText)
{
    constexpr int maximumLength = 1000;

    // The formatter takes the plain value, getText the normalised one: halfway along a linear
    // 0..500 range, 250 against 0.5.
    if (valueToText != nullptr)
        return valueToText (p.convertFrom0to1 (p.getValue()), maximumLength);

    return p.getText (p.getValue(), maximumLength);
}

juce::String ParameterDisplayTarget::labelText (const juce::RangedAudioParameter& p, bool spaceBefore)
{
    // An empty label still gets the space.
    return (spaceBefore ? " " : "") + p.getLabel();
}
