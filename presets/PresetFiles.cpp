/*
 * Reads the XML files kept beside the presets and writes text back without leaving half a file.
 * Reads funnel through readDocumentText, which checks kind, size and markup before readDocument
 * parses; readFavorites and readQuickLoadIndex then pick the usable children out of the document.
 * Both tell a missing file (an empty result) from one that does not parse (no result), so that a
 * caller can keep what it already has in the second case. For saving, fileToSave picks the path
 * and replaceFileWithText puts the text there.
 */
#include "presets/PresetFiles.h"

#include "graph/ParameterText.h"
#include "graph/UntrustedXml.h"

#include <iostream>

std::unique_ptr<juce::XmlElement> PresetFiles::readDocument (const juce::File& file)
{
    return readDocument (file, RegularFile::look (file));
}

std::unique_ptr<juce::XmlElement> PresetFiles::readDocument (const juce::File& file, const RegularFile::Status& looked)
{
    const auto text = readDocumentText (file, looked);
    return text.has_value() ? juce::parseXML (*text) : nullptr;
}

std::optional<juce::String> PresetFiles::readDocumentText (const juce::File& file, const RegularFile::Status& looked)
{
    juce::MemoryBlock bytes;

    // The limit of 4 << 20 is 4194304 bytes, so the size always fits the int cast below.
    if (RegularFile::read (file, looked, (size_t) maximumBytes, bytes) != RegularFile::Outcome::read)
        return std::nullopt;

    // Decoded as juce::File::loadFileAsString decodes (a byte order mark picks UTF-16).
    auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());

    if (! kelp::mayParseUntrustedXml (text))
        return std::nullopt;

    return text;
}

std::optional<PresetFiles::FavoriteSet> PresetFiles::readFavorites (const juce::File& file)
{
    // An empty set here is an answer, not a failure: PresetFolderUpdate::apply passes it to
    // applyFavorites, which clears the flags once the file is deleted.
    if (! isThere (file))
        return FavoriteSet {};

    const auto xml = readDocument (file);

    // A file that vanishes after isThere also ends here, and so counts as unreadable rather than
    // as empty.
    if (xml == nullptr)
        return std::nullopt;

    FavoriteSet favorites;

    for (auto* child : xml->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("Preset"))
            continue;

        const auto group = child->getStringAttribute ("group");
        const auto name = child->getStringAttribute ("name");

        // PresetList::applyFavorites lower-cases its own group and name before the look-up, so
        // both sides must fold case the same way.
        if (group.isNotEmpty() && name.isNotEmpty())
            favorites.insert ({ group.toLowerCase(), name.toLowerCase() });
    }

    return favorites;
}

std::optional<std::vector<PresetFiles::QuickLoadEntry>> PresetFiles::readQuickLoadIndex (
    const juce::File& file, const juce::String& defaultGroup)
{
    std::vector<QuickLoadEntry> entries;

    if (! isThere (file))
        return entries;

    const auto xml = readDocument (file);

    if (xml == nullptr)
        return std::nullopt;

    for (auto* child : xml->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("QuickLoad"))
            continue;

        // A missing slot becomes -1 and is skipped below, as is a written -1; other numbers are
        // passed on unchecked. Only an absent group gets the default: group="" stays empty.
        const auto slot = child->hasAttribute ("slot") ? kelp::atoiSaturating (child->getStringAttribute ("slot")) : -1;
        const auto group = child->hasAttribute ("group") ? child->getStringAttribute ("group") : defaultGroup;
        const auto name = child->getStringAttribute ("name");

        if (slot == -1 || name.isEmpty())
            continue;

        entries.push_back ({ slot, group, name });
    }

    return entries;
}

juce::File PresetFiles::childNamed (const juce::File& folder, const juce::String& fileName)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);
}

juce::File PresetFiles::fileToSave (const juce::File& folder, const juce::String& fileName,
                                    const juce::String& overwrittenPath)
{
    // The existing spelling wins: saving "lead.xml" over "Lead.xml" in the same folder returns
    // "Lead.xml". Whether that file still exists is not checked.
    if (overwrittenPath.isNotEmpty())
        if (const juce::File overwritten (overwrittenPath);
            overwritten.getParentDirectory() == folder && overwritten.getFileName().equalsIgnoreCase (fileName))
            return overwritten;

    const auto typed = childNamed (folder, fileName);

    if (typed.existsAsFile())
        return typed;

    for (const auto& child : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        if (child.getFileName().equalsIgnoreCase (fileName))
            return child;

    return typed;
}

bool PresetFiles::replaceFileWithText (const juce::File& target, const juce::String& text)
{
    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        return false;

    // A random part, so that instances in other processes saving at once never share one;
    // not a preset file's name, so that no scan lists it meanwhile.
    const auto temporary =
        folder.getNonexistentChildFile (".saving-" + juce::String::toHexString (juce::Random().nextInt64()), ".tmp",
                                        false);
    const auto size = text.getNumBytesAsUTF8();
    auto written = false;

    {
        // A tiny buffer makes the write go straight to the file and report a short write,
        // which a buffered flush would not.
        juce::FileOutputStream out (temporary, 16);
        written = out.openedOk() && out.write (text.toRawUTF8(), size);
        // Flushed before the status is read, so that a late write error still counts. The block
        // then closes the stream, which has to happen before the size check and the rename.
        out.flush();
        written = written && out.getStatus().wasOk();
    }

    // The rename comes last, and only once the size on disk equals the bytes meant to be written;
    // until then the target is untouched.
    if (written && temporary.getSize() == (juce::int64) size && temporary.replaceFileIn (target))
        return true;

    temporary.deleteFile();
    return false;
}

void PresetFiles::writeLine (const juce::String& text)
{
    std::cout << text << std::endl; // endl flushes
}
