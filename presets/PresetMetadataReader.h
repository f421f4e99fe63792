#pragma once

#include "presets/PresetList.h"
#include "presets/RegularFile.h"

#include <vector>

/*  Reads the metadata of many preset files at once: a start lists every preset of a library
    and parses each whole for its metadata, which for thousands of files is most of the
    start. Each file is looked at (RegularFile::look) and, when it is a file to read (a
    regular file of at most PresetFiles::maximumBytes), read on that look as
    PresetManager::readPresetMetadata reads it; the results come back in the files' order,
    the same as one read after another on the calling thread gives them.

    Threads: with more than one, workers started for the call look at and read the files
    (PresetFiles::readDocumentText), and the calling thread parses them in order as they
    come (JUCE's parser pools attribute names under a process-wide lock, which parsing
    threads would fight over). The workers keep at most a few megabytes read ahead of the
    parse, and are joined before the call returns. They touch only their own files and
    results: no JUCE message-thread object, nothing of the caller's. An exception thrown by
    a read reaches the caller once every worker has stopped.
*/
struct PresetMetadataReader
{
    /** Threads, the caller's included: three that read keep up with the one that parses. */
    static constexpr int maximumThreads = 4;

    /** Fewer files per thread than this are read on the calling thread alone: starting a
        thread costs about what a few preset reads do. */
    static constexpr int filesPerThread = 64;

    struct Read
    {
        RegularFile::Status status;   // what was at the path when it was looked at
        PresetMetadata metadata;      // empty unless that was a file to read holding some
    };

    /** The number of threads that reading so many files calls for on this machine. */
    static int threadsFor (size_t numFiles);

    /** Looks at and reads each file, on `threads` threads (the caller's included; at least
        one, and no more than there are files). */
    static std::vector<Read> read (const std::vector<juce::File>& files, int threads);

    /** The same on threadsFor (files.size()) threads. */
    static std::vector<Read> read (const std::vector<juce::File>& files) { return read (files, threadsFor (files.size())); }

    /** Whether the look found a file to read (PresetFiles::isThere). */
    static bool isReadable (const RegularFile::Status& status);
};
