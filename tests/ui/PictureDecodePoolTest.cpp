#include "ui/PictureDecodePool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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
            EXPECT_TRUE (release.wait (patienceMs)) << "never released";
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
} // namespace
