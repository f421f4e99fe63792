/*
 * Checks a one-line name label by the glyphs it would draw: shortening, the " *" mark for a
 * modified preset, padding and centring, plus one look at real pixels. Line takes a copy of text
 * and bounds at one moment, so the tests build a new one after changing the label. The last test
 * connects the label to a preset manager and follows it through selecting a preset, editing a
 * parameter and losing the preset's file.
 */
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/PresetEditorRig.h"
#include "support/TestDisplay.h"
#include "ui/PresetNameForPresetManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace lumeno::test;

/** The drawn line's characters, and where they lie. */
struct Line
{
    // Reads the characters back from the glyphs, so an ellipsis or mark added by the layout is
    // part of the text.
    explicit Line (PresetName& name)
    {
        auto glyphs = name.getGlyphs();

        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            text += juce::String::charToString (glyphs.getGlyph (i).getCharacter());

        // A count of -1 takes in all the glyphs, and true includes spaces, which have width but no
        // ink.
        bounds = glyphs.getBoundingBox (0, -1, true);
    }

    juce::String text;
    juce::Rectangle<float> bounds;
};

constexpr auto longName = "An Extremely Long Preset Name For A Very Narrow Header";

TEST (PresetName, ANameTooWideEndsInAnEllipsisThatAlwaysLeavesRoomForTheMark)
{
    PresetName name;
    name.setSize (200, 30);
    name.setText (longName);
    // Rounded up to whole pixels. The text area ends at 192, the width of 200 less the right
    // padding of 8.
    const auto markWidth = std::ceil (name.getFont().getStringWidthFloat (" *"));
    const auto textRight = 200.0f - 8.0f;

    const Line plain (name);
    EXPECT_TRUE (plain.text.endsWith ("...")) << plain.text;
    // The mark's room is kept free even while there is no mark. The 0.01 only absorbs float
    // rounding.
    EXPECT_LE (plain.bounds.getRight(), textRight - markWidth + 0.01f);
    EXPECT_FLOAT_EQ (plain.bounds.getX(), 12.0f);

    name.setModified (true);
    const Line modified (name);
    // If the name were shortened again to fit the mark, the text would jump whenever the preset
    // becomes modified.
    EXPECT_EQ (modified.text, plain.text + " *");   // the ellipsis stays where it was
    EXPECT_LE (modified.bounds.getRight(), textRight + 0.01f);
    EXPECT_FLOAT_EQ (modified.bounds.getX(), 12.0f);
}

TEST (PresetName, ANameThatFitsIsDrawnWholeWithTheMarkRightBehindIt)
{
    PresetName name;
    name.setSize (300, 30);

    // name, modified -> drawn text
    const std::tuple<const char*, bool, const char*> cases[] = {
        { "Bright Vocal", false, "Bright Vocal" },
        { "Bright Vocal", true, "Bright Vocal *" },
        { "Trailing ", true, "Trailing  *" },
        { "", true, " *" },
        { "", false, "" },
    };

    // One label serves all the cases, so text and mark are both set in each round and nothing
    // carries over.
    for (const auto& [text, modified, drawn] : cases)
    {
        name.setText (text);
        name.setModified (modified);
        const Line line (name);
        // A trailing space in the name is kept, which gives two spaces before the star, and an
        // empty name still shows its mark.
        EXPECT_EQ (line.text, drawn) << '"' << text << '"';

        // An empty line has no glyphs, so it has no left edge to check.
        if (line.text.isNotEmpty())
        {
            EXPECT_FLOAT_EQ (line.bounds.getX(), 12.0f) << '"' << text << '"';
        }

        // An empty name is left out because there is no glyph before the mark to measure from.
        if (modified && juce::String (text).isNotEmpty())
        {
            // " *" begins where the name's last glyph (a space included) ends.
            auto glyphs = name.getGlyphs();
            // The mark is the last two glyphs, a space and a star. "Bright Vocal *" has 14 glyphs,
            // so the mark begins at index 12 and the name is the 12 before it.
            const auto markStart = glyphs.getGlyph (glyphs.getNumGlyphs() - 2).getLeft();
            const auto nameEnd = glyphs.getBoundingBox (0, glyphs.getNumGlyphs() - 2, true).getRight();
            EXPECT_FLOAT_EQ (markStart, nameEnd) << '"' << text << '"';
        }
    }
}

