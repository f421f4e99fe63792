/*
 * Turns a byte string into one change in the preset folders and reports the first rule that the
 * preset list or the processor then breaks, or an empty string. The first byte chooses the file,
 * the way of scanning and whether to delete at the end; the rest is the file's content. run writes
 * the file, scans, compares the list with the disk, loads the preset and may remove it, while
 * runUnreadable swaps in something that must be refused. Processor and folders persist between
 * inputs, so each one starts from what the last left behind.
 */
#include "support/PresetFolderInputRunner.h"

#include "presets/PresetDirectoryWatcher.h"
#include "presets/PresetManager.h"
#include "support/FuzzInputSupport.h"
#include "support/StateInvariants.h"

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
PresetDirectoryWatcher& watcher() { return *PresetDirectoryWatcher::getInstance(); }

// The join means the scan has finished on return, but messages it posted still wait until the
// calling thread dispatches them.
void scanOnAnotherThread()
{
    std::thread ([] { watcher().update(); }).join();
}

/** Every preset file below both preset folders. */
std::set<juce::File> presetFilesOnDisk()
{
    std::set<juce::File> files;

    // Collected straight from the disk, so the manager's list is checked against a separate
    // source. Linked folders are not entered.
    for (const auto& folder : watcher().getFolders())
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            if (PresetManager::isPresetFile (file) && PresetFiles::isThere (file))
                files.insert (file);

    return files;
}

/** Removes whatever is at the path. Not juce::File's deleteFile alone, which takes a
    socket for a folder and fails to remove it. */
void removeItem (const juce::File& item)
{
    struct stat info;

    // lstat looks at a link itself, not its target, so a link is unlinked and what it points to
    // survives.
    if (::lstat (item.getFullPathName().toRawUTF8(), &info) != 0)
        return;

    if (S_ISDIR (info.st_mode))
        item.deleteRecursively();
    else
        ::unlink (item.getFullPathName().toRawUTF8());
}

/** Whether something that is not a regular file (or a link) is at the path. */
bool holdsSomethingElse (const juce::File& item)
{
    struct stat info;
    // Links count as replaceable, like regular files. A missing item gives false.
    return ::lstat (item.getFullPathName().toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode) && ! S_ISLNK (info.st_mode);
}

// A snapshot in parameter order. Two snapshots are compared exactly, so even a tiny change counts.
std::vector<float> parameterValues (juce::AudioProcessor& processor)
{
    std::vector<float> values;

    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());

    return values;
}
} // namespace

// The random name keeps runs apart. The folder override is in place before the processor
// initialises, and the timer is stopped so that scans and loads happen when an input asks for
// them.
PresetFolderInputRunner::PresetFolderInputRunner()
    : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getNonexistentChildFile ("lumeno-preset-input-" + juce::String::toHexString (juce::Random().nextInt64()), {}, false)),
      folderOverride (root)
{
    root.getChildFile ("staging").createDirectory();
    processor.init();
    processor.stopTimer();
    savedStateChanges.emplace (processor);
}

PresetFolderInputRunner::~PresetFolderInputRunner()
{
    savedStateChanges.reset();
    // Takes the staging folder and anything left set aside along with the presets.
    root.deleteRecursively();
}

juce::File PresetFolderInputRunner::chooseFile (juce::uint8 choice) const
{
    // Bits 0 and 1 give the kind of input, bit 2 the folder and bits 3 and 4 the name. For 0x0c
    // the kind is 0, the side is the preset base folder and the name index is 1, so the file is
    // Group/Fuzz.veskpr there.
    const auto side = (choice & 4) != 0 ? PresetManager::getPresetBaseFolder() : PresetManager::getUserPresetsFolder();

    switch (choice & 3)
    {
        // Kind 1 is the one run hands to runUnreadable, and it can strike preset files as well as
        // the two XML files.
        case 1:
            switch ((choice >> 3) & 3)
            {
                case 0:  return side.getChildFile ("Fuzz.veskpr");
                case 1:  return side.getChildFile ("Group").getChildFile ("Fuzz.veskpr");
                case 2:  return side.getChildFile ("favorites.xml");
                default: return side.getChildFile ("Quick Load").getChildFile ("index.xml");
            }

        case 2:  return side.getChildFile ("favorites.xml");
        case 3:  return side.getChildFile ("Quick Load").getChildFile ("index.xml");
        default: break;
    }

    // Kind 0 is left: ordinary preset files, including one inside Quick Load and one with the
    // other extension.
    switch ((choice >> 3) & 3)
    {
        case 0:  return side.getChildFile ("Fuzz.veskpr");
        case 1:  return side.getChildFile ("Group").getChildFile ("Fuzz.veskpr");
        case 2:  return side.getChildFile ("Quick Load").getChildFile ("Fuzz.veskpr");
        default: return side.getChildFile ("Legacy.ORVOPR");
    }
}

