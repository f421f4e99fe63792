#include "support/SettingsFileInputRunner.h"

#include <gtest/gtest.h>

/*  The settings fuzzer's seed corpus, run in the normal suite through the rules the fuzzer
    checks. */
namespace
{
TEST (SettingsSeedCorpus, EverySeedKeepsTheSettingsFileRules)
{
    auto files = juce::File (LUMENO_SETTINGS_CORPUS_DIR).findChildFiles (juce::File::findFiles, false);
    files.sort();
    ASSERT_GE (files.size(), 10);

    SettingsFileInputRunner runner;

    for (const auto& seed : files)
    {
        SCOPED_TRACE (seed.getFileName().toStdString());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (seed.getSize() == 0 || seed.loadFileAsData (bytes));
        EXPECT_EQ (runner.run (bytes.getData(), bytes.getSize()), "");
    }
}
} // namespace
