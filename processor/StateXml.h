#pragma once

#include "presets/PluginInstance.h"

class OrvoAudioProcessor;

/*  The processor's state document and the host's bytes around it.

    The document: root "Orvo" with "pluginName" and "pluginVersion", a "PARAM" element
    (id, value) per host parameter, choice values stored by name (the processor's
    valueToStateText and stateTextToValue hooks). The host's form adds the current preset
    ("PRESET": group, name, modified) and the instance group ("INSTANCEGROUP": group, -1
    for none); the preset form leaves out the parameters that presets do not store.

    The bytes: JUCE's binary wrapper ("VC2!", length, text, a zero byte). Saved state is
    untrusted: bytes that are not exactly such a block of well-formed text are ignored as a
    whole; inside a document, a value that is not a finite number keeps the parameter's
    current value.

    Message thread or the host's state thread; no lock is taken here.
*/
struct StateXml
{
    /** The parameters as a new document of the given form, without "PRESET" and
        "INSTANCEGROUP". */
    static std::unique_ptr<juce::XmlElement> writeParameters (OrvoAudioProcessor& processor, StateXmlMode mode);

    /** Adds the host form's "PRESET" and "INSTANCEGROUP" elements. */
    static void writePresetAndGroup (OrvoAudioProcessor& processor, juce::XmlElement& document);

    /** The document as the readers take it: a copy without text elements (a value tree
        has no text, and JUCE would turn each into an invalid child). */
    static juce::XmlElement withoutText (const juce::XmlElement& document);

    /** Sets the parameters from the "PARAM" elements, matched by id. In preset form the
        parameters that presets do not load keep their values. The values written into the
        document are the ones applied. */
    static void readParameters (OrvoAudioProcessor& processor, juce::XmlElement& document, StateXmlMode mode);

    /** Makes the preset named by "PRESET" current, when the preset manager knows it, and
        joins the group of "INSTANCEGROUP" (or leaves any group without one). */
    static void readPresetAndGroup (OrvoAudioProcessor& processor, const juce::XmlElement& document);

    /** The document inside a block of saved state bytes, or null when the block is not
        exactly what the host form's writer gives: the magic "VC2!", a length that the bytes
        hold, valid UTF-8 text of that length without zero bytes, followed by nothing or a
        zero byte, and well-formed enough for the parser (it must end its last tag). Refused
        too, as JUCE's parser would hang or overflow its stack on them: a processing
        instruction after the leading declaration, and text with more than
        kelp::maximumUntrustedXmlTags tags. Any thread. */
    static std::unique_ptr<juce::XmlElement> parseStateBytes (const void* data, int sizeInBytes);
};