void PresetFolderInputRunner::scan (juce::uint8 choice, const juce::File& file)
{
    // Bit 6 takes precedence over bit 5. The file vanishes for one scan on another thread and is
    // back before any message is dispatched, so the disappearance and the return are delivered
    // together.
    if ((choice & 0x40) != 0)
    {
        const auto aside = root.getChildFile ("aside");

        // If the move fails, only the scan below takes place.
        if (file.moveFileTo (aside))
        {
            scanOnAnotherThread();
            aside.moveFileTo (file);
        }

        watcher().update();
    }
    else if ((choice & 0x20) != 0)
    {
        scanOnAnotherThread();
    }
    else
    {
        watcher().update();
    }

    // Whatever was posted, by these scans or by the watcher's own thread meanwhile, arrives.
    lumeno::test::dispatchPostedMessages();
}

juce::String PresetFolderInputRunner::run (const void* data, size_t size)
{
    // Delivers what is still queued from earlier, so it is not mistaken for an effect of this
    // input.
    lumeno::test::dispatchPostedMessages();

    // An empty input counts as choice 0 with no content, which writes an empty Fuzz.veskpr to the
    // user folder.
    const auto choice = size > 0 ? static_cast<const juce::uint8*> (data)[0] : (juce::uint8) 0;
    const auto file = chooseFile (choice);
    const auto* content = size > 0 ? static_cast<const char*> (data) + 1 : nullptr;

    // What an earlier input left at the path that no file can replace makes way.
    if (holdsSomethingElse (file))
        removeItem (file);

    if ((choice & 3) == 1)
        return runUnreadable (choice, content, size > 0 ? size - 1 : 0);

    if (! lumeno::test::writeWhole (file, content, size > 0 ? size - 1 : 0, root.getChildFile ("staging")))
        return "the input could not be written";

    scan (choice, file);

    if (auto broken = brokenListRule(); broken.isNotEmpty())
        return "after the scan: " + broken;

    // The XML files are only scanned; loading applies to preset files.
    if (PresetManager::isPresetFile (file))
        if (auto broken = load (file); broken.isNotEmpty())
            return broken;

    if ((choice & 0x80) != 0)
        return remove (file);

    return {};
}

