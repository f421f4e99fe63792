#pragma once

#include "graph/ParamMapper.h"
#include "processor/OrvoAudioProcessor.h"
#include "ui/ParameterWatcher.h"

#include <functional>

/*  A node parameter shown in place of a host parameter: one of the targets that a
    kelp::ParamMapper drives from the host parameter, so that a value box or label shows
    (and a box takes) the node's own units, say milliseconds for a 0..1 host control.

    The target counts only while both the mapper and its parameter are given. It is held
    while the processor that owns the mapper node (the node's parent) lives: deleting that
    processor first is safe, the target then counts as unset. The caller keeps a mapper
    without a parent alive.

    While set it watches the node parameter (through the editor's ParameterWatcher when an
    editor shows the mapper's parent): onChange runs on the message thread at the next tick
    after a change made on any thread.

    Also the text helpers that value boxes and labels share.

    Message thread.
*/
class ParameterDisplayTarget
{
public:
    /** Formats a value in the shown parameter's own units; the length is a maximum. */
    using ValueToText = std::function<juce::String (float value, int maximumLength)>;

    explicit ParameterDisplayTarget (std::function<void()> onChange);
    ~ParameterDisplayTarget();

    /** Sets the target (nulls clear it) and moves the reaction to the new parameter. */
    void set (kelp::ParamMapper* mapper, juce::RangedAudioParameter* parameter);

    /** Null unless both are set and their owner lives. */
    kelp::ParamMapper* getMapper() const;
    juce::RangedAudioParameter* getParameter() const;

    /** The parameter to show: the node parameter while the target is set, else `bound`. */
    juce::RangedAudioParameter* choose (juce::RangedAudioParameter* bound) const;

    /** The mapper's first entry for the node parameter; null when there is none. */
    const kelp::ParamMapper::TargetEntry* findEntry() const;

    /** The parameter's current value as text: the formatter's, given the plain value, when
        there is one, else the parameter's own. */
    static juce::String valueText (const juce::RangedAudioParameter& parameter, const ValueToText& valueToText);

    /** The parameter's unit, after one space when asked. */
    static juce::String labelText (const juce::RangedAudioParameter& parameter, bool spaceBefore);

private:
    void parameterChanged();
    bool isHeld() const;
    void detach();

    std::function<void()> onChange;
    kelp::ParamMapper* mapper = nullptr;
    juce::RangedAudioParameter* parameter = nullptr;
    juce::WeakReference<OrvoAudioProcessor> owner;   // the mapper's parent, when it has one
    bool ownerIsKnown = false;
    ParameterWatcher::Reaction reaction { [this] (int) { parameterChanged(); } };

    JUCE_DECLARE_NON_COPYABLE (ParameterDisplayTarget)
};
