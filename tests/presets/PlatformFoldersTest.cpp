/*
 * Pins down where PlatformFolders looks for user and system data, first from XDG environment
 * variables and then from an override root, and how moveToTrash files what it is given. Each test
 * first sets its surroundings through scoped objects, which have to exist before the getters are
 * called. The path tests then compare full paths, while the trash test moves real files and reads
 * back the stored contents and their info records.
 */
#include "presets/PlatformFolders.h"
#include "support/PresetFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>

namespace
{
using namespace lumeno::test;

/** Sets (or, with nullopt, unsets) an environment variable until destroyed. */
class ScopedEnvironment
{
public:
    // Keeps the pointer, not a copy, so the name must outlive this object; the string literals
    // used here do.
    ScopedEnvironment (const char* variableName, std::optional<juce::String> value) : name (variableName)
    {
        // Copied before apply, since setenv may invalidate the pointer getenv returned. A variable
        // that was not set leaves previous empty, so the destructor unsets it again.
        if (const auto* old = std::getenv (name))
            previous = juce::String::fromUTF8 (old);

        apply (value);
    }

    ~ScopedEnvironment() { apply (previous); }

private:
    // An empty string still sets the variable, unlike nullopt; the "Empty" and "Unset" rows rely
    // on that difference.
    void apply (const std::optional<juce::String>& value)
    {
        if (value.has_value())
            ::setenv (name, value->toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }

    const char* name;
    std::optional<juce::String> previous;
};

struct XdgCase
{
    const char* name;
    std::optional<juce::String> dataHome, configHome;
    // juce::File expands a leading "~" to the home folder, so the rows hold for whichever account
    // runs them.
    juce::String expectedData, expectedConfig;
};

// Found by GoogleTest through the argument's namespace, so it must stay in the same one as
// XdgCase.
void PrintTo (const XdgCase& row, std::ostream* os) { *os << row.name; }

class PlatformFoldersXdg : public ::testing::TestWithParam<XdgCase> {};

TEST_P (PlatformFoldersXdg, UserFoldersFollowAbsoluteXdgVariablesOnly)
{
    const auto& row = GetParam();
    const PlatformFolders::ScopedOverride noOverride ({});
    const ScopedEnvironment data ("XDG_DATA_HOME", row.dataHome);
    const ScopedEnvironment config ("XDG_CONFIG_HOME", row.configHome);

    EXPECT_EQ (PlatformFolders::getUserDataFolder(), juce::File (row.expectedData));
    EXPECT_EQ (PlatformFolders::getUserConfigFolder(), juce::File (row.expectedConfig));
    EXPECT_EQ (PlatformFolders::getUserProductDataFolder(), juce::File (row.expectedData).getChildFile ("Vesk Audio/Lumeno"));
    EXPECT_EQ (PlatformFolders::getFreedesktopTrashFolder(), juce::File (row.expectedData).getChildFile ("Trash"));
}

// The last argument names each instance after its row; GoogleTest needs these names unique and
// without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P (Rows, PlatformFoldersXdg, ::testing::Values (
    XdgCase { "Set", "/srv/data", "/srv/config", "/srv/data", "/srv/config" },
    XdgCase { "Unset", std::nullopt, std::nullopt, "~/.local/share", "~/.config" },
    XdgCase { "Empty", "", "", "~/.local/share", "~/.config" },
    XdgCase { "Relative", "data", "./config", "~/.local/share", "~/.config" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (PlatformFolders, FactoryFolderIsTheFirstDataFolderThatHasTheProduct)
{
    TemporaryPresetFolders temporary;
    const auto a = temporary.root.getChildFile ("a"), b = temporary.root.getChildFile ("b");
    const PlatformFolders::ScopedOverride noOverride ({});
    // Four entries: a relative one, a, an empty one and b. Only a and b can be used.
    const ScopedEnvironment dirs ("XDG_DATA_DIRS", "relative:" + a.getFullPathName() + "::" + b.getFullPathName());

    EXPECT_EQ (PlatformFolders::getSystemDataFolder(), a);   // none has it: the first usable one

    // Only b gets the product folder, so the answer must move past a, although a comes first and
    // was the answer just before.
    ASSERT_TRUE (b.getChildFile ("Vesk Audio/Lumeno").createDirectory());
    EXPECT_EQ (PlatformFolders::getSystemProductDataFolder(), b.getChildFile ("Vesk Audio/Lumeno"));

    // Nested on the same variable: this one is destroyed first and puts the list back, then dirs
    // restores the value from before the test.
    const ScopedEnvironment unset ("XDG_DATA_DIRS", std::nullopt);
    EXPECT_EQ (PlatformFolders::getSystemDataFolder(), juce::File ("/usr/local/share"));
}

TEST (PlatformFolders, TheOverridePutsEveryFolderInsideIt)
{
    const auto root = juce::File ("/tmp/somewhere");
    const PlatformFolders::ScopedOverride scoped (root);
    // Set to show that the override wins: /srv/data must appear in none of the paths below.
    const ScopedEnvironment data ("XDG_DATA_HOME", "/srv/data");

    EXPECT_EQ (PlatformFolders::getUserProductDataFolder(), root.getChildFile ("user-data/Vesk Audio/Lumeno"));
    EXPECT_EQ (PlatformFolders::getUserProductConfigFolder(), root.getChildFile ("user-config/Vesk Audio/Lumeno"));
    EXPECT_EQ (PlatformFolders::getSystemProductDataFolder(), root.getChildFile ("system-data/Vesk Audio/Lumeno"));
    EXPECT_EQ (PlatformFolders::getFreedesktopTrashFolder(), root.getChildFile ("user-data/Trash"));
}

TEST (PlatformFolders, TrashKeepsEachItemWithItsOriginalPath)
{
    TemporaryPresetFolders folders;
    const auto trash = PlatformFolders::getFreedesktopTrashFolder();
    const auto first = folders.write (folders.userFolder().getChildFile ("Bright Voice.veskpr"), "one");
    // Same file name from another folder, so the two collide in the trash and the second is stored
    // with " 2" before its extension.
    const auto second = folders.write (folders.userFolder().getChildFile ("Sub/Bright Voice.veskpr"), "two");
    const auto folder = folders.write (folders.userFolder().getChildFile ("Grüne #1/x.veskpr"), "x").getParentDirectory();

    // The first move therefore has to create the trash folders itself.
    ASSERT_FALSE (trash.exists());
    ASSERT_TRUE (PlatformFolders::moveToTrash (first));
    ASSERT_TRUE (PlatformFolders::moveToTrash (second));
    ASSERT_TRUE (PlatformFolders::moveToTrash (folder));
    EXPECT_TRUE (PlatformFolders::moveToTrash (first));   // already gone: nothing to do

    EXPECT_FALSE (first.exists() || second.exists() || folder.exists());
    EXPECT_EQ (trash.getChildFile ("files/Bright Voice.veskpr").loadFileAsString(), "one");
    EXPECT_EQ (trash.getChildFile ("files/Bright Voice 2.veskpr").loadFileAsString(), "two");
    EXPECT_TRUE (trash.getChildFile ("files/Grüne #1/x.veskpr").existsAsFile());

    // Takes the name as stored under files, so a renamed item is looked up by its new name. A
    // missing record loads as empty text and fails the header check.
    const auto info = [&] (const char* name)
    {
        juce::StringPairArray values;
        juce::StringArray lines;
        lines.addLines (trash.getChildFile ("info").getChildFile (juce::String::fromUTF8 (name) + ".trashinfo").loadFileAsString());
        EXPECT_EQ (lines[0], "[Trash Info]");

        for (const auto& line : lines)
            if (line.contains ("="))
                values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

        return values;
    };

    // Only spaces are escaped here, so the temporary root must hold no other character that needs
    // it.
    const auto userPath = folders.userFolder().getFullPathName().replace (" ", "%20");
    EXPECT_EQ (info ("Bright Voice.veskpr")["Path"], userPath + "/Bright%20Voice.veskpr");
    // The record keeps the original name, without the " 2" of the stored file.
    EXPECT_EQ (info ("Bright Voice 2.veskpr")["Path"], userPath + "/Sub/Bright%20Voice.veskpr");
    // "ü" is the two UTF-8 bytes C3 BC, each escaped on its own; "#" becomes %23.
    EXPECT_EQ (info ("Grüne #1")["Path"], userPath + "/Gr%C3%BCne%20%231");

    // Local time, to the second: 2024-05-01T13:45:07.
    const auto date = info ("Bright Voice.veskpr")["DeletionDate"];
    // regex_match needs the whole text to fit, so fractions of a second or a zone suffix would
    // fail.
    EXPECT_TRUE (std::regex_match (date.toStdString(), std::regex (R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)"))) << date;
}
} // namespace
