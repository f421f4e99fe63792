/*
 * Builds the product's folders from three roots, user data, user config and system data, each of
 * which checks the override before it asks the platform. The product folders and the freedesktop
 * trash derive from those roots, so one override moves them all. The override is the only state
 * shared here; it sits behind a mutex and is read afresh on each call, so nothing is cached.
 * Trashing reserves a name with an info file, then moves the item, and withdraws the info file if
 * the move fails.
 */
#include "presets/PlatformFolders.h"

#include <mutex>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
std::mutex overrideMutex;
juce::File overrideFolder;   // under overrideMutex

#if JUCE_LINUX || JUCE_BSD
/** An XDG variable's value when it is an absolute path, else the fallback. */
juce::File xdgFolder (const char* variable, const char* fallback)
{
    const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});

    // An unset variable arrives as an empty string, which is not an absolute path, so it takes the
    // fallback too.
    if (juce::File::isAbsolutePath (value))
        return juce::File (value);

    // The fallbacks start with "~", which juce::File expands to the home folder.
    return juce::File (fallback);
}
#endif

/** Percent-encodes a path for a .trashinfo "Path" line: every byte outside the unreserved
    characters and "/" becomes %XX. */
juce::String encodeTrashInfoPath (const juce::String& path)
{
    juce::String result;
    const auto utf8 = path.toRawUTF8();

    for (auto* p = utf8; *p != 0; ++p)
    {
        // Unsigned, so that a byte above 0x7F stays in 128 to 255; as a negative char it would
        // turn into a hex number of eight digits.
        const auto c = (unsigned char) *p;

        // The 0x80 limit keeps only ASCII letters and digits: a space becomes %20, and "é", two
        // bytes in UTF-8, becomes %C3%A9.
        if (juce::CharacterFunctions::isLetterOrDigit ((char) c) && c < 0x80)
            result << (char) c;
        else if (c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
            result << (char) c;
        else
            result << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
    }

    return result;
}
} // namespace

//==============================================================================
void PlatformFolders::setOverrideFolder (const juce::File& folder)
{
    const std::lock_guard<std::mutex> sl (overrideMutex);
    overrideFolder = folder;
}

juce::File PlatformFolders::getOverrideFolder()
{
    const std::lock_guard<std::mutex> sl (overrideMutex);
    // The copy is made while the lock is held, so a caller's File is unaffected by a later change
    // of the override.
    return overrideFolder;
}

juce::File PlatformFolders::getUserDataFolder()
{
    // One copy serves both the test and the result, so an override removed in between cannot yield
    // a path built on an empty File.
    if (const auto root = getOverrideFolder(); root != juce::File())
        return root.getChildFile ("user-data");

   #if JUCE_MAC || JUCE_IOS
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Application Support");
   #elif JUCE_LINUX || JUCE_BSD
    return xdgFolder ("XDG_DATA_HOME", "~/.local/share");
   #else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #endif
}

juce::File PlatformFolders::getUserConfigFolder()
{
    if (const auto root = getOverrideFolder(); root != juce::File())
        return root.getChildFile ("user-config");

   #if JUCE_LINUX || JUCE_BSD
    return xdgFolder ("XDG_CONFIG_HOME", "~/.config");
   #else
    // Reached only without an override; under one, configuration and data stay in separate folders
    // on every platform.
    return getUserDataFolder();
   #endif
}

juce::File PlatformFolders::getSystemDataFolder()
{
    if (const auto root = getOverrideFolder(); root != juce::File())
        return root.getChildFile ("system-data");

   #if JUCE_MAC || JUCE_IOS
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory).getChildFile ("Application Support");
   #elif JUCE_LINUX || JUCE_BSD
    auto dirs = juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {}), ":", {});
    // Stray colons, as in "/a::/b", leave empty tokens.
    dirs.removeEmptyStrings();

    juce::Array<juce::File> candidates;

    for (const auto& dir : dirs)
        if (juce::File::isAbsolutePath (dir))
            candidates.add (juce::File (dir));

    // Also reached when the variable is set but holds no absolute path. The order matters, as the
    // search below takes the first match.
    if (candidates.isEmpty())
        candidates = { juce::File ("/usr/local/share"), juce::File ("/usr/share") };

    // The first one that has the product installed, else the most important one.
    for (const auto& candidate : candidates)
        if (candidate.getChildFile (makerFolderName).getChildFile (productFolderName).isDirectory())
            return candidate;

    // Nothing is installed in any candidate; with the default list this gives /usr/local/share.
    // The list is never empty here.
    return candidates.getFirst();
   #else
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
   #endif
}

juce::File PlatformFolders::getUserProductDataFolder()
{
    return getUserDataFolder().getChildFile (makerFolderName).getChildFile (productFolderName);
}