// Puts a regular file in place and scans it, then swaps it for something else without scanning.
// The list therefore still offers the preset when the load is tried, and the load itself has to
// refuse it.
juce::String PresetFolderInputRunner::runUnreadable (juce::uint8 choice, const char* content, size_t size)
{
    const auto file = chooseFile (choice);

    if (! lumeno::test::writeWhole (file, content, size, root.getChildFile ("staging")))
        return "the input could not be written";

    scan (choice, file);

    if (auto broken = brokenListRule(); broken.isNotEmpty())
        return "before the file became unreadable: " + broken;

    // The first content byte also picks the replacement; without content it is a FIFO.
    const auto kind = size > 0 ? (juce::uint8) content[0] & 3 : 0;
    const auto path = file.getFullPathName();
    // The path must be free, since mkfifo and bind both fail on an existing item.
    removeItem (file);
    auto made = false;

    switch (kind)
    {
        case 0:
            // Opening a FIFO for reading normally blocks until a writer appears, so a loader that
            // opened it plainly would hang here.
            made = ::mkfifo (path.toRawUTF8(), 0600) == 0;
            break;

        case 1:
            made = file.createDirectory().wasOk();
            break;

        case 2:
        {
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const auto descriptor = ::socket (AF_UNIX, SOCK_STREAM, 0);

            // The byte count leaves out the terminator, so the strict comparison keeps room for
            // it; the zeroed address supplies it. A 108-byte sun_path takes paths of up to 107
            // bytes.
            if (descriptor >= 0 && (size_t) path.getNumBytesAsUTF8() < sizeof (address.sun_path))
            {
                std::memcpy (address.sun_path, path.toRawUTF8(), path.getNumBytesAsUTF8());
                made = ::bind (descriptor, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
            }

            // Closing the descriptor leaves the socket's entry in the folder, which is what the
            // load must meet.
            if (descriptor >= 0)
                ::close (descriptor);

            // A path too long for a socket gets a FIFO.
            made = made || ::mkfifo (path.toRawUTF8(), 0600) == 0;
            break;
        }

        default:
            // truncate extends the file to one byte above the limit without that much data being
            // written.
            made = lumeno::test::writeWhole (file, content, size, root.getChildFile ("staging"))
                   && ::truncate (path.toRawUTF8(), (off_t) PresetFiles::maximumBytes + 1) == 0;
            break;
    }

    if (! made)
        return "the unreadable file could not be made";

    if (PresetManager::isPresetFile (file))
    {
        int id = 0;

        // Built-in entries are skipped because they stand for no file. The id stays 0 when the
        // file is not listed, and the load is then not tried.
        for (const auto& entry : manager().getPresets())
            if (! entry.isBuiltIn && juce::File (entry.path) == file)
                id = entry.id;

        if (id != 0)
        {
            // Taken before the attempt, to show that a refusal leaves the parameters and the
            // current preset alone.
            const auto before = parameterValues (processor);
            const auto current = manager().getCurrentPresetId();

            if (manager().setCurrentPreset (id, false))
                return "a preset that is no regular file within the size limit was loaded";

            if (parameterValues (processor) != before || manager().getCurrentPresetId() != current)
                return "a refused load changed a parameter or the current preset";
        }
    }

    // Now the watcher gets to see the replacement, and the list must match the disk again.
    scan (choice, file);

    if (auto broken = brokenListRule(); broken.isNotEmpty())
        return "after the scan: " + broken;

    if ((choice & 0x80) != 0)
        return remove (file);

    return {};
}

// Returns a description of the first broken rule, or an empty string. It needs the posted messages
// dispatched beforehand, as the list is compared with the disk as it is now.
juce::String PresetFolderInputRunner::brokenListRule()
{
    const auto& presets = manager().getPresets();

    if (presets.isEmpty() || presets[0].id != PresetManager::defaultPresetId || ! presets[0].isBuiltIn || presets[0].name != "Default")
        return "\"Default\" is not first";

    std::set<int> ids;
    std::set<juce::File> listed;

    for (int i = 0; i < presets.size(); ++i)
    {
        const auto& entry = presets.getReference (i);

        if (! ids.insert (entry.id).second)
            return "id " + juce::String (entry.id) + " is listed twice";

        // Only the first entry may be built in; the others need an id in the range for files.
        if (i > 0 && (entry.isBuiltIn || entry.id < PresetManager::firstFilePresetId))
            return "another built-in entry: " + entry.name;

        if (i > 0 && ! listed.insert (juce::File (entry.path)).second)
            return "a file is listed twice: " + entry.path;
    }

    // Compared in both directions: the first loop finds files the list missed, the second finds
    // entries whose file has gone.
    const auto onDisk = presetFilesOnDisk();

    for (const auto& file : onDisk)
        if (listed.count (file) == 0)
            return "a preset file on disk is not listed: " + file.getFullPathName();

    for (const auto& file : listed)
        if (onDisk.count (file) == 0)
            return "a preset is listed without its file: " + file.getFullPathName();

    if (ids.count (manager().getCurrentPresetId()) == 0)
        return "the current preset is not listed";

    return {};
}

// Loads the listed preset for the file and checks either outcome. Accepted, it must be current and
// unmodified; refused, it must leave the parameters, current preset and modified flag as they
// were.
juce::String PresetFolderInputRunner::load (const juce::File& file)
{
    int id = 0;

    for (const auto& entry : manager().getPresets())
        if (! entry.isBuiltIn && juce::File (entry.path) == file)
            id = entry.id;

    const auto before = parameterValues (processor);
    const auto current = manager().getCurrentPresetId();
    const auto modified = manager().isPresetModified();

    if (manager().setCurrentPreset (id, false))
    {
        if (manager().getCurrentPresetId() != id || manager().isPresetModified())
            return "an accepted load left the preset not current or modified";
    }
    else if (parameterValues (processor) != before || manager().getCurrentPresetId() != current
             || manager().isPresetModified() != modified)
    {
        return "a refused load changed a parameter or the current preset";
    }

    // Checked after refused loads too. The saved state is examined only when a change is reported.
    if (auto broken = lumeno::test::brokenLiveStateInvariant (processor); broken.isNotEmpty())
        return "after a load: " + broken;

    if (savedStateChanges->hasChanged())
        if (auto broken = lumeno::test::brokenSavedStateInvariant (processor); broken.isNotEmpty())
            return "after a load: " + broken;

    return {};
}

juce::String PresetFolderInputRunner::remove (const juce::File& file)
{
    // Read before the file goes, because the scan afterwards takes its entry off the list.
    const auto wasCurrent = juce::File (manager().getPresetEntry (manager().getCurrentPresetId()).path) == file;

    removeItem (file);
    watcher().update();
    lumeno::test::dispatchPostedMessages();

    if (auto broken = brokenListRule(); broken.isNotEmpty())
        return "after a delete: " + broken;

    // Losing the current preset's file must fall back to the default entry, marked as modified.
    if (wasCurrent && (manager().getCurrentPresetId() != PresetManager::defaultPresetId || ! manager().isPresetModified()))
        return "deleting the current preset's file did not make \"Default\" current and modified";

    return {};
}
