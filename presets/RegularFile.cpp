/*
 * Classifies what lies at a path and loads regular files whole, within a byte limit. Outside
 * Windows, look asks stat, and read opens the file, checks the descriptor with fstat and loops
 * until the end of the file; on Windows, JUCE's file calls do this work. The shorter read makes
 * its own look and hands it to the longer one, where that look decides whether the path is opened
 * at all. The bytes are meant for use only with Outcome::read, as other outcomes can leave the
 * block partly filled.
 */
#include "presets/RegularFile.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
#if ! JUCE_WINDOWS
RegularFile::Status statusOf (const struct stat& info)
{
   #if JUCE_MAC || JUCE_IOS
    const auto& time = info.st_mtimespec;
   #else
    const auto& time = info.st_mtim;
   #endif

    RegularFile::Status status;
    status.kind = S_ISREG (info.st_mode) ? RegularFile::Kind::regular
                : S_ISDIR (info.st_mode) ? RegularFile::Kind::folder
                                         : RegularFile::Kind::other;
    status.size = (juce::int64) info.st_size;
    // Nanoseconds are cut down to whole milliseconds: 5 s and 1999999 ns give 5001.
    status.modificationTimeMilliseconds = (juce::int64) time.tv_sec * 1000 + (juce::int64) time.tv_nsec / 1000000;
    return status;
}

/** A file opened for reading, without waiting and without becoming a terminal's. */
struct OpenFile
{
    // O_NONBLOCK matters when a FIFO has taken the file's place since the look; O_CLOEXEC keeps
    // the descriptor out of programs that this process executes.
    explicit OpenFile (const juce::String& path)
        : descriptor (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {}
    ~OpenFile() { if (descriptor >= 0) ::close (descriptor); }

    OpenFile (const OpenFile&) = delete;
    OpenFile& operator= (const OpenFile&) = delete;

    const int descriptor;
};
#endif
} // namespace

RegularFile::Status RegularFile::look (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return {};

   #if JUCE_WINDOWS
    Status status;
    status.kind = file.isDirectory() ? Kind::folder : file.existsAsFile() ? Kind::regular : Kind::missing;
    status.size = status.kind == Kind::regular ? file.getSize() : 0;
    status.modificationTimeMilliseconds = file.getLastModificationTime().toMilliseconds();
    return status;
   #else
    struct stat info;

    if (::stat (path.toRawUTF8(), &info) != 0)
        return {};

    return statusOf (info);
   #endif
}

bool RegularFile::fits (const juce::File& file, juce::int64 maximumBytes)
{
    const auto status = look (file);
    return status.kind == Kind::regular && status.size <= maximumBytes;
}

RegularFile::Outcome RegularFile::read (const juce::File& file, size_t maximumBytes, juce::MemoryBlock& bytes)
{
    return read (file, look (file), maximumBytes, bytes);
}

RegularFile::Outcome RegularFile::read (const juce::File& file, const Status& status, size_t maximumBytes,
                                        juce::MemoryBlock& bytes)
{
    bytes.reset();

    if (status.kind == Kind::missing)
        return Outcome::missing;

    if (status.kind != Kind::regular)
        return Outcome::notRegular;

    // Compared as unsigned 64-bit values, so a negative size would turn huge and be refused.
    if ((juce::uint64) status.size > (juce::uint64) maximumBytes)
        return Outcome::tooLarge;

   #if JUCE_WINDOWS
    if (! file.loadFileAsData (bytes))
        return Outcome::cannotRead;

    // Measured again, because the file may have grown between the look and the load.
    return bytes.getSize() > maximumBytes ? Outcome::tooLarge : Outcome::read;
   #else
    const OpenFile opened (file.getFullPathName());

    if (opened.descriptor < 0)
        return Outcome::cannotOpen;

    struct stat info;

    if (::fstat (opened.descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
        return Outcome::notRegular;

    if ((juce::uint64) info.st_size > (juce::uint64) maximumBytes)
        return Outcome::tooLarge;

    // Room for what the file holds now and one byte more, which tells a file that grew
    // beyond the limit since without reading all of it.
    bytes.setSize ((size_t) info.st_size + 1);
    size_t used = 0;

    for (;;)
    {
        // A full buffer means the file has grown since fstat. With a limit of 100 and 40 bytes at
        // first, the buffer has 41 bytes, then 82, then 101; filling the last one proves the file
        // too large.
        if (used == bytes.getSize())
        {
            if (used > maximumBytes)
                return Outcome::tooLarge;

            bytes.setSize (juce::jmin (maximumBytes + 1, used * 2));
        }

        const auto numRead = ::read (opened.descriptor, static_cast<char*> (bytes.getData()) + used, bytes.getSize() - used);

        // A signal came before any byte did, so the same read is tried again.
        if (numRead < 0 && errno == EINTR)
            continue;

        if (numRead < 0)
            return Outcome::cannotRead;

        // At least one byte was asked for, so zero can only mean the end of the file.
        if (numRead == 0)
            break;

        used += (size_t) numRead;
    }

    if (used > maximumBytes)
        return Outcome::tooLarge;

    // Drops the unused room, so that the block's size is the file's length.
    bytes.setSize (used);
    return Outcome::read;
   #endif
}
