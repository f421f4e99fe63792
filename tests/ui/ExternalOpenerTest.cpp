/*
 * Runs XdgOpener against a small shell script that stands in for the desktop's opener, so a test
 * can see which arguments the child process received and how its exit code comes back as a
 * juce::Result. A test builds a FakeDesktop, gives the opener a program path, and openAndWait
 * pumps the message loop until the callback has answered. The last test starts no process and
 * checks the program lookup alone.
 */
#include "support/MessageLoop.h"
#include "ui/ExternalOpener.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace lumeno::test;

/** A folder with a stand-in for xdg-open that writes its arguments, one a line, beside
    itself and ends with the given exit code. The folder's name is random: ctest runs these
    tests as parallel processes, which would otherwise share and delete one another's. */
struct FakeDesktop
{
    explicit FakeDesktop (int exitCode)
    {
        folder.createDirectory();
        // $0 is the script's own path, so the arguments land in "opener.args" next to "opener",
        // the name arguments() reads back.
        program.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nexit " + juce::String (exitCode) + "\n", false, false, "\n");
        program.setExecutePermission (true);
    }

    ~FakeDesktop() { folder.deleteRecursively(); }

    // printf ends the last argument with a newline too; left in place, fromLines would give one
    // empty string too many.
    juce::StringArray arguments() const { return juce::StringArray::fromLines (program.getSiblingFile ("opener.args").loadFileAsString().trimEnd()); }

    const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("lumeno-opener-" + juce::String::toHexString (juce::Random().nextInt64()), {}, false) };
    // Must stay below folder: members are initialised in declaration order and this one reads
    // folder.
    const juce::File program { folder.getChildFile ("opener") };
};

// Returns an empty optional if no answer came in time, so callers assert has_value() before they
// look at the result.
std::optional<juce::Result> openAndWait (XdgOpener& opener, const juce::String& what)
{
    std::optional<juce::Result> result;
    opener.open (what, [&] (const juce::Result& r) { result = r; });
    EXPECT_FALSE (result.has_value()) << "the answer always comes later";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return result.has_value(); }, 20000));   // a process starts and ends
    return result;
}

TEST (XdgOpener, HandsThePathOverAsOneArgumentThatNoShellReads)
{
    FakeDesktop desktop (0);
    XdgOpener opener (desktop.program.getFullPathName());
    // A shell would split this at the spaces, run touch, substitute both id calls and expand the
    // star. It holds no newline, so one argument reads back as one line.
    const juce::String hostile ("/tmp/My Guide.pdf; touch \"$HOME/owned\" `id` $(id) *");

    const auto result = openAndWait (opener, hostile);
    ASSERT_TRUE (result.has_value());
    EXPECT_TRUE (result->wasOk()) << result->getErrorMessage();
    EXPECT_EQ (desktop.arguments(), juce::StringArray { hostile });
    EXPECT_EQ (opener.getNumRunning(), 0) << "the finished child is reaped";
}

TEST (XdgOpener, AMissingProgramOrAFailedOpeningIsAFailureWithItsReason)
{
    // The program function may also change the desktop, as the third row does by taking away the
    // execute permission before the opener is built.
    struct Case { const char* what; std::function<juce::String (const FakeDesktop&)> program; const char* reason; };
    const Case cases[] = {
        { "not on the path", [] (const FakeDesktop&) { return juce::String ("lumeno-no-such-opener"); }, "was not found" },
        { "a folder path to nothing", [] (const FakeDesktop& d) { return d.folder.getChildFile ("missing").getFullPathName(); }, "was not found" },
        { "not executable", [] (const FakeDesktop& d) { d.program.setExecutePermission (false); return d.program.getFullPathName(); }, "was not found" },
        { "exits with an error", [] (const FakeDesktop& d) { return d.program.getFullPathName(); }, "exit code 3" },
    };

    for (const auto& c : cases)
    {
        // The script ends with 3, which is where the last row's "exit code 3" comes from; the
        // other rows expect a reason that shows no process ran.
        FakeDesktop desktop (3);
        XdgOpener opener (c.program (desktop));
        const auto result = openAndWait (opener, "https://veskaudio.example/support");
        ASSERT_TRUE (result.has_value()) << c.what;
        EXPECT_TRUE (result->failed()) << c.what;
        EXPECT_TRUE (result->getErrorMessage().contains (c.reason)) << c.what << ": " << result->getErrorMessage();
    }
}

TEST (XdgOpener, FindsProgramsOnThePathOnly)
{
    EXPECT_TRUE (XdgOpener::findProgram ("sh").existsAsFile());
    EXPECT_EQ (XdgOpener::findProgram ("lumeno-no-such-opener"), juce::File());
    FakeDesktop desktop (0);
    // A full path is looked up as it stands, with the same demand that the file be executable.
    EXPECT_EQ (XdgOpener::findProgram (desktop.program.getFullPathName()), desktop.program);
    desktop.program.setExecutePermission (false);
    EXPECT_EQ (XdgOpener::findProgram (desktop.program.getFullPathName()), juce::File()) << "not executable";
}
} // namespace
