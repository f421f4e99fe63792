/*
 * Drives a set of target parameters from one source parameter. A change of the source or of one of
 * the mapper's own parameters arrives in parameterValueChanged, which, while enabled, has
 * updateTargets recompute every target through mapSourceValue and send it on. The mapping
 * normalises the source value, bends it by the global skew, then fits it into the target's min and
 * max with the target's own skew. sourceValueForTarget runs the same steps backwards. Source and
 * targets are held as raw pointers and must outlive their use here.
 */
#include "graph/ParamMapper.h"

#include "graph/ParameterText.h"

#include <cmath>

namespace kelp
{
namespace
{
// The longest suffix added to a prefix is "floor", so a parameter id has at most 31 characters.
constexpr int maximumIdPrefixLength = 26;

// Puts a skew of 1 at the middle of the knob's travel over 0.25 .. 4.
constexpr float skewRangeSkewFactor = 0.43067655f;

float clamp0To1 (float value)
{
    return juce::jlimit (0.0f, 1.0f, value);
}

/** n^(1/skew), or symmetric about the middle: the forward bend of the global skew. */
float bend (float n, float skew, bool symmetric)
{
    if (skew == 1.0f)
        return n;

    // Zero is returned as it is, which keeps it out of the logarithm. With skew 0.5, 0.25 becomes
    // 0.25^2 = 0.0625.
    if (! symmetric)
        return n > 0.0f ? std::exp (std::log (n) / skew) : n;

    // d is the signed distance from the middle, so 0.5 stays fixed and both halves mirror each
    // other. With skew 0.5, 0.75 gives d = 0.5, then 0.25, and returns 0.625.
    auto d = 2.0f * n - 1.0f;

    if (d != 0.0f)
        d = std::copysign (std::exp (std::log (std::abs (d)) / skew), d);

    return (d + 1.0f) / 2.0f;
}

/** t^skew, or symmetric about the middle: undoes bend (and NormalisableRange's skew). */
float unbend (float t, float skew, bool symmetric)
{
    if (skew == 1.0f)
        return t;

    if (! symmetric)
        return std::pow (t, skew);

    // With skew 0.5, 0.625 gives u = 0.25, then 0.5, and returns 0.75, the value bend started
    // from.
    const auto u = 2.0f * t - 1.0f;
    return ((u < 0.0f ? -1.0f : 1.0f) * std::pow (std::abs (u), skew) + 1.0f) * 0.5f;
}

// The text functions keep the raw target pointer, so the target must outlive the returned
// parameter.
std::unique_ptr<juce::AudioParameterFloat> makeTargetValueParameter (const juce::String& id, const juce::String& name,
                                                                      float defaultValue, juce::RangedAudioParameter* target)
{
    // Holds a normalised value of the target, so it shows and reads the target's own text.
    const auto attributes = kelp::floatAttributes()
                                .withLabel (target->getLabel())
                                .withStringFromValueFunction ([target] (float value, int maximumLength)
                                                              { return target->getText (value, maximumLength); })
                                .withValueFromStringFunction ([target] (const juce::String& text)
                                                              { return target->getValueForText (text); });

    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                        juce::NormalisableRange<float> (0.0f, 1.0f),
                                                        defaultValue, attributes);
}

std::unique_ptr<juce::AudioParameterFloat> makeSkewParameter (const juce::String& id, const juce::String& name)
{
    // The value 1 lies 0.75 / 3.75 = 0.2 along the range, and 0.2^0.43067655 is about 0.5. The
    // interval of 0 leaves the value unstepped.
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                        juce::NormalisableRange<float> (0.25f, 4.0f, 0.0f, skewRangeSkewFactor),
                                                        1.0f,
                                                        kelp::floatAttributes().withStringFromValueFunction (&threeDecimalText));
}
} // namespace

