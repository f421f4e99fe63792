#include "ui/ParameterFollower.h"

ParameterFollower::ParameterFollower (std::function<void (int)> changeCallback, MessageThreadChanges changes)
    : onChange (std::move (changeCallback)),
      messageThreadChanges (changes)
{
}

ParameterFollower::~ParameterFollower()
{
    stop();
}

void ParameterFollower::follow (std::initializer_list<juce::AudioProcessorParameter*> parametersToFollow)
{
    follow (juce::Array<juce::AudioProcessorParameter*> (parametersToFollow));
}

void ParameterFollower::follow (const juce::Array<juce::AudioProcessorParameter*>& parametersToFollow)
{
    stop();

    int highestIndex = -1;

    for (auto* parameter : parametersToFollow)
    {
        if (parameter != nullptr)
        {
            jassert (parameter->getParameterIndex() >= 0);   // a processor's: its index names its changes
            parameters.addIfNotAlreadyThere (parameter);
            highestIndex = juce::jmax (highestIndex, parameter->getParameterIndex());
        }
    }

    if (parameters.isEmpty())
        return;

    // Made before the first listener goes in: a changing thread reaches the flags only
    // through a call that the parameter's listener lock orders after this.
    numPending = highestIndex + 1;
    pending = std::make_unique<std::atomic<bool>[]> ((size_t) numPending);
    poller->add (*this);

    for (auto* parameter : parameters)
        parameter->addListener (this);
}

void ParameterFollower::stop()
{
    for (auto* parameter : parameters)
        parameter->removeListener (this);

    forget();
}

void ParameterFollower::forget()
{
    if (parameters.isEmpty())
        return;

    parameters.clear();
    poller->remove (*this);
    pending.reset();
    numPending = 0;
}

void ParameterFollower::parameterValueChanged (int parameterIndex, float)
{
    if (messageThreadChanges == MessageThreadChanges::toldAtOnce && juce::MessageManager::existsAndIsCurrentThread())
        onChange (parameterIndex);
    else
        mark (parameterIndex);
}

void ParameterFollower::mark (int parameterIndex) noexcept
{
    if (juce::isPositiveAndBelow (parameterIndex, numPending))
    {
        pending[(size_t) parameterIndex].store (true, std::memory_order_release);
        markForRefresh();
    }
}

void ParameterFollower::refreshFromParameter()
{
    // onChange may stop or follow anew: the flags are looked up afresh for every index.
    for (int index = 0; index < numPending; ++index)
        if (pending[(size_t) index].exchange (false, std::memory_order_acquire))
            onChange (index);
}
