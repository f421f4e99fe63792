#include "ui/PictureDecodePool.h"

class PictureDecodePool::Job
{
public:
    Job (Decode d, bool c) : decode (std::move (d)), counted (c) {}

    enum class State { queued, running, done };

    Decode decode;
    const bool counted;
    State state = State::queued;   // under the pool's lock, as is the picture
    juce::Image picture;
};

class PictureDecodePool::Worker : public juce::Thread
{
public:
    explicit Worker (PictureDecodePool& p) : juce::Thread ("Picture decoder"), pool (p) {}

    void run() override { pool.runQueue(); }

private:
    PictureDecodePool& pool;
};

//==============================================================================
PictureDecodePool::PictureDecodePool (int workersToStart) : numWorkers (juce::jmax (1, workersToStart)) {}

PictureDecodePool::~PictureDecodePool()
{
    {
        const std::scoped_lock sl (lock);
        stopping = true;
        queue.clear();
    }

    workQueued.notify_all();

    // No time-out: a worker stopped by force in the middle of a decode would take the
    // process with it, and a decode always ends.
    for (auto& worker : workers)
        worker->stopThread (-1);
}

int PictureDecodePool::defaultNumWorkers()
{
    return juce::jlimit (1, 4, juce::SystemStats::getNumCpus() - 1);
}

std::shared_ptr<PictureDecodePool::Job> PictureDecodePool::add (Decode decode, bool counted)
{
    auto job = std::make_shared<Job> (std::move (decode), counted);
    const std::scoped_lock sl (lock);
    queue.push_back (job);

    // Under the lock, so that two first adds cannot both start workers; the new workers
    // begin by waiting for it.
    if (workers.empty())
        startWorkers();

    workQueued.notify_one();
    return job;
}

void PictureDecodePool::startWorkers()
{
    for (int i = 0; i < numWorkers; ++i)
    {
        workers.push_back (std::make_unique<Worker> (*this));
        workers.back()->startThread();
    }
}

juce::Image PictureDecodePool::take (Job& job)
{
    std::unique_lock sl (lock);

    if (removeFromQueue (job))
    {
        job.state = Job::State::running;
        sl.unlock();
        auto picture = run (job);
        sl.lock();
        job.state = Job::State::done;
        job.picture = picture;
        decodeEnded.notify_all();
        return picture;
    }

    decodeEnded.wait (sl, [&job] { return job.state != Job::State::running; });
    return job.picture;
}

void PictureDecodePool::discard (Job& job)
{
    std::unique_lock sl (lock);

    if (! removeFromQueue (job))
        decodeEnded.wait (sl, [&job] { return job.state != Job::State::running; });
}

bool PictureDecodePool::hasBegun (const Job& job) const
{
    const std::scoped_lock sl (lock);
    return job.state != Job::State::queued;
}

juce::Image PictureDecodePool::getPictureIfDone (const Job& job) const
{
    const std::scoped_lock sl (lock);
    return job.state == Job::State::done ? job.picture : juce::Image();
}

int PictureDecodePool::getNumDecodesRun() const
{
    const std::scoped_lock sl (lock);
    return numDecodesRun;
}

bool PictureDecodePool::removeFromQueue (Job& job)
{
    const auto found = std::find_if (queue.begin(), queue.end(), [&job] (const auto& queued) { return queued.get() == &job; });

    if (found == queue.end())
        return false;

    queue.erase (found);
    return true;
}

juce::Image PictureDecodePool::run (Job& job)
{
    if (job.counted)
    {
        const std::scoped_lock sl (lock);
        ++numDecodesRun;
    }

    // A picture too large to allocate is no picture; anything else is left to unwind.
    try
    {
        return job.decode();
    }
    catch (const std::exception&)
    {
        return {};
    }
}

void PictureDecodePool::runQueue()
{
    std::unique_lock sl (lock);

    for (;;)
    {
        workQueued.wait (sl, [this] { return stopping || ! queue.empty(); });

        if (stopping)
            return;

        // Held by the queue's pointer no longer: a discarded job stays alive until done.
        const auto job = queue.front();
        queue.pop_front();
        job->state = Job::State::running;

        sl.unlock();
        auto picture = run (*job);
        sl.lock();

        job->picture = picture;
        job->state = Job::State::done;
        decodeEnded.notify_all();
    }
}