//==============================================================================
ParamMapper::ParamMapper (juce::RangedAudioParameter* source, const juce::Array<TargetParam>& targetsToMap, int)
    : Processor (1, 1), sourceParameter (source)
{
    jassert (sourceParameter != nullptr);

    auto enable = std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "enable", 1 }, "Enable", true);
    enableParameter = enable.get();
    // addParameter takes ownership, so the raw pointer stays valid for the mapper's life. The
    // order of these calls fixes the parameter indices: enable 0, global skew 1, then each
    // target's group of three, or five with floor and ceiling.
    addParameter (enable.release());

    auto skew = makeSkewParameter ("skew", "Global Skew");
    skewParameter = skew.get();
    addParameter (skew.release());

    for (const auto& target : targetsToMap)
    {
        jassert (target.processor != nullptr && target.parameter != nullptr);

        // The node's name is read once, here, so a later rename leaves the ids alone. Targets need
        // distinct prefixes, or their parameter ids collide.
        const auto idPrefix = makeIdPrefix (target.processor->getName(), target.parameter->getParameterID());
        const auto namePrefix = target.processor->getName() + " " + target.parameter->getName (1000) + " ";

        TargetEntry entry;
        static_cast<TargetParam&> (entry) = target;

        const auto add = [this] (std::unique_ptr<juce::AudioParameterFloat> parameter)
        {
            auto* raw = parameter.get();
            addParameter (parameter.release());
            return raw;
        };

        entry.minParameter = add (makeTargetValueParameter (idPrefix + "min", namePrefix + "Min", 0.0f, target.parameter));
        entry.maxParameter = add (makeTargetValueParameter (idPrefix + "max", namePrefix + "Max", 1.0f, target.parameter));

        if ((target.flags & clampToFloorCeil) != 0)
        {
            // The defaults of 0 and 1 span the whole normalised range, so a new clamp limits
            // nothing.
            entry.floorParameter = add (makeTargetValueParameter (idPrefix + "floor", namePrefix + "Floor", 0.0f, target.parameter));
            entry.ceilParameter = add (makeTargetValueParameter (idPrefix + "ceil", namePrefix + "Ceiling", 1.0f, target.parameter));
        }

        entry.skewParameter = add (makeSkewParameter (idPrefix + "skew", namePrefix + "Skew"));
        targets.add (entry);
    }

    // Listening starts after every parameter and target entry exists, so no callback can meet a
    // half-built list. The loop below includes the enable switch, so turning it on updates the
    // targets at once.
    sourceParameter->addListener (this);

    for (auto* parameter : getParameters())
        parameter->addListener (this);

    if (enableParameter->get())
        updateTargets();
}

ParamMapper::~ParamMapper()
{
    // The source is not owned and must still exist here; left registered, it would call a
    // destroyed mapper. The mapper's own parameters are deleted with its base class.
    sourceParameter->removeListener (this);
    targets.clear();
}

juce::String ParamMapper::makeIdPrefix (const juce::String& nodeName, const juce::String& parameterId)
{
    const auto prefix = nodeName + "/" + parameterId + "/";
    const auto excess = prefix.length() - maximumIdPrefixLength;

    if (excess <= 0)
        return prefix;

    // The cut falls at the end of the node name but before a bracketed part, which keeps numbered
    // nodes apart. "Long Pitch Shifter [2]/ratio/" has 29 characters, so three go and "Long Pitch
    // Shift[2]/ratio/" remains.
    auto nodePartEnd = prefix.indexOfChar ('/');
    const auto bracket = prefix.indexOfChar ('[');

    if (bracket >= 0 && bracket < nodePartEnd)
        nodePartEnd = bracket;

    if (nodePartEnd >= excess)
        return prefix.substring (0, nodePartEnd - excess) + prefix.substring (nodePartEnd);

    // The name part is shorter than the excess, so the last 26 characters are kept, favouring the
    // parameter id.
    return prefix.substring (excess);
}