TEST (PresetName, TheLineIsCentredVerticallyInsideThePaddingAndDrawnThere)
{
    PresetName name;
    name.setSize (200, 40);
    name.setText ("Mid");
    const Line line (name);
    // Half the height of 40, as there is no padding above or below yet.
    EXPECT_NEAR (line.bounds.getCentreY(), 20.0f, 0.5f);

    name.setTextPadding ({ 10, 30, 0, 8 });   // top, left, bottom, right
    const Line padded (name);
    // A top padding of 10 leaves the rows from 10 to 40, whose middle is 25.
    EXPECT_NEAR (padded.bounds.getCentreY(), 25.0f, 0.5f);
    EXPECT_FLOAT_EQ (padded.bounds.getX(), 30.0f);

    // Painted: no ink left of the text area, ink inside it.
    name.setTextPadding ({ 0, 12, 0, 8 });
    name.setTextColour (juce::Colours::white);
    const auto image = snapshot (name, 2.0f);
    // Stays at -1 if nothing is drawn, which then fails the lower bound below.
    int firstInkColumn = -1;

    for (int x = 0; x < image.getWidth() && firstInkColumn < 0; ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0x40)
            {
                firstInkColumn = x;
                break;
            }

    // The image is twice the size, so the padding of 12 ends at column 24. The first letter may
    // start up to 4 columns later because of the gap before its stem.
    EXPECT_GE (firstInkColumn, 24);
    EXPECT_LE (firstInkColumn, 28);
}

TEST (PresetName, APressCallsTheCallbackOnlyWhenOneIsSet)
{
    PresetName name;
    name.setSize (100, 20);
    // No callback is set yet, so this press must simply return.
    name.mouseDown (pressOn (name));

    int presses = 0;
    // Adds 100 for an event from another component, so a total of 1 means one call with the right
    // component.
    name.onMouseDown = [&] (const juce::MouseEvent& e) { presses += e.eventComponent == &name ? 1 : 100; };
    name.mouseDown (pressOn (name));
    EXPECT_EQ (presses, 1);
}

TEST (PresetNameForPresetManager, FollowsTheCurrentPresetItsMarkAndTheList)
{
    PresetEditorRig rig;
    const auto bright = rig.writeUserPreset ("Bright.veskpr", 0.8f);
    auto& processor = rig.addProcessor();
    auto& manager = rig.manager();
    // The label takes the current preset's name on construction, before any change is announced.
    PresetNameForPresetManager name (manager);
    EXPECT_EQ (name.getText(), "Default");
    EXPECT_FALSE (name.getModified());

    ASSERT_TRUE (manager.setCurrentPreset (rig.idOf ("Bright"), false));
    EXPECT_EQ (name.getText(), "Bright");

    processor.parameter (1)->setValueNotifyingHost (0.3f);
    // The edited parameter reaches the mark through the message loop, so the test waits for it
    // instead of checking at once.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return name.getModified(); }));

    // The file goes: the manager falls back to "Default", modified, and so does the name.
    ASSERT_TRUE (manager.setCurrentPreset (rig.idOf ("Bright"), false));
    // Choosing the preset again clears the mark, so the mark seen at the end can only come from
    // the fallback.
    ASSERT_FALSE (name.getModified());
    bright.deleteFile();
    // The rescan is what notices the missing file. No messages are pumped after it, so the label
    // has to be up to date when it returns.
    PresetEditorRig::rescan();
    EXPECT_EQ (name.getText(), "Default");
    EXPECT_TRUE (name.getModified());
}
} // namespace
