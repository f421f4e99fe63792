#include "support/SettingsFileInputRunner.h"

#include "presets/SettingsFile.h"
#include "presets/SettingsFileReader.h"
#include "presets/ProcessWideServices.h"
#include "support/SettingsFileBytes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace
{
using Outcome = SettingsFileReader::Outcome;

/** What JUCE's getIntValue reads without overflowing: an optional minus and at most ten
    digits whose value fits an int. */
bool isStoredInteger (const juce::String& text)
{
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

    if (digits.isEmpty() || digits.length() > 10 || ! digits.containsOnly ("0123456789"))
        return false;

    const auto value = text.getLargeIntValue();
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

bool isHeldAs (const juce::String& key, const juce::String& value)
{
    if (key == SettingsFile::uiScaleKey)
        return isStoredInteger (value);

    if (key == SettingsFile::firstRunKey)
        return value == "0" || value == "1";

    return true;
}

/** `held` with the values read laid over it, as a read must leave them. */
juce::StringPairArray overlay (juce::StringPairArray held, const juce::StringPairArray& read)
{
    for (int i = 0; i < read.size(); ++i)
        if (isHeldAs (read.getAllKeys()[i], read.getAllValues()[i]))
            held.set (read.getAllKeys()[i], read.getAllValues()[i]);

    return held;
}

juce::String describe (const juce::StringPairArray& values)
{
    juce::String text;

    for (int i = 0; i < values.size(); ++i)
        text << values.getAllKeys()[i].quoted() << "=" << values.getAllValues()[i].quoted().substring (0, 40) << " ";

    return text;
}

/** The values held, compared with what they must be. */
juce::String compareHeld (SettingsFile& settings, const juce::StringPairArray& expected)
{
    const auto& held = settings.getAllProperties();

    if (held != expected)
        return "held " + describe (held) + "instead of " + describe (expected);

    for (const auto* key : { SettingsFile::uiScaleKey, SettingsFile::firstRunKey })
        if (held.containsKey (key) && ! isHeldAs (key, held[key]))
            return juce::String ("a damaged ") + key + " is held";

    return {};
}

/** The bytes of the binary forms' content for these values. */
size_t contentSize (const juce::StringPairArray& values)
{
    size_t size = 4;

    for (int i = 0; i < values.size(); ++i)
        size += values.getAllKeys()[i].getNumBytesAsUTF8() + values.getAllValues()[i].getNumBytesAsUTF8() + 2;

    return size;
}

bool somethingAt (const juce::File& file)
{
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
}

bool holdsBytes (const juce::File& file, const void* data, size_t size)
{
    juce::MemoryBlock bytes;

    // Not MemoryBlock's comparison, which hands memcmp a null pointer for empty blocks.
    return file.existsAsFile() && file.loadFileAsData (bytes) && bytes.getSize() == size
           && (size == 0 || std::memcmp (bytes.getData(), data, size) == 0);
}

/** After a read: the file left as it was, or set aside whole with one line said. */
juce::String checkFileAndLines (const juce::File& file, const juce::File& damaged, Outcome outcome,
                                const std::string& lines, const void* data, size_t size)
{
    const auto numLines = std::count (lines.begin(), lines.end(), '\n');

    if (outcome == Outcome::read)
    {
        if (numLines != 0)
            return "a readable file was reported: " + juce::String (lines);

        if (! holdsBytes (file, data, size) || somethingAt (damaged))
            return "a readable file was moved or changed";

        return {};
    }

    if (numLines != 1)
        return "an unreadable file was reported in " + juce::String ((int) numLines) + " lines";

    if (somethingAt (file) || ! holdsBytes (damaged, data, size))
        return "an unreadable file was not set aside whole";

    return {};
}
} // namespace

namespace
{
/** Memory-backed where there is one: every save of the settings file flushes it to disk. */
juce::File fastTemporaryFolder()
{
    const juce::File shared ("/dev/shm");
    return shared.isDirectory() && shared.hasWriteAccess() ? shared : juce::File::getSpecialLocation (juce::File::tempDirectory);
}
} // namespace

SettingsFileInputRunner::SettingsFileInputRunner()
    : root (fastTemporaryFolder()
                .getNonexistentChildFile ("lumeno-settings-input-" + juce::String::toHexString (juce::Random().nextInt64()), {}, false)),
      folderOverride (root),
      file (SettingsFile::getDefaultFile()),
      damaged (SettingsFile::getDamagedFile (file)),
      heldBeforeReload (lumeno::test::compressedSettings (lumeno::test::settingsEntries ({ { SettingsFile::uiScaleKey, "80" },
                                                                                           { SettingsFile::firstRunKey, "0" },
                                                                                           { "other", "kept" } })))
{
    root.createDirectory();
}

SettingsFileInputRunner::~SettingsFileInputRunner()
{
    root.deleteRecursively();
}

juce::String SettingsFileInputRunner::run (const void* data, size_t size)
{
    const auto parsed = SettingsFileReader::parse (data, size);

    if (parsed.outcome == Outcome::missing)
        return "bytes were read as no file";

    if (parsed.values.getAllKeys().contains ({}))
        return "an empty key was read";

    if (parsed.outcome == Outcome::unreadable && parsed.values.size() != 0)
        return "unreadable bytes gave values";

    if (auto broken = firstRead (data, size, parsed); broken.isNotEmpty())
        return "first read: " + broken;

    if (auto broken = reload (data, size, parsed); broken.isNotEmpty())
        return "reload: " + broken;

    return {};
}

juce::String SettingsFileInputRunner::firstRead (const void* data, size_t size, const SettingsFileReader::Result& parsed)
{
    damaged.deleteFile();

    if (! lumeno::test::writeWhole (file, data, size, root))
        return "the input could not be written";

    const ProcessWideServices::InstanceReference instance;

    errors.begin();
    auto& settings = *SettingsFile::getInstance();
    const auto lines = errors.end();

    if (auto broken = checkFileAndLines (file, damaged, parsed.outcome, lines, data, size); broken.isNotEmpty())
        return broken;

    if (auto broken = compareHeld (settings, overlay (juce::StringPairArray (false), parsed.values)); broken.isNotEmpty())
        return broken;

    // Saved in the plug-in's own format, which reads back as what is held. The same values
    // save the same bytes: most inputs hold what the last one held, and a save is costly.
    if (settings.getAllProperties() == lastSaved)
        return {};

    settings.setValue (SettingsFile::uiScaleKey, settings.getIntValue (SettingsFile::uiScaleKey, 100) == 120 ? 80 : 120);
    const auto saved = SettingsFileReader::readFile (file);

    // Values read close to the limit can save a few bytes beyond it: refused as a bomb would be.
    if (saved.outcome == Outcome::unreadable && contentSize (settings.getAllProperties()) > (size_t) SettingsFileReader::maximumBytes)
        return {};

    if (saved.outcome != Outcome::read || saved.values != settings.getAllProperties())
        return "a saved file reads back as " + describe (saved.values) + saved.reason;

    lastSaved = overlay (juce::StringPairArray (false), parsed.values);
    return {};
}

juce::String SettingsFileInputRunner::reload (const void* data, size_t size, const SettingsFileReader::Result& parsed)
{
    damaged.deleteFile();

    // Written as bytes: a save per value would flush each to the disk.
    if (! lumeno::test::writeWhole (file, heldBeforeReload.getData(), heldBeforeReload.getSize(), root))
        return "the settings held could not be written";

    const ProcessWideServices::InstanceReference instance;
    auto& settings = *SettingsFile::getInstance();
    const auto before = settings.getAllProperties();

    if (before.size() != 3)
        return "the settings held were not read";

    if (! lumeno::test::writeWhole (file, data, size, root))
        return "the input could not be written";

    errors.begin();
    settings.reload();
    const auto lines = errors.end();

    if (auto broken = checkFileAndLines (file, damaged, parsed.outcome, lines, data, size); broken.isNotEmpty())
        return broken;

    return compareHeld (settings, overlay (before, parsed.values));
}
