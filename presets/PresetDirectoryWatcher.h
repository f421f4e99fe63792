#pragma once

#include <juce_events/juce_events.h>

#include <map>

/** What changed in the preset folders between two scans: full paths, each list in
    ascending path order as juce::File compares them. Every file is listed, whatever its
    name (choosing the preset files is the listener's business), but for what no reader may
    open: anything that is neither a folder nor a regular file once links are followed (a
    FIFO, a socket, a device), and regular files larger than PresetFiles::maximumBytes. Such
    a path counts as absent: a file that becomes one is reported removed. */
struct PresetFolderSnapshot
{
    juce::StringArray addedFiles;
    juce::StringArray modifiedFiles;
    juce::StringArray removedFiles;
    juce::StringArray addedFolders;
    juce::StringArray removedFolders;

    bool isEmpty() const noexcept
    {
        return addedFiles.isEmpty() && modifiedFiles.isEmpty() && removedFiles.isEmpty()
               && addedFolders.isEmpty() && removedFolders.isEmpty();
    }
};

/*  The process-wide watcher of the factory and user preset folders.

    A low-priority background thread "PresetDirectoryWatcher" rescans both folder trees
    every 2000 ms (update), compares what it finds with what it saw before (paths, and the
    modification times of files) and hands the differences to its listeners as one
    snapshot, on the message thread. The first scan reports everything as added; it is the
    creator's own update (every instance scans once while it starts): the thread's first
    scan comes one period later.

    A scan that runs on another thread than the watcher's own (an instance's start, a
    deletion, each of which waits for it) lists the trees of the folders' subfolders on up to
    maximumListingThreads threads, its own included, which obey its stop; the listing is the
    same as one thread's. Scans list hidden files too. A symbolic link to a folder is followed unless it leads
    back to a folder the scan is already inside (a link loop), which is left out with
    everything below it; a scan never descends more than maximumDepth folders. A folder
    that cannot be listed contributes nothing, a file that cannot be read has modification
    time 0; no error of a scan stops the thread.

    Deliveries: an update that runs on the message thread calls the listeners at once,
    before it returns (a preset deleted in the editor shows at once); one that runs on
    another thread posts the snapshot, which reaches the listeners registered when it
    arrives, or nobody once the watcher is gone. addListener calls the new listener at once,
    on the registering thread, with everything known as added.

    A posted snapshot can arrive after newer news: a scan on the message thread delivered
    meanwhile, or the disk moved on. So it is checked against the disk when it arrives: a
    path it reports removed that is there again is delivered as added (and, for a file, as
    modified: listeners that still list it read it anew and keep its entry), one it reports
    added that is gone again is delivered as removed, and the record of known paths follows
    both, so that it and the listeners never disagree for good.

    Created with the first plug-in instance (getInstance, under JUCE's singleton lock; a call
    from inside the construction gets null), deleted with the other process-wide services
    when the last instance goes: the thread is stopped and posted snapshots are dropped. A
    scan on a thread told to stop gives up between two entries and changes nothing, so the
    stop returns at once even on a busy machine; the long timeout is only a last resort.

    Locks: `lock` is held for a whole scan, for registrations and for every delivery (posted
    ones included, so a listener is never called while another thread adds or removes one).
    Listeners must not wait for another thread that may be taking `lock`.
*/
class PresetDirectoryWatcher : private juce::DeletedAtShutdown
{
public:
    static constexpr int scanIntervalMilliseconds = 2000;
    static constexpr int stopTimeoutMilliseconds = 10000;
    static constexpr int maximumDepth = 64;
    /** Threads that list the subfolders of a scan someone waits for, the caller's included. */
    static constexpr int maximumListingThreads = 4;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void presetFolderChanged (const PresetFolderSnapshot& snapshot) = 0;
    };

    /** One scan and, when anything changed, one notification. Any thread. */
    void update();

    /** Registers the listener (once) and calls it with everything known as added. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The scanned folders: the factory folder, then the user presets folder. */
    const juce::Array<juce::File>& getFolders() const noexcept { return folders; }

    /** Whether the background thread is running. */
    bool isThreadRunning() const { return thread.isThreadRunning(); }

    JUCE_DECLARE_SINGLETON (PresetDirectoryWatcher, false)

    /** juce::File's own order (operator<), reached faster where file names are case
        sensitive: the paths of a library share long beginnings, which JUCE's comparison
        decodes character by character. */
    struct PathOrder
    {
        bool operator() (const juce::File& a, const juce::File& b) const noexcept;
    };

private:
    struct FileInfo
    {
        bool isDirectory = false;
        juce::int64 lastModificationTime = 0;   // milliseconds; 0 when unreadable
    };

    class Thread : public juce::Thread
    {
    public:
        explicit Thread (PresetDirectoryWatcher& w) : juce::Thread ("PresetDirectoryWatcher"), owner (w) {}
        void run() override;

    private:
        PresetDirectoryWatcher& owner;
    };

    PresetDirectoryWatcher();
    ~PresetDirectoryWatcher() override;

    void deliver (const PresetFolderSnapshot& posted);
    /** A posted snapshot as it holds when it arrives, with `knownFiles` brought into line.
        Under lock. */
    PresetFolderSnapshot reconcileWithDisk (const PresetFolderSnapshot& posted);

    juce::CriticalSection lock;
    juce::ListenerList<Listener> listeners;   // under lock
    Thread thread { *this };
    juce::Array<juce::File> folders;
    std::map<juce::File, FileInfo, PathOrder> knownFiles;   // under lock

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetDirectoryWatcher)
    JUCE_DECLARE_NON_COPYABLE (PresetDirectoryWatcher)
};
