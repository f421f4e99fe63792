#pragma once

#include "presets/PlatformFolders.h"
#include "presets/PresetManager.h"
#include "presets/ProcessWideServices.h"

#include <optional>

namespace lumeno::test
{
/** A fresh temporary folder (its name random, as test processes start side by side and
    would otherwise pick the same one) that every product folder points into (PlatformFolders'
    override) for the fixture's life, and a hold on the process-wide services, so that the
    settings file and the preset folder watcher made during the test use that folder and
    are deleted when the test ends. Declare processors after it: they must go first. */
class TemporaryPresetFolders
{
public:
    TemporaryPresetFolders()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("lumeno-presets-" + juce::String::toHexString (juce::Random().nextInt64()), {}, false)),
          folderOverride (root)
    {
        services.emplace();
    }

    ~TemporaryPresetFolders()
    {
        releaseServices();
        root.deleteRecursively();
    }

    /** Drops the fixture's hold: the services go once no processor is left either. */
    void releaseServices() { services.reset(); }

    juce::File factoryFolder() const { return PresetManager::getPresetBaseFolder(); }
    juce::File userFolder() const    { return PresetManager::getUserPresetsFolder(); }

    /** Writes the text into the file, creating its folders. The file appears whole, as
        another program saving it would make it appear: written beside the root, then moved
        in (juce::File::replaceWithText leaves a temporary file next to the target, which a
        scan may see). */
    juce::File write (const juce::File& file, const juce::String& text) const
    {
        file.getParentDirectory().createDirectory();
        const auto staged = root.getSiblingFile (root.getFileName() + "-staged");
        staged.replaceWithText (text);
        staged.moveFileTo (file);
        return file;
    }

    /** A preset document: root "Orvo", one PARAM per (id, value), a METADATA element
        first when an author or tags are given. */
    static juce::String presetText (std::initializer_list<std::pair<const char*, const char*>> params,
                                    const juce::String& author = {}, const juce::StringArray& tags = {})
    {
        juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Orvo pluginName=\"Lumeno\">\r\n");

        if (author.isNotEmpty() || ! tags.isEmpty())
        {
            text << "  <METADATA author=\"" << author << "\">";

            for (const auto& tag : tags)
                text << "<tag name=\"" << tag << "\"/>";

            text << "</METADATA>\r\n";
        }

        for (const auto& [id, value] : params)
            text << "  <PARAM id=\"" << id << "\" value=\"" << value << "\"/>\r\n";

        return text + "</Orvo>\r\n";
    }

    const juce::File root;

private:
    PlatformFolders::ScopedOverride folderOverride;
    std::optional<ProcessWideServices::InstanceReference> services;
};
} // namespace lumeno::test
