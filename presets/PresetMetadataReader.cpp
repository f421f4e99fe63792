#include "presets/PresetMetadataReader.h"

#include "presets/PresetFiles.h"
#include "presets/PresetManager.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace
{
using Read = PresetMetadataReader::Read;

/** The serial reading: each file looked at, then read on that look. */
void readOne (const juce::File& file, Read& result)
{
    result.status = RegularFile::look (file);

    // Only what the look allowed is opened, and the read trusts that look.
    if (PresetMetadataReader::isReadable (result.status))
        result.metadata = PresetManager::readPresetMetadata (file, result.status);
}

/*  Workers look at and read runs of files (chunks), in order, as far as a budget of bytes
    read but not parsed yet allows; the calling thread parses each chunk once it is read, in
    order. JUCE's parser stays on one thread: it pools attribute names under a process-wide
    lock (a priority-inheriting mutex), which several parsing threads would fight for. */
class Pipeline
{
public:
    static constexpr size_t filesPerChunk = 8;
    static constexpr juce::int64 budgetBytes = 16 << 20;

    Pipeline (const std::vector<juce::File>& f, std::vector<Read>& r)
        : files (f),
          reads (r),
          texts (f.size()),
          numChunks ((f.size() + filesPerChunk - 1) / filesPerChunk),
          chunkDone (numChunks, false),
          chunkBytes (numChunks, 0)
    {
    }

    /** Returns false, having read nothing, when no worker could be started. */
    bool run (int numWorkers)
    {
        const Workers workers (*this, numWorkers);

        if (workers.threads.empty())
            return false;

        for (size_t chunk = 0; chunk < numChunks; ++chunk)
        {
            {
                std::unique_lock<std::mutex> hold (lock);
                callerWakes.wait (hold, [&] { return chunkDone[chunk] || failure != nullptr; });

                if (failure != nullptr)
                    break;
            }

            for (auto i = chunk * filesPerChunk; i < std::min ((chunk + 1) * filesPerChunk, files.size()); ++i)
            {
                if (auto& text = texts[i]; text.has_value())
                {
                    if (const auto document = juce::parseXML (*text))
                        reads[i].metadata = PresetManager::presetMetadataOf (*document);

                    text.reset();
                }
            }

            {
                const std::lock_guard<std::mutex> hold (lock);
                bytesAhead -= chunkBytes[chunk];
                parsedChunks = chunk + 1;
            }

            workersWake.notify_all();
        }

        return true;
    }

    /** The failure of a worker, once the workers are stopped (run has returned). */
    std::exception_ptr getFailure() const { return failure; }

private:
    /** The worker threads, stopped and joined on every way out of run. */
    struct Workers
    {
        Workers (Pipeline& p, int count) : pipeline (p)
        {
            threads.reserve ((size_t) count);

            for (int i = 0; i < count; ++i)
            {
                try
                {
                    threads.emplace_back ([this] { pipeline.work(); });
                }
                catch (...)
                {
                    break;   // no thread to be had: the ones there read it all
                }
            }
        }

        ~Workers()
        {
            pipeline.stop();

            for (auto& thread : threads)
                thread.join();
        }

        Pipeline& pipeline;
        std::vector<std::thread> threads;
    };

    void stop()
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            stopping = true;
        }

        workersWake.notify_all();
        callerWakes.notify_all();
    }

    void work()
    {
        try
        {
            for (;;)
            {
                size_t chunk;

                {
                    const std::lock_guard<std::mutex> hold (lock);

                    if (stopping || nextChunk >= numChunks)
                        return;

                    chunk = nextChunk++;
                }

                const auto first = chunk * filesPerChunk, end = std::min (first + filesPerChunk, files.size());
                juce::int64 bytes = 0;

                for (auto i = first; i < end; ++i)
                    if (reads[i].status = RegularFile::look (files[i]); PresetMetadataReader::isReadable (reads[i].status))
                        bytes += reads[i].status.size;

                {
                    // The chunk the caller waits for is always read, whatever is ahead of it.
                    std::unique_lock<std::mutex> hold (lock);
                    workersWake.wait (hold, [&]
                    {
                        return stopping || chunk == parsedChunks || bytesAhead + bytes <= budgetBytes;
                    });

                    if (stopping)
                        return;

                    bytesAhead += bytes;
                    chunkBytes[chunk] = bytes;
                }

                for (auto i = first; i < end; ++i)
                    if (PresetMetadataReader::isReadable (reads[i].status))
                        texts[i] = PresetFiles::readDocumentText (files[i], reads[i].status);

                {
                    const std::lock_guard<std::mutex> hold (lock);
                    chunkDone[chunk] = true;
                }

                callerWakes.notify_one();
            }
        }
        catch (...)
        {
            {
                const std::lock_guard<std::mutex> hold (lock);

                if (failure == nullptr)
                    failure = std::current_exception();
            }

            stop();
        }
    }

    const std::vector<juce::File>& files;
    std::vector<Read>& reads;
    std::vector<std::optional<juce::String>> texts;   // read and checked, not parsed yet
    const size_t numChunks;

    std::mutex lock;
    std::condition_variable callerWakes, workersWake;
    // Under lock:
    std::vector<bool> chunkDone;
    std::vector<juce::int64> chunkBytes;
    size_t nextChunk = 0, parsedChunks = 0;
    juce::int64 bytesAhead = 0;
    bool stopping = false;
    std::exception_ptr failure;
};
} // namespace

bool PresetMetadataReader::isReadable (const RegularFile::Status& status)
{
    return status.kind == RegularFile::Kind::regular && status.size <= PresetFiles::maximumBytes;
}

int PresetMetadataReader::threadsFor (size_t numFiles)
{
    const auto hardware = (int) std::max (1u, std::thread::hardware_concurrency());
    const auto wanted = (int) std::min (numFiles / (size_t) filesPerThread, (size_t) maximumThreads);
    return std::max (1, std::min (wanted, hardware));
}

std::vector<PresetMetadataReader::Read> PresetMetadataReader::read (const std::vector<juce::File>& files, int threads)
{
    std::vector<Read> reads (files.size());

    if (threads > 1 && files.size() > 1)
    {
        Pipeline pipeline (files, reads);

        if (pipeline.run (threads - 1))
        {
            if (const auto failure = pipeline.getFailure())
                std::rethrow_exception (failure);

            return reads;
        }
    }

    for (size_t i = 0; i < files.size(); ++i)
        readOne (files[i], reads[i]);

    return reads;
}
