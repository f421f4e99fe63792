#include "processor/LumenoAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/StateInvariants.h"

#include <gtest/gtest.h>

/*  The state fuzzer's seed corpus, run in the normal suite: every seed handed as saved state
    to a fresh processor, and all of them in turn to one processor, as the fuzzer does. */
namespace
{
using namespace lumeno::test;

juce::Array<juce::File> seeds()
{
    auto files = juce::File (LUMENO_STATE_CORPUS_DIR).findChildFiles (juce::File::findFiles, false);
    files.sort();
    return files;
}

void restore (LumenoAudioProcessor& p, const juce::File& seed)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (seed.loadFileAsData (bytes));
    p.setStateInformation (bytes.getData(), (int) bytes.getSize());
    pumpMessagesFor (2);
}

TEST (StateSeedCorpus, EverySeedLeavesAProcessorWhole)
{
    const auto files = seeds();
    ASSERT_GE (files.size(), 10);

    LumenoAudioProcessor shared;
    shared.init();
    shared.stopTimer();

    for (const auto& seed : files)
    {
        SCOPED_TRACE (seed.getFileName().toStdString());

        LumenoAudioProcessor fresh;
        fresh.init();
        fresh.stopTimer();
        pumpMessagesFor (2);

        restore (fresh, seed);
        EXPECT_EQ (brokenStateInvariant (fresh), "");

        restore (shared, seed);
        EXPECT_EQ (brokenStateInvariant (shared), "");
    }
}
} // namespace