juce::File PlatformFolders::getUserProductConfigFolder()
{
    return getUserConfigFolder().getChildFile (makerFolderName).getChildFile (productFolderName);
}

juce::File PlatformFolders::getSystemProductDataFolder()
{
    return getSystemDataFolder().getChildFile (makerFolderName).getChildFile (productFolderName);
}

juce::File PlatformFolders::getFreedesktopTrashFolder()
{
    return getUserDataFolder().getChildFile ("Trash");
}

//==============================================================================
bool PlatformFolders::moveToTrash (const juce::File& item)
{
    if (! item.exists())
        return true;

   #if JUCE_LINUX || JUCE_BSD
    return moveToFreedesktopTrash (item, getFreedesktopTrashFolder());
   #else
    if (getOverrideFolder() != juce::File())
        return moveToFreedesktopTrash (item, getFreedesktopTrashFolder());

    return item.moveToTrash();
   #endif
}

bool PlatformFolders::moveToFreedesktopTrash (const juce::File& item, const juce::File& trashFolder)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (item, trashFolder);
    return false;
   #else
    const auto filesFolder = trashFolder.getChildFile ("files");
    const auto infoFolder = trashFolder.getChildFile ("info");
    // Must be read before the subfolders are created, since creating them creates the trash folder
    // as well.
    const auto trashExisted = trashFolder.isDirectory();

    if (! filesFolder.createDirectory() || ! infoFolder.createDirectory())
        return false;

    // Only a trash folder made by this call is closed to other users; one that was already there
    // keeps its permissions.
    if (! trashExisted)
        ::chmod (trashFolder.getFullPathName().toRawUTF8(), 0700);

    const auto baseName = item.getFileNameWithoutExtension();
    const auto extension = item.getFileExtension();

    // The info file is created exclusively first: it reserves the name against other
    // programs trashing at the same moment.
    for (int attempt = 1; attempt < 10000; ++attempt)
    {
        // "Warm Pad.xml" is tried first under its own name, then as "Warm Pad 2.xml", "Warm Pad
        // 3.xml" and so on.
        const auto name = attempt == 1 ? item.getFileName() : baseName + " " + juce::String (attempt) + extension;
        const auto infoFile = infoFolder.getChildFile (name + ".trashinfo");
        const auto target = filesFolder.getChildFile (name);

        // An item can lie in the trash without an info file, and rename would replace a file of
        // that name.
        if (target.exists())
            continue;

        // O_EXCL makes the check and the creation one step: if two programs try the same name, one
        // gets EEXIST and goes on to the next.
        const auto fd = ::open (infoFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;

            // Other errors, such as a missing permission, would most likely meet the next name as
            // well, so the search ends.
            return false;
        }

        const auto info = juce::String ("[Trash Info]\n")
                          + "Path=" + encodeTrashInfoPath (item.getFullPathName()) + "\n"
                          + "DeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";
        const auto* bytes = info.toRawUTF8();
        const auto numBytes = (ssize_t) info.getNumBytesAsUTF8();
        const auto written = ::write (fd, bytes, (size_t) numBytes);
        ::close (fd);

        // The rename runs only after the info was written in full, so a short write leaves the
        // item where it was.
        auto moved = written == numBytes
                     && ::rename (item.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;

        // Another file system: the trash gets a copy and the original goes.
        if (! moved && written == numBytes && errno == EXDEV)
        {
            const auto copied = item.isDirectory() ? item.copyDirectoryTo (target) : item.copyFileTo (target);
            // The original is deleted only after the copy has succeeded; deleteRecursively handles
            // a single file as well as a folder.
            moved = copied && item.deleteRecursively();

            if (copied && ! moved)
                target.deleteRecursively();
        }

        // Without its item the info file would describe nothing in the trash and keep the name
        // taken.
        if (! moved)
            infoFile.deleteFile();

        // Once a name is reserved the outcome is final: a failed move is not tried again under
        // another name.
        return moved;
    }

    // All 9999 names were taken.
    return false;
   #endif
}

//==============================================================================
juce::int64 PlatformFolders::getModificationTimeMilliseconds (const juce::File& file)
{
    if (file == juce::File())
        return 0;

   #if JUCE_WINDOWS
    return file.getLastModificationTime().toMilliseconds();
   #else
    struct stat info;

    // stat follows symbolic links, so a link reports the time of the file it points to.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return 0;

   #if JUCE_MAC || JUCE_IOS
    const auto& time = info.st_mtimespec;
   #else
    const auto& time = info.st_mtim;
   #endif

    // Widened before multiplying, so that a 32-bit time_t cannot overflow. 1700000000 s and
    // 123456789 ns give 1700000000123; the rest of the nanoseconds is cut off, not rounded.
    return (juce::int64) time.tv_sec * 1000 + (juce::int64) time.tv_nsec / 1000000;
   #endif
}
