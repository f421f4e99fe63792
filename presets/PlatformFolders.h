#pragma once

#include <juce_core/juce_core.h>

/*  Where the product keeps its files on this platform, and the few file-system services
    that JUCE does not give portably.

    Folders, each followed by the maker's folder "Vesk Audio" and the product's "Lumeno":
    - user data (user presets): macOS ~/Library/Application Support; Linux $XDG_DATA_HOME,
      else ~/.local/share; Windows the roaming application data folder.
    - user configuration (the settings file): macOS the same as user data; Linux
      $XDG_CONFIG_HOME, else ~/.config; Windows the same as user data.
    - system data (factory presets, user guide): macOS /Library/Application Support; Linux
      the first folder of $XDG_DATA_DIRS (else /usr/local/share:/usr/share) that holds the
      maker's and product's folders, else /usr/share; Windows the common application data
      folder.
    XDG variables that are empty or not absolute paths are ignored, as the XDG base
    directory rules ask.

    Override: while an override folder is set (tests), every folder above lies inside it
    ("user-data", "user-config", "system-data") and the trash is the freedesktop trash of
    its user data folder, on every platform, so nothing outside the folder is touched.

    Thread safety: every function may be called from any thread.
*/
class PlatformFolders
{
public:
    static constexpr const char* makerFolderName = "Vesk Audio";
    static constexpr const char* productFolderName = "Lumeno";

    static juce::File getUserDataFolder();
    static juce::File getUserConfigFolder();
    static juce::File getSystemDataFolder();

    /** The product's folder inside each of the three. */
    static juce::File getUserProductDataFolder();
    static juce::File getUserProductConfigFolder();
    static juce::File getSystemProductDataFolder();

    /** Points every folder into `folder` (a non-existent one is fine); an empty File
        removes the override. Affects only services created afterwards: the settings file
        and the preset folder watcher fix their paths when they are made. */
    static void setOverrideFolder (const juce::File& folder);
    static juce::File getOverrideFolder();

    /** The freedesktop trash ("Trash" in the user data folder, with "files" and "info"). */
    static juce::File getFreedesktopTrashFolder();

    /** Moves a file or folder to the user's trash. On Linux (and always under an override)
        the freedesktop trash: the item goes to Trash/files under a free name and a
        Trash/info/<name>.trashinfo records its original path and the deletion time, so
        desktop file managers can restore it; the trash folders are created when missing.
        Elsewhere juce::File::moveToTrash. A missing item counts as moved. */
    static bool moveToTrash (const juce::File& item);

    /** The file's modification time in whole milliseconds since 1970, from the file
        system's own resolution (JUCE rounds to whole seconds on Linux, which hides a
        rewrite within the same second). 0 when the path is empty or cannot be read. */
    static juce::int64 getModificationTimeMilliseconds (const juce::File& file);

    /** Sets the override for as long as it exists, then puts the previous one back. */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (const juce::File& folder) : previous (getOverrideFolder()) { setOverrideFolder (folder); }
        ~ScopedOverride() { setOverrideFolder (previous); }

        ScopedOverride (const ScopedOverride&) = delete;
        ScopedOverride& operator= (const ScopedOverride&) = delete;

    private:
        const juce::File previous;
    };

private:
    static bool moveToFreedesktopTrash (const juce::File& item, const juce::File& trashFolder);
};
