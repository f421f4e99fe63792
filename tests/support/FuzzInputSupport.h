#pragma once

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

/*  Helpers for running fuzz inputs through the product's file readers, shared by the fuzz
    harnesses and the tests that run their seed corpora. Message thread. */
namespace lumeno::test
{
/** Ends a fuzzer's run on a broken rule, saying which: libFuzzer then keeps the input. */
inline void abortIfBroken (const char* fuzzer, const juce::String& broken)
{
    if (broken.isEmpty())
        return;

    std::fprintf (stderr, "%s: %s\n", fuzzer, broken.toRawUTF8());
    std::abort();
}

/** Handles every message posted before the call (snapshots posted by scans on other
    threads, changes posted by parameters), without waiting once they are done. */
inline void dispatchPostedMessages()
{
    bool reached = false;
    juce::MessageManager::callAsync ([&reached] { reached = true; });

    // Each call handles one message and returns at once while any is pending: the marker
    // above is, until it has run.
    while (! reached)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
}

/** Puts the bytes at the path whole, as another program's save would: written in the
    staging folder (outside anything scanned, on the same file system), then renamed over
    it. Creates the file's folder. */
inline bool writeWhole (const juce::File& file, const void* data, size_t size, const juce::File& stagingFolder)
{
    file.getParentDirectory().createDirectory();
    const auto staged = stagingFolder.getChildFile ("staged");
    staged.deleteFile();

    {
        // Not File::replaceWithData, which deletes the file for no bytes.
        juce::FileOutputStream out (staged);

        if (! out.openedOk() || (size > 0 && ! out.write (data, size)))
            return false;
    }

    return staged.moveFileTo (file);
}

/** Collects what the process writes to standard error between begin and end (the settings
    file's line about a damaged file), instead of letting it through. */
class StandardErrorCapture
{
public:
    StandardErrorCapture() : file (std::tmpfile()) {}
    ~StandardErrorCapture() { if (file != nullptr) std::fclose (file); }

    void begin()
    {
        std::fflush (stderr);
        saved = ::dup (2);
        ::ftruncate (::fileno (file), 0);
        std::rewind (file);
        ::dup2 (::fileno (file), 2);
    }

    std::string end()
    {
        std::fflush (stderr);
        ::dup2 (saved, 2);
        ::close (saved);

        std::string text;
        std::rewind (file);

        for (int c; (c = std::fgetc (file)) != EOF;)
            text += (char) c;

        return text;
    }

private:
    FILE* file;
    int saved = -1;
};
} // namespace lumeno::test
