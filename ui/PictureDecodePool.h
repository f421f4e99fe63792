#pragma once

#include <juce_graphics/juce_graphics.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

/*  A few worker threads that decode pictures before anyone draws them, so that the thread
    that needs a picture finds it decoded, or waits only for that one picture.

    Every decode runs exactly once. Workers take the queue in order; a decode that its
    taker needs before a worker has begun it is taken off the queue and run by the taker
    itself, so a taker never waits behind other pictures, and one that a worker is running
    is waited for, never started again.

    The workers are started with the first decode added. The end of a decode wakes every
    thread that waits for it, whichever thread ran it. The destructor drops the decodes
    not begun, waits for those running (a decode always ends) and joins the workers, so
    nothing a decode uses may go before the pool. Any thread may add, take and discard.
*/
class PictureDecodePool
{
public:
    using Decode = std::function<juce::Image()>;

    /** One queued decode, with its picture once done. Opaque to its holders. */
    class Job;

    explicit PictureDecodePool (int numWorkers);
    ~PictureDecodePool();

    /** Queues the decode behind the ones already queued. A decode that is one part of a
        picture's (counted false) is left out of getNumDecodesRun. */
    std::shared_ptr<Job> add (Decode decode, bool counted = true);

    /** The job's picture: run here when no worker has begun it, else waited for. */
    juce::Image take (Job& job);

    /** Forgets the job: dropped from the queue when not begun, else waited for, so that
        nothing its decode uses is in use afterwards. */
    void discard (Job& job);

    /** True once a worker or a taker has begun the job's decode; waits for nothing. */
    bool hasBegun (const Job& job) const;

    /** The job's picture once its decode has ended, else null; waits for nothing. */
    juce::Image getPictureIfDone (const Job& job) const;

    /** Counted decodes run so far, by workers and takers. */
    int getNumDecodesRun() const;

    /** How many workers the machine gets: a few, leaving a core to the message thread. */
    static int defaultNumWorkers();

private:
    class Worker;

    void startWorkers();
    void runQueue();
    bool removeFromQueue (Job& job);   // with the lock held
    juce::Image run (Job& job);        // without it

    const int numWorkers;
    mutable std::mutex lock;
    // Apart, so that a taker waiting for a decode to end never takes a worker's wake-up.
    std::condition_variable workQueued;   // the queue grew, or the pool stops: for the workers
    std::condition_variable decodeEnded;  // for takers and discarders
    std::deque<std::shared_ptr<Job>> queue;
    bool stopping = false;
    int numDecodesRun = 0;
    std::vector<std::unique_ptr<Worker>> workers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PictureDecodePool)
};
