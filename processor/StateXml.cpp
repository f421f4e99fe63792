/*
 * Turns the processor's parameters, current preset and instance group into XML and back, and
 * checks the values it reads before the parameters get them. For saving, writeParameters builds
 * the document and writePresetAndGroup adds to it. For loading, parseStateBytes unpacks a binary
 * state block, and readParameters corrects the value texts inside the document it is given, makes
 * a value tree of it and replaces the whole parameter state. readPresetAndGroup then handles the
 * two remaining elements. Because readParameters changes its document and a value tree holds no
 * text, withoutText supplies a copy to work on.
 */
#include "processor/StateXml.h"

#include "graph/ParameterText.h"
#include "graph/UntrustedXml.h"
#include "graph/XmlChildren.h"
#include "presets/InstanceGroupManager.h"
#include "processor/OrvoAudioProcessor.h"

#include <cmath>
#include <limits>

namespace
{
/** A value that a parameter can take without becoming NaN or infinite. */
bool isFiniteNumberText (const juce::String& text)
{
    // No finite float needs more than nine digits of exponent.
    const auto exponent = text.fromFirstOccurrenceOf ("e", false, true).trimCharactersAtStart ("+-").trimCharactersAtStart ("0");

    // Leading zeros were trimmed, so 1e0000000005 counts as one digit and passes, while
    // 1e1234567890 has ten and is refused before it is parsed.
    if (exponent.initialSectionContainingOnly ("0123456789").length() > 9)
        return false;

    const auto value = kelp::doubleFromText (text);
    // The limit is that of a float, not a double: 1e39 is finite as a double but would become
    // infinite in a float parameter.
    return std::isfinite (value) && std::abs (value) <= (double) std::numeric_limits<float>::max();
}

void removeTextElements (juce::XmlElement& xml)
{
    // A value tree has no text: JUCE would turn each into an invalid child.
    xml.deleteAllTextElements();

    for (auto* child : xml.getChildIterator())
        removeTextElements (*child);
}

/** JUCE's restore passes over a parameter whose plain value already equals the restored
    one, though its raw value may differ (a switch set to 0.9 where 1 was saved) or may have
    been set without telling the state. Every parameter takes the restored value exactly;
    listeners hear of it only when its meaning changed. */
void settleOnRestoredValues (OrvoAudioProcessor& processor)
{
    auto& state = *processor.getParameterState();

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto* restored = ranged != nullptr ? state.getRawParameterValue (ranged->paramID) : nullptr;

        if (restored == nullptr)
            continue;

        const auto plain = restored->load();
        const auto normalised = ranged->convertTo0to1 (plain);

        if (ranged->getValue() == normalised)
            continue;

        // A switch at 0.9 reads as 1, which equals a restored 1, so 1.0 is written quietly; at 0.2
        // it reads as 0 and the listeners are told.
        if (ranged->convertFrom0to1 (ranged->getValue()) == plain)
            ranged->setValue (normalised);
        else
            ranged->setValueNotifyingHost (normalised);
    }
}

/** The parameter's current plain value as state text. */
juce::String currentValueText (const juce::RangedAudioParameter& parameter)
{
    // readParameters puts this in place of a value that is not finite, so that the parameter stays
    // where it is.
    return juce::String ((double) parameter.convertFrom0to1 (parameter.getValue()));
}
} // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> StateXml::writeParameters (OrvoAudioProcessor& processor, StateXmlMode mode)
{
    auto xml = processor.getParameterState()->copyState().createXml();

    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement> ("Orvo");

    xml->setAttribute ("pluginName", processor.getName());
    xml->setAttribute ("pluginVersion", OrvoAudioProcessor::stateVersionCode);

    const auto& parameters = processor.getParameters();

    for (int index = 0; index < parameters.size(); ++index)
    {
        auto* parameter = parameters.getUnchecked (index);
        const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter);

        if (withId == nullptr)
            continue;

        auto* element = xml->getChildByAttribute ("id", withId->paramID);

        if (element == nullptr)
            continue;

        if (mode == StateXmlMode::preset && ! processor.isParameterSavedInPreset (index))
        {
            xml->removeChildElement (element, true);
            continue;
        }

        auto text = element->getStringAttribute ("value");
        bool filledIn = false;

        // Without a saved value the default stands in, in plain units, before the conversion to
        // state text.
        if (text.isEmpty())
        {
            if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            {
                text = juce::String ((double) ranged->convertFrom0to1 (ranged->getDefaultValue()));
                filledIn = true;
            }
        }

        const auto result = processor.valueToStateText (*parameter, text, mode);

        // filledIn matters when the conversion returns the default's text unchanged: result equals
        // text, yet the element still has no value.
        if (filledIn || result != text)
            element->setAttribute ("value", result);
    }

    // readParameters loads a whole document into the state, so a PRESET element of an earlier load
    // can come back in the copy. Left in, it would stand beside the one that writePresetAndGroup
    // adds.
    kelp::removeChildrenIgnoringCase (*xml, "PRESET");
    return xml;
}

