#pragma once

#include <juce_core/juce_core.h>

/*  Child lookups for documents from other hands (saved states, preset and index files),
    whose tags are matched ignoring case. Any thread.
*/
namespace kelp
{
/** The first direct child whose tag equals the name ignoring case, or null. */
juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& xml, const juce::String& tag);

/** Removes (and deletes) every direct child whose tag equals the name ignoring case. */
void removeChildrenIgnoringCase (juce::XmlElement& xml, const juce::String& tag);
} // namespace kelp
