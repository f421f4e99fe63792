#include "presets/PresetDirectoryWatcher.h"

#include "graph/AsyncSafe.h"
#include "presets/PlatformFolders.h"
#include "presets/PresetManager.h"
#include "presets/ProcessWideServices.h"
#include "presets/RegularFile.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
/** The folder's path with every symbolic link resolved; the path itself when that fails. */
juce::String getRealPath (const juce::File& folder)
{
   #if JUCE_WINDOWS
    return folder.getFullPathName();
   #else
    if (auto* resolved = ::realpath (folder.getFullPathName().toRawUTF8(), nullptr))
    {
        const auto result = juce::String::fromUTF8 (resolved);
        std::free (resolved);
        return result;
    }

    return folder.getFullPathName();
   #endif
}

struct ListedPath
{
    ListedPath (const juce::File& f, bool directory, juce::int64 modified)
        : file (f), isDirectory (directory), lastModificationTime (modified), isAscii (isAsciiPath (f))
    {
    }

    /** In path order as juce::File compares (PresetDirectoryWatcher::PathOrder). */
    bool operator< (const ListedPath& other) const
    {
        // ASCII paths compare as bytes, which the C library compares many at a time.
        if (isAscii && other.isAscii)
            return std::strcmp (file.getFullPathName().toRawUTF8(), other.file.getFullPathName().toRawUTF8()) < 0;

        return PresetDirectoryWatcher::PathOrder() (file, other.file);
    }

    juce::File file;
    bool isDirectory;
    juce::int64 lastModificationTime;

private:
    static bool isAsciiPath (const juce::File& f)
    {
        if (! juce::File::areFileNamesCaseSensitive())
            return false;

        for (const auto* p = f.getFullPathName().toRawUTF8(); *p != 0; ++p)
            if ((juce::uint8) *p >= 0x80)
                return false;

        return true;
    }

    bool isAscii;
};

/** Whether a scan lists the file: anything that may be read, or whose reading fails
    harmlessly (a dangling link), but not what could hang or exhaust its reader. */
bool isListedFile (const RegularFile::Status& status)
{
    return status.kind == RegularFile::Kind::missing
           || (status.kind == RegularFile::Kind::regular && status.size <= PresetFiles::maximumBytes);
}

/** A folder whose tree a scan lists apart, and the real paths of the folders it is inside. */
struct Subtree
{
    juce::File folder;
    juce::StringArray insideFolders;
};

/** How a walk goes: the thread whose stop it obeys (null: none; a scan on a thread that was
    told to stop gives up, as the watcher is going and a thread still scanning when its stop
    times out would be killed), and where it leaves the subfolders it meets to be walked
    apart (null: it walks them itself). */
struct Walk
{
    const juce::Thread* scanningThread = nullptr;
    std::vector<Subtree>* subtrees = nullptr;

    bool mustStop() const { return scanningThread != nullptr && scanningThread->threadShouldExit(); }
};

/** Appends everything below `folder`. `insideFolders` holds the real paths of `folder` and
    of every folder the walk is inside: a folder that resolves to one of them is a link
    loop and is left out. JUCE's own recursive listing follows such links forever. Returns
    false when the scan must stop, the listing then unfinished. */
bool listTree (const juce::File& folder, juce::StringArray& insideFolders, std::vector<ListedPath>& result, const Walk& walk)
{
    if (insideFolders.size() > PresetDirectoryWatcher::maximumDepth)
        return true;

    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                    juce::File::FollowSymlinks::no))
    {
        if (walk.mustStop())
            return false;

        const auto status = RegularFile::look (child);

        if (status.kind != RegularFile::Kind::folder)
        {
            if (isListedFile (status))
                result.push_back ({ child, false, status.modificationTimeMilliseconds });

            continue;
        }

        const auto realPath = getRealPath (child);

        if (insideFolders.contains (realPath))
            continue;

        result.push_back ({ child, true, status.modificationTimeMilliseconds });
        insideFolders.add (realPath);

        if (walk.subtrees != nullptr)
        {
            walk.subtrees->push_back ({ child, insideFolders });
            insideFolders.remove (insideFolders.size() - 1);
            continue;
        }

        const auto finished = listTree (child, insideFolders, result, walk);
        insideFolders.remove (insideFolders.size() - 1);

        if (! finished)
            return false;
    }

    return true;
}

/** Appends everything below each subtree's folder, the subtrees shared among `threads`
    threads (the calling one included). Returns false when the scan must stop. */
