/*
 * Finds or deletes the direct children of an XML element by tag name, whatever its case, without
 * descending to deeper levels.
 */
#include "graph/XmlChildren.h"

namespace kelp
{
juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& xml, const juce::String& tag)
{
    for (auto* child : xml.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
}

void removeChildrenIgnoringCase (juce::XmlElement& xml, const juce::String& tag)
{
    for (auto* child = xml.getFirstChildElement(); child != nullptr;)
    {
        // Fetched first, because the removal below deletes child and its link to the next one.
        auto* next = child->getNextElement();

        if (child->getTagName().equalsIgnoreCase (tag))
            xml.removeChildElement (child, true);

        child = next;
    }
}
} // namespace kelp
