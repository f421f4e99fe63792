#include "support/PresetFolderInputRunner.h"

#include <gtest/gtest.h>

/*  The preset folder fuzzer's seed corpus, run in the normal suite through the rules the
    fuzzer checks: every seed into empty preset folders, then all of them in turn into the
    same folders, as the fuzzer meets them. */
namespace
{
juce::String runSeed (PresetFolderInputRunner& runner, const juce::File& seed)
{
    juce::MemoryBlock bytes;

    if (seed.getSize() > 0 && ! seed.loadFileAsData (bytes))
        return "the seed cannot be read";

    return runner.run (bytes.getData(), bytes.getSize());
}

TEST (PresetFolderSeedCorpus, EverySeedKeepsThePresetListRules)
{
    auto files = juce::File (LUMENO_PRESET_FOLDER_CORPUS_DIR).findChildFiles (juce::File::findFiles, false);
    files.sort();
    ASSERT_GE (files.size(), 10);

    for (const auto& seed : files)
    {
        PresetFolderInputRunner fresh;
        EXPECT_EQ (runSeed (fresh, seed), "") << seed.getFileName();
    }

    PresetFolderInputRunner shared;

    for (const auto& seed : files)
        EXPECT_EQ (runSeed (shared, seed), "") << "in turn: " << seed.getFileName();
}
} // namespace