bool listSubtrees (std::vector<Subtree>& subtrees, const juce::Thread* scanningThread, int threads,
                   std::vector<ListedPath>& result)
{
    std::vector<std::vector<ListedPath>> listings (subtrees.size());
    std::atomic<size_t> nextSubtree { 0 };
    std::atomic<bool> unfinished { false };
    std::exception_ptr failure;
    std::mutex failureLock;

    const auto work = [&]
    {
        try
        {
            for (auto i = nextSubtree++; i < subtrees.size() && ! unfinished; i = nextSubtree++)
                if (! listTree (subtrees[i].folder, subtrees[i].insideFolders, listings[i], Walk { scanningThread, nullptr }))
                    unfinished = true;
        }
        catch (...)
        {
            const std::lock_guard<std::mutex> hold (failureLock);

            if (failure == nullptr)
                failure = std::current_exception();

            unfinished = true;
        }
    };

    std::vector<std::thread> workers;

    for (int i = 1; i < std::min (threads, (int) subtrees.size()); ++i)
    {
        try
        {
            workers.emplace_back (work);
        }
        catch (...)
        {
            break;   // no thread to be had: the ones there list it all
        }
    }

    work();

    for (auto& worker : workers)
        worker.join();

    if (failure != nullptr)
        std::rethrow_exception (failure);

    if (unfinished)
        return false;

    for (auto& listing : listings)
        result.insert (result.end(), std::make_move_iterator (listing.begin()), std::make_move_iterator (listing.end()));

    return true;
}
} // namespace

//==============================================================================
bool PresetDirectoryWatcher::PathOrder::operator() (const juce::File& a, const juce::File& b) const noexcept
{
    if (! juce::File::areFileNamesCaseSensitive())
        return a < b;

    // JUCE's comparison, character by character as its decoder reads them, with the ASCII
    // characters that make up most of a path taken a byte at a time.
    const auto* x = a.getFullPathName().toRawUTF8();
    const auto* y = b.getFullPathName().toRawUTF8();

    for (;;)
    {
        int cx = (juce::uint8) *x, cy = (juce::uint8) *y;

        if (cx < 0x80 && cy < 0x80)
        {
            ++x;
            ++y;
        }
        else
        {
            juce::CharPointer_UTF8 decodeX (x), decodeY (y);
            cx = (int) decodeX.getAndAdvance();
            cy = (int) decodeY.getAndAdvance();
            x = decodeX.getAddress();
            y = decodeY.getAddress();
        }

        if (cx != cy)
            return cx < cy;

        if (cx == 0)
            return false;
    }
}

//==============================================================================
JUCE_IMPLEMENT_SINGLETON (PresetDirectoryWatcher)

PresetDirectoryWatcher::PresetDirectoryWatcher()
{
    folders.add (PresetManager::getPresetBaseFolder());
    folders.add (PresetManager::getUserPresetsFolder());

    ProcessWideServices::registerService ([] { PresetDirectoryWatcher::deleteInstance(); });

    thread.startThread (juce::Thread::Priority::low);
}

PresetDirectoryWatcher::~PresetDirectoryWatcher()
{
    thread.stopThread (stopTimeoutMilliseconds);
    masterReference.clear();
    clearSingletonInstance();
}

void PresetDirectoryWatcher::Thread::run()
{
    // Whoever made the watcher scans at once itself: a first scan here could only race it
    // and post everything as added a second time.
    while (! threadShouldExit())
    {
        wait (scanIntervalMilliseconds);

        if (threadShouldExit())
            break;

        // Whatever went wrong, the next scan starts afresh. Only exceptions: catching
        // everything would also swallow the unwinding of a thread that is being killed,
        // which aborts the process.
        try
        {
            owner.update();
        }
        catch (const std::exception&)
        {
        }
    }
}