//==============================================================================
float ParamMapper::mapSourceValue (const TargetEntry& entry, float sourceValue) const
{
    // sourceValue is in the source's own units and is limited to its range before being
    // normalised.
    const auto& sourceRange = sourceParameter->getNormalisableRange();
    const auto n = clamp0To1 (sourceParameter->convertTo0to1 (juce::jlimit (sourceRange.start, sourceRange.end, sourceValue)));
    const auto u = bend (n, skewParameter->get(), bipolar);

    const auto low = entry.minParameter->get();
    const auto high = entry.maxParameter->get();
    const auto skew = entry.skewParameter->get();
    const auto symmetric = (entry.flags & bipolarSkew) != 0;

    float result;

    // Equal ends are handled first because NormalisableRange needs its end above its start.
    if (juce::approximatelyEqual (low, high))
    {
        result = (low + high) / 2.0f;
    }
    else if ((entry.flags & customCurve) != 0)
    {
        // One formula serves rising and falling ranges, and bipolarSkew has no effect here. Low
        // 0.8, high 0.2, skew 0.5 and u = 0.25 give p = 0.0625 and a result of 0.7625.
        auto p = clamp0To1 (u);

        if (skew != 1.0f && p > 0.0f)
            p = std::exp (std::log (p) / skew);

        result = low + (high - low) * p;
    }
    else if (high > low)
    {
        // Low 0.2, high 0.8, skew 0.5 and u = 0.5 give 0.2 + 0.6 * 0.25 = 0.35. The falling branch
        // swaps the ends and mirrors u: low 0.8, high 0.2, skew 1 and u = 0.25 give 0.2 + 0.6 *
        // 0.75 = 0.65.
        result = juce::NormalisableRange<float> (low, high, 0.0f, skew, symmetric).convertFrom0to1 (clamp0To1 (u));
    }
    else
    {
        // A falling range keeps its skew measured from the max end.
        result = juce::NormalisableRange<float> (high, low, 0.0f, skew, symmetric).convertFrom0to1 (clamp0To1 (1.0f - u));
    }

    if ((entry.flags & clampToFloorCeil) != 0 && entry.floorParameter != nullptr && entry.ceilParameter != nullptr)
    {
        const auto floor = entry.floorParameter->get();
        const auto ceil = entry.ceilParameter->get();
        // Sorting the two limits keeps the interval valid when floor is set above ceiling: 0.7 and
        // 0.3 still limit to 0.3..0.7.
        result = juce::jlimit (juce::jmin (floor, ceil), juce::jmax (floor, ceil), result);
    }

    return result;
}

float ParamMapper::sourceValueForTarget (const TargetEntry& entry, float normalisedTargetValue) const
{
    const auto low = entry.minParameter->get();
    const auto high = entry.maxParameter->get();
    const auto skew = entry.skewParameter->get();
    const auto symmetric = (entry.flags & bipolarSkew) != 0;
    const auto h = normalisedTargetValue;

    float c;

    // A flat range gives the same target value for every source value, and the custom curve is not
    // inverted, so both take the midpoint. Otherwise low 0.2, high 0.8, skew 0.5 and h = 0.35 give
    // 0.25^0.5 = 0.5. Floor and ceiling play no part.
    if (juce::approximatelyEqual (low, high) || (entry.flags & customCurve) != 0)
        c = 0.5f;
    else if (low < high)
        c = unbend (clamp0To1 ((juce::jlimit (low, high, h) - low) / (high - low)), skew, symmetric);
    else
        c = 1.0f - unbend (clamp0To1 ((juce::jlimit (high, low, h) - high) / (low - high)), skew, symmetric);

    // The global skew was applied first on the way out, so it is undone last. The result is in the
    // source's own units.
    const auto n = unbend (clamp0To1 (c), skewParameter->get(), bipolar);
    return sourceParameter->convertFrom0to1 (n);
}

//==============================================================================
void ParamMapper::parameterValueChanged (int, float)
{
    // The arguments are ignored because source and own parameters share this callback. While
    // disabled, the targets keep their last values.
    if (enableParameter->get())
        updateTargets();
}

void ParamMapper::updateTargets()
{
    const auto sourceValue = sourceParameter->convertFrom0to1 (sourceParameter->getValue());

    for (const auto& entry : targets)
    {
        const auto value = mapSourceValue (entry, sourceValue);
        // The mapped value is already normalised, as min and max are. A target must not be the
        // source or one of the mapper's own parameters, since this message would lead straight
        // back into updateTargets.
        entry.parameter->setValue (value);
        entry.parameter->sendValueChangedMessageToListeners (value);
    }
}
} // namespace kelp
