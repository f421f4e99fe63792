#pragma once

#include <juce_core/juce_core.h>

/*  Reads a settings file as input from other hands. The file lies in the user's folder,
    where any program, a crash during a write or a bad disk may have left anything, and it
    is read while a host loads its first plug-in instance: nothing in it may crash, hang or
    exhaust that host.

    Accepted, as juce::PropertiesFile writes them: "CPRP" and a zlib stream, "PROP" and the
    same content uncompressed (a 32-bit little-endian count of entries, then that many pairs
    of zero-terminated UTF-8 key and value, the keys not empty), or XML with a "PROPERTIES"
    root and "VALUE" children ("name", and "val" or one child element). Refused as
    unreadable:
    - anything that is not a regular file once symbolic links are followed (a FIFO would
      block the opening thread for good), which is never opened;
    - more than maximumBytes on disk, or inflating to more than maximumBytes;
    - a count below zero or larger than the bytes could hold, a pair cut short, an empty
      key, text that is not UTF-8;
    - XML that the project's guarded parse refuses (too many tags: JUCE's parser recurses
      once per level), or with another root.

    Thread safety: the functions touch nothing shared.
*/
struct SettingsFileReader
{
    /** A settings file is a few hundred bytes; this is generous. */
    static constexpr int maximumBytes = 1 << 20;

    enum class Outcome
    {
        missing,      // nothing at the path
        read,         // values holds the file's entries
        unreadable    // damaged or not a settings file; reason says why
    };

    struct Result
    {
        Outcome outcome = Outcome::missing;
        juce::StringPairArray values { false };   // keys compared with case, in file order
        juce::String reason;
    };

    /** Reads the file at that path. A path at which nothing can be found (a dangling link
        included) is missing. */
    static Result readFile (const juce::File& file);

    /** Reads the bytes of a settings file in any of the three forms. */
    static Result parse (const void* data, size_t numBytes);
};