void StateXml::writePresetAndGroup (OrvoAudioProcessor& processor, juce::XmlElement& document)
{
    auto* presetElement = document.createNewChildElement ("PRESET");

    if (auto* presets = processor.getPresetManager())
    {
        const auto entry = presets->getPresetEntry (presets->getCurrentPresetId());
        presetElement->setAttribute ("group", entry.group);
        presetElement->setAttribute ("name", entry.name);
        presetElement->setAttribute ("modified", presets->isPresetModified() ? 1 : 0);
    }

    kelp::removeChildrenIgnoringCase (document, "INSTANCEGROUP");
    document.createNewChildElement ("INSTANCEGROUP")
        ->setAttribute ("group", InstanceGroupManager::getInstance()->getGroupIndex (&processor));
}

//==============================================================================
juce::XmlElement StateXml::withoutText (const juce::XmlElement& document)
{
    juce::XmlElement copy (document);
    removeTextElements (copy);
    return copy;
}

void StateXml::readParameters (OrvoAudioProcessor& processor, juce::XmlElement& document, StateXmlMode mode)
{
    // A document without a version counts as version 0; stateTextToValue gets the number with each
    // value it converts.
    const auto version = document.hasAttribute ("pluginVersion")
                             ? kelp::atoiSaturating (document.getStringAttribute ("pluginVersion"))
                             : 0;

    const auto& parameters = processor.getParameters();

    for (auto* parameter : parameters)
    {
        const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter);

        if (withId == nullptr)
            continue;

        // Every element with the id, not just the first: JUCE applies each of them in turn.
        for (auto* element : document.getChildIterator())
        {
            if (! element->compareAttribute ("id", withId->paramID))
                continue;

            const auto text = element->getStringAttribute ("value");
            auto result = processor.stateTextToValue (*parameter, text, mode, version);

            // A NaN or infinite value would reach the parameter and every node behind it.
            if (! isFiniteNumberText (result))
                if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
                    result = currentValueText (*ranged);

            if (result != text)
                element->setAttribute ("value", result);
        }
    }

    auto newState = juce::ValueTree::fromXml (document);
    auto& parameterState = *processor.getParameterState();

    // Parameters that a preset must not touch get their current entry in place of the document's,
    // because replaceState below swaps the whole tree.
    if (mode == StateXmlMode::preset)
    {
        // Taken now, not the tree's cached copy: that can lag behind a parameter just set.
        const auto current = parameterState.copyState();

        for (int index = 0; index < parameters.size(); ++index)
        {
            const auto* withId =
                dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameters.getUnchecked (index));

            if (withId == nullptr || processor.isParameterLoadedFromPreset (index))
                continue;

            // The search starts over after each removal until no child has the id, so duplicates
            // go too.
            for (auto child = newState.getChildWithProperty ("id", withId->paramID); child.isValid();
                 child = newState.getChildWithProperty ("id", withId->paramID))
                newState.removeChild (child, nullptr);

            // A value tree node can have just one parent, so the entry is copied before it is
            // added here.
            if (const auto kept = current.getChildWithProperty ("id", withId->paramID); kept.isValid())
                newState.appendChild (kept.createCopy(), nullptr);
        }
    }

    // The order matters: settleOnRestoredValues compares the parameters with the raw values that
    // replaceState has just set.
    parameterState.replaceState (newState);
    settleOnRestoredValues (processor);
}

void StateXml::readPresetAndGroup (OrvoAudioProcessor& processor, const juce::XmlElement& document)
{
    auto* presets = processor.getPresetManager();

    if (const auto* presetElement = kelp::findChildIgnoringCase (document, "PRESET");
        presetElement != nullptr && presets != nullptr)
    {
        const auto entry = presets->findPreset (presetElement->getStringAttribute ("group"),
                                                presetElement->getStringAttribute ("name"));

        // With id 0, the result for a preset that was not found, the current preset stays. A
        // missing "modified" attribute counts as modified.
        if (entry.id != 0)
            presets->setCurrentPresetWithoutChangingParameters (entry.id,
                                                                presetElement->getBoolAttribute ("modified", true));
    }

    auto* groups = InstanceGroupManager::getInstance();

    if (const auto* groupElement = kelp::findChildIgnoringCase (document, "INSTANCEGROUP");
        groupElement != nullptr && groupElement->hasAttribute ("group"))
    {
        const auto group = kelp::atoiSaturating (groupElement->getStringAttribute ("group"));

        if (group >= 0 && group < InstanceGroupManager::numGroups)
        {
            groups->joinGroup (&processor, group, false);
            return;
        }
    }

    // Reached when the document names no group or one out of range, so that an old membership does
    // not outlast the load.
    groups->leaveGroup (&processor);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> StateXml::parseStateBytes (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"

    // Eight header bytes, the magic and then the length, must be followed by at least one byte of
    // text.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return nullptr;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    // Read as signed, so a length of 0x80000000 or more turns negative and is refused below; 64
    // bits keep 8 + length from overflowing.
    const auto length = (juce::int64) (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    // A 20-byte block leaves 12: length 12 fills it, length 11 passes if the last byte is 0, and
    // length 13 is refused. The byte after the text is looked at just when length is below 12, so
    // the read stays inside the block.
    const auto available = (juce::int64) sizeInBytes - 8;

    // A block cut short, or a length that ends inside the text, would apply part of a state.
    if (length <= 0 || length > available || (length < available && bytes[8 + length] != 0))
        return nullptr;

    const auto* text = bytes + 8;

    if (! kelp::isCompleteUtf8WithoutZeros (text, (int) length))
        return nullptr;

    return kelp::parseUntrustedXml (juce::String::fromUTF8 (reinterpret_cast<const char*> (text), (int) length));
}
