#include "ui/PictureDecodePool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <unistd.h>

namespace
{
constexpr int patienceMs = 10000;   // only a failure waits this long

/** A decode that signals when it begins and then holds until released; counts its runs. */
struct GatedDecode
{
    PictureDecodePool::Decode make()
    {
        return [this]
        {
            ++runs;
            begun.signal();
            // Longer than a test's own waits, so that a check of the test is what fails.
            EXPECT_TRUE (release.wait (2 * patienceMs)) << "never released";
            juce::Image picture (juce::Image::ARGB, 3, 2, true);
            picture.setPixelAt (1, 1, juce::Colour (colour));
            finished = true;
            return picture;
        };
    }

    juce::uint32 colour = 0xff204060;
    std::atomic<int> runs { 0 };
    std::atomic<bool> finished { false };
    juce::WaitableEvent begun { true }, release { true };
};

/** A thread of this process by its kernel id, seen through /proc: whether it sleeps, and
    how often it has gone to sleep. */
struct ThreadOfProcess
{
    /** Asleep: blocked in the kernel, here on the pool's lock or one of its conditions. */
    bool isAsleep() const
    {
        return state() == 'S';
    }

    long timesAsleep() const
    {
        std::ifstream status ("/proc/self/task/" + std::to_string (id.load()) + "/status");

        for (std::string line; std::getline (status, line);)
            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                return std::stol (line.substr (line.find (':') + 1));

        return -1;
    }

    /** Waits until the thread is known and asleep, having slept more than `after` times. */
    bool waitUntilAsleep (long after = -1, int timeoutMs = patienceMs) const
    {
        for (int i = 0; i < timeoutMs; ++i, juce::Thread::sleep (1))
            if (id != 0 && isAsleep() && timesAsleep() > after)
                return true;

        return false;
    }

    void setToCallingThread() { id = (pid_t) gettid(); }

    std::atomic<pid_t> id { 0 };

private:
    char state() const
    {
        // "id (name) S ...": the name may hold spaces and brackets, the state follows the last.
        std::ifstream stat ("/proc/self/task/" + std::to_string (id.load()) + "/stat");
        const std::string text { std::istreambuf_iterator<char> (stat), {} };
        const auto nameEnd = text.rfind (')');
        return nameEnd != std::string::npos && nameEnd + 2 < text.size() ? text[nameEnd + 2] : '?';
    }
};

//==============================================================================
enum class TakenWhen { afterItEnded, whileAWorkerRunsIt, beforeAnyWorkerBeganIt };

class PictureDecodePoolTaking : public ::testing::TestWithParam<TakenWhen>
{
};

TEST_P (PictureDecodePoolTaking, EveryDecodeRunsOnceAndItsTakerGetsItsPicture)
{
    GatedDecode blocker, wanted;
    PictureDecodePool pool (1);

    // One worker: holding it in the blocker keeps `wanted` queued until it is let go.
    const auto blockerJob = pool.add (blocker.make());
    ASSERT_TRUE (blocker.begun.wait (patienceMs));
    const auto job = pool.add (wanted.make());

    std::thread releaser;

    switch (GetParam())
    {
        case TakenWhen::afterItEnded:
            blocker.release.signal();
            wanted.release.signal();

            for (int i = 0; i < patienceMs && pool.getPictureIfDone (*job).isNull(); ++i)
                juce::Thread::sleep (1);

            break;

        case TakenWhen::whileAWorkerRunsIt:
            blocker.release.signal();
            ASSERT_TRUE (wanted.begun.wait (patienceMs));
            // Let go once this thread is about to take: it then waits for the worker.
            releaser = std::thread ([&wanted] { wanted.release.signal(); });
            break;

        case TakenWhen::beforeAnyWorkerBeganIt:
            wanted.release.signal();   // the taker runs it; the worker is still held
            break;
    }

    const auto picture = pool.take (*job);

    if (releaser.joinable())
        releaser.join();

    blocker.release.signal();
    EXPECT_EQ (pool.take (*blockerJob).getPixelAt (1, 1), juce::Colour (blocker.colour));

    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getPixelAt (1, 1), juce::Colour (wanted.colour));
    EXPECT_EQ (pool.take (*job).getPixelAt (1, 1), juce::Colour (wanted.colour)) << "a second take gives the same picture";
    EXPECT_EQ (wanted.runs.load(), 1);
    EXPECT_EQ (blocker.runs.load(), 1);
    EXPECT_EQ (pool.getNumDecodesRun(), 2);
}

INSTANTIATE_TEST_SUITE_P (Timings, PictureDecodePoolTaking,
                          ::testing::Values (TakenWhen::afterItEnded, TakenWhen::whileAWorkerRunsIt,
                                             TakenWhen::beforeAnyWorkerBeganIt));

//==============================================================================
TEST (PictureDecodePool, DeletionWaitsForTheDecodesThatRun)
{
    GatedDecode running, queued;
    auto pool = std::make_unique<PictureDecodePool> (1);
    pool->add (running.make());
    ASSERT_TRUE (running.begun.wait (patienceMs));
    // Whether the worker still reaches it before the deletion is a race of no consequence.
    queued.release.signal();
    pool->add (queued.make());

    std::atomic<bool> endedFirst { false };
    std::thread deleter ([&] { pool.reset(); endedFirst = running.finished.load(); });

    running.release.signal();
    deleter.join();

    EXPECT_TRUE (endedFirst.load()) << "the pool went before its running decode ended";
    EXPECT_EQ (queued.runs.load(), queued.finished ? 1 : 0) << "a decode that was begun ended before the pool went";
}

