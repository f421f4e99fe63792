#include "ui/ParameterControl.h"

#include "presets/TargetedUndoManagerReference.h"

#include <cmath>
#include <limits>

ParameterControl::ParameterControl() = default;

ParameterControl::~ParameterControl()
{
    unbind();
}

bool ParameterControl::approximatelyEqual (float a, float b) noexcept
{
    if (! std::isfinite (a) || ! std::isfinite (b))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * juce::jmax (std::abs (a), std::abs (b));
}

juce::RangedAudioParameter* ParameterControl::getParameter() const
{
    if (ownerIsKnown && parameterOwner.get() == nullptr)
        return nullptr;

    return parameter;
}

void ParameterControl::bind (juce::RangedAudioParameter* newParameter, TargetedUndoManagerReference* reference)
{
    endEdit();

    // The watcher leaves a parameter whose processor has gone untouched.
    reaction.stop();

    parameter = newParameter;
    undoManagerReference = reference;
    // Taken here, on the message thread: the owner's weak-reference master is never made
    // on the thread that changes the parameter.
    parameterOwner = reference != nullptr ? &reference->processor : nullptr;
    ownerIsKnown = newParameter != nullptr && reference != nullptr;

    if (parameter != nullptr)
        reaction.watch (*parameter, reference != nullptr ? &reference->processor : nullptr);
}

void ParameterControl::beginEdit (const juce::String& transactionPrefix)
{
    endEdit();
    auto* p = getParameter();

    if (p == nullptr)
        return;

    gestureParameter = p;
    p->beginChangeGesture();

    if (undoManagerReference != nullptr)
        if (auto* history = undoManagerReference->getUndoManager())
            history->beginNewTransaction (transactionPrefix + p->name);
}

void ParameterControl::performEdit (float newNormalisedValue)
{
    auto* p = getParameter();

    if (p == nullptr || approximatelyEqual (newNormalisedValue, p->getValue()))
        return;

    if (undoManagerReference != nullptr)
    {
        undoManagerReference->changeParameter (p, newNormalisedValue);
    }
    else
    {
        p->setValue (newNormalisedValue);
        p->sendValueChangedMessageToListeners (newNormalisedValue);
    }
}

void ParameterControl::endEdit()
{
    auto* p = std::exchange (gestureParameter, nullptr);

    // Ended only while its owner lives: a gesture begun on a processor since destroyed is gone with it.
    if (p != nullptr && p == getParameter())
        p->endChangeGesture();
}
