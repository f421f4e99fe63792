#pragma once

#include <juce_core/juce_core.h>

/*  A file of the product's folders, read as input from other hands: only what is a regular
    file once symbolic links are followed, and only up to a size. Opening a FIFO waits for a
    writer, for good (a host loading the plug-in hangs with it); a device or a socket is
    nobody's document; and a huge file costs its size in memory several times over while
    it is parsed.

    What is read is looked at before it is opened, so that nothing else is ever opened, and
    again on the opened descriptor (opened without waiting), as what was opened may no
    longer be what was looked at.

    Thread safety: the functions touch nothing shared.
*/
struct RegularFile
{
    enum class Kind
    {
        missing,   // nothing there, a dangling link, or it cannot be looked at
        folder,
        regular,
        other      // a FIFO, a socket, a device
    };

    /** What is at a path, symbolic links followed. */
    struct Status
    {
        Kind kind = Kind::missing;
        juce::int64 size = 0;
        juce::int64 modificationTimeMilliseconds = 0;   // the file system's own resolution
    };

    /** What is at the path, without opening it. */
    static Status look (const juce::File& file);

    /** Whether a regular file of at most maximumBytes is at the path. */
    static bool fits (const juce::File& file, juce::int64 maximumBytes);

    enum class Outcome
    {
        read,         // bytes hold the whole file
        missing,      // nothing at the path
        notRegular,   // never opened, or closed again unread
        tooLarge,     // more than maximumBytes, on disk or while it was read
        cannotOpen,
        cannotRead
    };

    /** Reads the whole file into bytes (replacing them) when it is a regular file of at most
        maximumBytes. */
    static Outcome read (const juce::File& file, size_t maximumBytes, juce::MemoryBlock& bytes);

    /** The same, with what look gave for the path just before: a caller that has looked
        already saves the second look. Whatever was looked at, only a regular file is opened,
        and the opened descriptor is checked again. */
    static Outcome read (const juce::File& file, const Status& looked, size_t maximumBytes, juce::MemoryBlock& bytes);
};