//==============================================================================
void PresetDirectoryWatcher::update()
{
    const juce::ScopedLock sl (lock);

    std::vector<ListedPath> listed;
    std::vector<Subtree> subtrees;
    const auto* scanningThread = juce::Thread::getCurrentThread();
    const Walk topLevel { scanningThread, &subtrees };

    for (const auto& folder : folders)
    {
        juce::StringArray insideFolders { getRealPath (folder) };

        // An unfinished listing would report the rest as removed: leave the record as it is.
        if (! listTree (folder, insideFolders, listed, topLevel))
            return;
    }

    // Someone waits for this scan (a start, a deletion): its subfolders are listed on a few
    // threads. The watcher's own scans keep to its thread, at its low priority.
    const auto listingThreads = scanningThread == &thread ? 1 : juce::jlimit (1, maximumListingThreads, (int) std::thread::hardware_concurrency());

    if (! listSubtrees (subtrees, scanningThread, listingThreads, listed))
        return;

    std::sort (listed.begin(), listed.end());
    // Sorted: a path equals the one before it unless it follows it.
    listed.erase (std::unique (listed.begin(), listed.end(),
                               [] (const ListedPath& a, const ListedPath& b) { return ! (a < b); }),
                  listed.end());

    // The record and the listing are both in path order: one walk along each finds what
    // went, what changed and what came.
    const PathOrder order;
    PresetFolderSnapshot snapshot;
    auto next = listed.cbegin();

    for (auto& [file, info] : knownFiles)
    {
        while (next != listed.cend() && order (next->file, file))
            ++next;

        const auto* now = next != listed.cend() && ! order (file, next->file) ? &*next : nullptr;

        // A file that is a folder now, or the other way round, went and something else came:
        // reported as modified, the entry of a file would outlive it.
        if (now == nullptr || now->isDirectory != info.isDirectory)
        {
            (info.isDirectory ? snapshot.removedFolders : snapshot.removedFiles).add (file.getFullPathName());
        }
        else if (! info.isDirectory && now->lastModificationTime != info.lastModificationTime)
        {
            snapshot.modifiedFiles.add (file.getFullPathName());
            info.lastModificationTime = now->lastModificationTime;
        }
    }

    for (const auto& path : snapshot.removedFiles)
        knownFiles.erase (juce::File (path));

    for (const auto& path : snapshot.removedFolders)
        knownFiles.erase (juce::File (path));

    auto known = knownFiles.begin();

    for (const auto& path : listed)
    {
        while (known != knownFiles.end() && order (known->first, path.file))
            ++known;

        if (known != knownFiles.end() && ! order (path.file, known->first))
            continue;

        // In place just before `known`, which stays the place to look from.
        knownFiles.emplace_hint (known, path.file, FileInfo { path.isDirectory, path.lastModificationTime });
        (path.isDirectory ? snapshot.addedFolders : snapshot.addedFiles).add (path.file.getFullPathName());
    }

    if (snapshot.isEmpty())
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        listeners.call ([&snapshot] (Listener& l) { l.presetFolderChanged (snapshot); });
        return;
    }

    kelp::callAsyncSafe (this, [snapshot] (PresetDirectoryWatcher* watcher) { watcher->deliver (snapshot); });
}

void PresetDirectoryWatcher::deliver (const PresetFolderSnapshot& posted)
{
    const juce::ScopedLock sl (lock);
    const auto snapshot = reconcileWithDisk (posted);

    if (! snapshot.isEmpty())
        listeners.call ([&snapshot] (Listener& l) { l.presetFolderChanged (snapshot); });
}

PresetFolderSnapshot PresetDirectoryWatcher::reconcileWithDisk (const PresetFolderSnapshot& posted)
{
    PresetFolderSnapshot now;
    now.modifiedFiles = posted.modifiedFiles;

    for (const auto folders : { false, true })
    {
        const auto isThere = [folders] (const juce::File& item)
        {
            const auto status = RegularFile::look (item);
            return folders ? status.kind == RegularFile::Kind::folder
                           : status.kind == RegularFile::Kind::regular && isListedFile (status);
        };
        auto& removedNow = folders ? now.removedFolders : now.removedFiles;
        auto& addedNow = folders ? now.addedFolders : now.addedFiles;

        for (const auto& path : folders ? posted.removedFolders : posted.removedFiles)
        {
            const juce::File item (path);

            if (! isThere (item))
            {
                removedNow.add (path);
                continue;
            }

            // Back since the scan (another program rewrote it, say), and perhaps listed again
            // by a scan delivered meanwhile: whoever still lists it keeps its entry and reads
            // it anew, whoever does not lists it, and the record knows it again, or no later
            // scan would ever report it.
            addedNow.add (path);

            if (! folders)
                now.modifiedFiles.add (path);

            knownFiles.emplace (item, FileInfo { folders, PlatformFolders::getModificationTimeMilliseconds (item) });
        }

        for (const auto& path : folders ? posted.addedFolders : posted.addedFiles)
        {
            const juce::File item (path);

            if (isThere (item))
            {
                addedNow.add (path);
                continue;
            }

            // Gone again: whoever listed it meanwhile drops it, and the record forgets it.
            removedNow.add (path);
            knownFiles.erase (item);
        }
    }

    // Each path made a file once, not once per comparison.
    for (auto* paths : { &now.addedFiles, &now.modifiedFiles, &now.removedFiles, &now.addedFolders, &now.removedFolders })
    {
        std::vector<juce::File> files (paths->begin(), paths->end());
        std::sort (files.begin(), files.end());
        paths->clearQuick();

        for (const auto& file : files)
            paths->add (file.getFullPathName());
    }

    return now;
}

void PresetDirectoryWatcher::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    listeners.add (listener);

    PresetFolderSnapshot everything;

    for (const auto& [file, info] : knownFiles)
        (info.isDirectory ? everything.addedFolders : everything.addedFiles).add (file.getFullPathName());

    listener->presetFolderChanged (everything);
}

void PresetDirectoryWatcher::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.remove (listener);
}