TEST (PictureDecodePool, ADiscardedDecodeIsDroppedWhenQueuedAndWaitedForWhenRunning)
{
    GatedDecode running, queued;
    PictureDecodePool pool (1);
    const auto runningJob = pool.add (running.make());
    ASSERT_TRUE (running.begun.wait (patienceMs));
    const auto queuedJob = pool.add (queued.make());

    pool.discard (*queuedJob);

    std::atomic<bool> endedFirst { false };
    std::thread discarder ([&] { pool.discard (*runningJob); endedFirst = running.finished.load(); });
    running.release.signal();
    discarder.join();

    EXPECT_TRUE (endedFirst.load()) << "discard returned before the running decode ended";

    // The worker is free again: a new decode runs, the discarded one never did.
    GatedDecode later;
    later.release.signal();
    EXPECT_TRUE (pool.take (*pool.add (later.make())).isValid());
    EXPECT_EQ (queued.runs.load(), 0);
}

//==============================================================================
enum class SecondCaller { takes, discards };

class PictureDecodePoolSecondCaller : public ::testing::TestWithParam<SecondCaller>
{
};

TEST_P (PictureDecodePoolSecondCaller, WakesWhenTheFirstTakerHasRunTheDecodeItself)
{
    // The one worker held: nothing but the first taker's end can wake the second caller.
    GatedDecode blocker;
    PictureDecodePool pool (1);
    const auto blockerJob = pool.add (blocker.make());
    ASSERT_TRUE (blocker.begun.wait (patienceMs));

    ThreadOfProcess secondThread;
    juce::WaitableEvent firstRuns (true), secondReturned (true);
    const auto job = pool.add ([&]
    {
        firstRuns.signal();
        EXPECT_TRUE (secondThread.waitUntilAsleep()) << "the second caller never waited";
        juce::Image picture (juce::Image::ARGB, 3, 2, true);
        picture.setPixelAt (1, 1, juce::Colours::orange);
        return picture;
    });

    juce::Image secondPicture;
    std::thread second ([&]
    {
        EXPECT_TRUE (firstRuns.wait (patienceMs));
        secondThread.setToCallingThread();

        if (GetParam() == SecondCaller::takes)
            secondPicture = pool.take (*job);
        else
            pool.discard (*job);

        secondReturned.signal();
    });

    const auto picture = pool.take (*job);
    EXPECT_TRUE (secondReturned.wait (patienceMs)) << "the second caller sleeps on a decode that has ended";

    // Wakes a second caller left asleep, so that it can be joined.
    blocker.release.signal();
    second.join();
    pool.take (*blockerJob);

    EXPECT_EQ (picture.getPixelAt (1, 1), juce::Colours::orange);

    if (GetParam() == SecondCaller::takes)
    {
        EXPECT_TRUE (secondPicture == picture) << "both callers get the one picture";
    }
}

INSTANTIATE_TEST_SUITE_P (Callers, PictureDecodePoolSecondCaller,
                          ::testing::Values (SecondCaller::takes, SecondCaller::discards));

TEST (PictureDecodePool, AnIdleWorkerStartsADecodeAddedWhileATakerWaits)
{
    // Two workers, each on a held decode; the one let go tells which thread ran it.
    GatedDecode held, other;
    ThreadOfProcess idleWorker, taker;
    PictureDecodePool pool (2);
    const auto heldJob = pool.add (held.make());
    const auto otherJob = pool.add ([&, decode = other.make()] { idleWorker.setToCallingThread(); return decode(); });
    ASSERT_TRUE (held.begun.wait (patienceMs) && other.begun.wait (patienceMs));
    other.release.signal();
    ASSERT_TRUE (idleWorker.waitUntilAsleep());

    // A taker waits for the held decode, asleep after the idle worker went to sleep.
    std::thread takerThread ([&] { taker.setToCallingThread(); pool.take (*heldJob); });
    const juce::ScopeGuard joinTaker { [&] { held.release.signal(); takerThread.join(); } };

    // Woken for a decode that this thread drops before it begins (waking no one), the idle
    // worker goes back to sleep, now after the taker: the one woken next is the taker unless
    // the worker is woken too. Tried again when the worker got the decode first.
    auto workerSleepsBehindTaker = false;

    for (int attempt = 0; attempt < 100 && ! workerSleepsBehindTaker; ++attempt)
    {
        ASSERT_TRUE (taker.waitUntilAsleep() && idleWorker.waitUntilAsleep());
        const auto timesAsleep = idleWorker.timesAsleep();
        std::atomic<bool> ran { false };
        pool.discard (*pool.add ([&ran] { ran = true; return juce::Image(); }));
        // A worker that the add did not wake stays in front: tried again, without waiting long.
        workerSleepsBehindTaker = ! ran && idleWorker.waitUntilAsleep (timesAsleep, 1000);
    }

    ASSERT_TRUE (workerSleepsBehindTaker);

    GatedDecode added;
    added.release.signal();
    const auto addedJob = pool.add (added.make());
    EXPECT_TRUE (added.begun.wait (patienceMs)) << "the idle worker slept on while a decode was queued";
    EXPECT_TRUE (pool.take (*addedJob).isValid());
    EXPECT_EQ (added.runs.load(), 1);
    pool.take (*otherJob);
}
} // namespace
