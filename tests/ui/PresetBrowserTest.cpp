/*
 * Checks how a grouped pop-up list lays itself out, draws its headers and highlights, and follows
 * a preset manager. The first tests build the bare list and settle it with placeAndSettle, because
 * layout passes run from the message loop, not inside the calls that ask for them. The later ones
 * put preset files on disk through BrowserRig, add a processor, and then build the browser on that
 * processor's manager and undo reference. The last two drive a real mouse over a window, for hover
 * and press behaviour that direct handler calls can't show.
 */
#include "resources/Palette.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/PresetEditorRig.h"
#include "support/TestArt.h"
#include "support/TestDisplay.h"
#include "ui/LegacyPresetBrowser.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace lumeno::test;

using Names = std::vector<juce::String>;

/** A browser that counts its positioning passes, also into a count that may outlive it. */
struct CountingBrowser : PopUpBrowser
{
    // Counts first and then runs the real pass, so the layout under test is unchanged.
    void positionGroupItems() override
    {
        ++passes;

        // Null unless a test sets it. The target must outlive the browser, since a late pass would
        // write through this pointer.
        if (outlivingCount != nullptr)
            ++*outlivingCount;

        PopUpBrowser::positionGroupItems();
    }

    using PopUpBrowser::addGroup;
    // Counts from construction on, so a test that measures one burst sets it back to 0 first.
    int passes = 0;
    int* outlivingCount = nullptr;
};

/** A browser on a 300 x 400 panel, in an editor-sized parent, its groups settled. */
template <typename Browser>
void placeAndSettle (Browser& browser, juce::Component& editor)
{
    // The parent is never shown; it only gives the browser a size. Setting the panel's bounds asks
    // for a layout, so the messages are drained last. A failed assertion here returns from this
    // helper, not from the test that called it.
    editor.setBounds (0, 0, 1094, 700);
    editor.addChildComponent (browser);
    browser.panel.setBounds (100, 50, 300, 400);
    ASSERT_TRUE (drainMessages());
}

// Names come in display order, so a comparison checks the order as well as the content.
Names groupNames (const PopUpBrowser& browser)
{
    Names names;

    for (auto* group : browser.groups)
        names.push_back (group->name);

    return names;
}

// As with the groups, the order of the result is the order of the rows.
Names itemNames (const PopUpBrowser::GroupItem& group)
{
    Names names;

    for (auto* item : group.items)
        names.push_back (item->name);

    return names;
}

/** Translucent colours read back from an image differ by the rounding of premultiplied alpha. */
::testing::AssertionResult sameColour (juce::Colour actual, juce::Colour expected)
{
    // Alpha has to match exactly, while each colour channel may be off by 3: 100 against 103
    // passes, 100 against 104 fails.
    const auto near = [] (int a, int b) { return std::abs (a - b) <= 3; };

    if (actual.getAlpha() == expected.getAlpha() && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
}

// Collects across all groups instead of stopping at the first hit, so a highlight left behind on
// an old item shows up as an extra name.
Names selectedItems (const PopUpBrowser& browser)
{
    Names names;

    for (auto* group : browser.groups)
        for (auto* item : group->items)
            if (item->isSelected)
                names.push_back (item->name);

    return names;
}

//==============================================================================
TEST (PopUpBrowser, TheViewportFillsThePanelAndGroupsStackInOnePassPerBurst)
{
    juce::Component editor;
    CountingBrowser browser;
    placeAndSettle (browser, editor);
    // The viewport keeps 5 pixels free above and below: 400 - 2 * 5 = 390.
    EXPECT_EQ (browser.viewport.getBounds(), juce::Rectangle<int> (0, 5, 300, 390));
    EXPECT_EQ (browser.list.getWidth(), 288);   // less the 12-pixel scroll bar

    auto& named = browser.addGroup ("Vocals");
    auto& unnamed = browser.addGroup ({});
    // Heights are right at once, before any pass: a named group has its 50-pixel header even
    // without items, an unnamed one takes no room.
    EXPECT_EQ (named.getHeight(), 50);
    EXPECT_EQ (unnamed.getHeight(), 0);

    for (int i = 0; i < 5; ++i)
    {
        // The boolean decides whether the item gets a trash button, so here the loose items have
        // one and the vocal items don't.
        named.addItem (std::make_unique<PopUpBrowser::Item> (i, "Vocal " + juce::String (i), false, browser.style));
        unnamed.addItem (std::make_unique<PopUpBrowser::Item> (10 + i, "Loose " + juce::String (i), true, browser.style));
    }

    // Two groups and ten resizes in this turn: one pass, whose own resizes ask for none.
    browser.passes = 0;
    // The count was cleared just before, which drops the passes from settling; what is counted now
    // comes from the groups and items added above.
    ASSERT_TRUE (drainMessages());
    EXPECT_EQ (browser.passes, 1);

    // Groups are inset 12 pixels on the left and reach the list's right edge: 288 - 12 = 276. This
    // one is 50 + 150 = 200 high, so the next starts at y = 200 and ends at 350, which is the
    // list's height.
    EXPECT_EQ (named.getBounds(), juce::Rectangle<int> (12, 0, 276, 50 + 5 * 30));
    EXPECT_EQ (unnamed.getBounds(), juce::Rectangle<int> (12, 200, 276, 5 * 30));
    EXPECT_EQ (browser.list.getHeight(), 350);
    EXPECT_EQ (unnamed.items[0]->getBounds(), juce::Rectangle<int> (0, 0, 276, 30));   // no header
    // The fifth item lies below the header and four rows: 50 + 4 * 30 = 170.
    EXPECT_EQ (named.items[4]->getBounds(), juce::Rectangle<int> (0, 170, 276, 30));

    // The trash button follows its item's right edge, one pixel from the top.
    const auto& trash = *unnamed.items[2]->trashButton;
    // The button is placed even while it is hidden; hovering the item is what shows it.
    EXPECT_EQ (trash.getRight(), 276);
    EXPECT_EQ (trash.getY(), 1);
    EXPECT_FALSE (trash.isVisible());
    EXPECT_EQ (named.items[0]->trashButton, nullptr);

    // A resized panel: the groups follow the list's new width.
    browser.panel.setSize (200, 300);
    ASSERT_TRUE (drainMessages());
    // The count was 1 before, so the resize cost one more pass. The width is 200 less the 12-pixel
    // scroll bar and the 12-pixel inset, which gives 176.
    EXPECT_EQ (browser.passes, 2);
    EXPECT_EQ (named.getWidth(), 176);
}

TEST (PopUpBrowser, APassPostedForABrowserThatIsGoneDoesNothing)
{
    // Declared before the browser because the count has to be readable after the browser is
    // destroyed.
    int passes = 0;
    auto browser = std::make_unique<CountingBrowser>();
    browser->outlivingCount = &passes;
    browser->addGroup ("Pending");
    // Destroyed before the message loop has run, so the pass that addGroup asked for is still
    // pending at this point.
    browser.reset();
    ASSERT_TRUE (drainMessages());
    EXPECT_EQ (passes, 0);

    // The same request from a browser that is still there: its pass runs.
    browser = std::make_unique<CountingBrowser>();
    browser->outlivingCount = &passes;
    browser->addGroup ("Present");
    ASSERT_TRUE (drainMessages());
    // Without this half, the 0 above would also be seen if addGroup asked for no pass at all.
    EXPECT_EQ (passes, 1);
}

TEST (PopUpBrowser, AGroupHeaderHasItsBaselineAtThirtyOneAndItsRuleAtThirtyNine)
{
    // A group can be drawn without a browser. Its name has capitals only, so no descender reaches
    // below the baseline and the rows under it must be empty.
    PopUpBrowser::GroupItem group ("HEAD", PopUpBrowser::Style());
    group.setSize (200, 50);
    const auto image = snapshot (group, 1.0f);

    // Looks for a pixel more than half opaque in columns 7 to 99, which skips faint antialiased
    // edges.
    auto inkInRow = [&] (int y)
    {
        for (int x = 7; x < 100; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0x80)
                return true;

        return false;
    };

    EXPECT_TRUE (inkInRow (25));   // capitals stand on the baseline
    EXPECT_TRUE (inkInRow (30));
    // Rows 32 and 38 lie between the baseline and the rule, so ink there would mean that the text
    // or the rule has moved.
    EXPECT_FALSE (inkInRow (32));
    EXPECT_FALSE (inkInRow (38));
    // The rule covers columns 6 to 193 of 200, a margin of 6 on both sides, and is one pixel
    // thick: column 194 and row 40 are clear.
    EXPECT_EQ (image.getPixelAt (6, 39), palette::textMid);
    EXPECT_EQ (image.getPixelAt (193, 39), palette::textMid);
    EXPECT_EQ (image.getPixelAt (194, 39).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (100, 40).getAlpha(), 0);
}

TEST (PopUpBrowser, ASelectedItemIsHighlightedAndOthersAreNot)
{
    PopUpBrowser::Style style;
    PopUpBrowser::Item item (1, "Preset", false, style);
    item.setSize (200, 30);
    // The sample lies near the right edge, beyond the short name, so it shows the background and
    // not a letter.
    EXPECT_EQ (snapshot (item, 1.0f).getPixelAt (190, 15).getAlpha(), 0);

    item.setSelected (true);
    EXPECT_TRUE (sameColour (snapshot (item, 1.0f).getPixelAt (190, 15), style.highlightColour));
}

//==============================================================================
/** User presets in "User Presets" and a sub-folder, factory presets in "Factory Presets"
    (the group of the built-in "Default", but listed after the user presets) and "Vocals",
    and a Quick Load preset. */
struct BrowserRig : PresetEditorRig
{
    // The files are written before a test adds its processor. The number is the preset's value for
    // parameter 1, as the press test reads 0.8 back after loading "Bright"; the values differ so
    // that a wrong preset would be noticed.
    BrowserRig()
    {
        writeUserPreset ("Bright.veskpr", 0.8f);
        writeUserPreset ("Duets/Close.veskpr", 0.7f);
        writeFactoryPreset ("Factory Presets/Warm.veskpr", 0.6f);
        writeFactoryPreset ("Vocals/Dark.veskpr", 0.1f);
        writeFactoryPreset ("Quick Load/Fast.veskpr", 0.2f);
    }
};

TEST (LegacyPresetBrowser, ListsGroupsInTheOrderOfTheirFirstPresetWithoutQuickLoad)
{
    BrowserRig rig;
    rig.addProcessor();
    LegacyPresetBrowser browser (rig.manager(), rig.reference());

    // "Default" comes first and opens "Factory Presets". "Warm" is listed after the user presets
    // but joins that group instead of starting a second one. A sub-folder is a group of its own,
    // named by its path.
    EXPECT_EQ (groupNames (browser), (Names { "Factory Presets", "User Presets", "User Presets/Duets", "Vocals" }));
    EXPECT_EQ (itemNames (*browser.groups[0]), (Names { "Default", "Warm" }));
    EXPECT_EQ (itemNames (*browser.groups[1]), (Names { "Bright" }));
    // The preset has an id in the manager but no item here, and findItem answers null for that.
    EXPECT_EQ (browser.findItem (rig.idOf ("Fast")), nullptr);

    // Trash on user presets only.
    for (auto* group : browser.groups)
        for (auto* item : group->items)
            EXPECT_EQ (item->hasTrashButton, group->name.startsWith ("User Presets")) << item->name;

    // A new browser highlights the current preset without being opened or told.
    EXPECT_EQ (selectedItems (browser), (Names { "Default" }));
}

TEST (LegacyPresetBrowser, FollowsTheListAndTheCurrentPresetWhileHidden)
{
    BrowserRig rig;
    rig.addProcessor();
    LegacyPresetBrowser browser (rig.manager(), rig.reference());

    // No messages are drained in this test, so the highlight has to follow inside the call itself.
    ASSERT_TRUE (rig.manager().setCurrentPreset (rig.idOf ("Dark"), false));
    EXPECT_EQ (selectedItems (browser), (Names { "Dark" }));

    rig.writeUserPreset ("Airy.veskpr");
    PresetEditorRig::rescan();
    // A rescan rebuilds the items, so groups and items are fetched again through the browser, not
    // kept in variables. The selection must survive the rebuild.
    EXPECT_EQ (itemNames (*browser.groups[1]), (Names { "Airy", "Bright" }));
    EXPECT_EQ (selectedItems (browser), (Names { "Dark" }));

    // The current preset's file goes: "Default" is current and highlighted.
    rig.folders.factoryFolder().getChildFile ("Vocals").deleteRecursively();
    // The deleted folder held the current preset and was the whole "Vocals" group, so both the
    // group and the highlight have to go.
    PresetEditorRig::rescan();
    EXPECT_EQ (groupNames (browser), (Names { "Factory Presets", "User Presets", "User Presets/Duets" }));
    EXPECT_EQ (selectedItems (browser), (Names { "Default" }));
}

TEST (LegacyPresetBrowser, APressLoadsThePresetAcrossTheGroupAsOneUndoableStep)
{
    BrowserRig rig;
    // Both processors join group 0, which is what makes one press reach the second one too.
    auto& first = rig.addProcessor (0);
    auto& second = rig.addProcessor (0);
    juce::Component editor;
    LegacyPresetBrowser browser (rig.manager (0), rig.reference (0));
    placeAndSettle (browser, editor);
    // Shown first, as otherwise the check that the press hides it would pass by itself.
    browser.setVisible (true);

    auto& bright = *browser.findItem (rig.idOf ("Bright"));
    // Calls the handler directly with a made-up event and sends no release, so loading has to
    // happen on the press.
    bright.mouseDown (pressOn (bright));

    EXPECT_FALSE (browser.isVisible());
    EXPECT_EQ (rig.currentPreset (0), "Bright");
    EXPECT_EQ (rig.currentPreset (1), "Bright");
    EXPECT_FLOAT_EQ (first.parameter (1)->getValue(), 0.8f);
    EXPECT_FLOAT_EQ (second.parameter (1)->getValue(), 0.8f);
    EXPECT_EQ (rig.history (1).getUndoDescription(), "Select preset Bright");   // the group's one history
    // Two processors changed, yet the transaction holds one action, so a single undo brings both
    // back.
    EXPECT_EQ (rig.history().getNumActionsInCurrentTransaction(), 1);
    EXPECT_EQ (selectedItems (browser), (Names { "Bright" }));

    // One undo restores "Default" and its 0.5 in both processors. It must also leave the history
    // empty, so restoring may not record a step itself.
    ASSERT_TRUE (rig.history().undo());
    ASSERT_TRUE (drainMessages());
    EXPECT_EQ (rig.currentPreset (0), "Default");
    EXPECT_EQ (rig.currentPreset (1), "Default");
    EXPECT_FLOAT_EQ (second.parameter (1)->getValue(), 0.5f);
    EXPECT_FALSE (rig.history().canUndo());

    // The current preset loads again, as a step of its own.
    auto& deflt = *browser.findItem (rig.idOf ("Default"));
    // "Default" is current already after the undo, so this press changes no preset and still has
    // to be recorded.
    deflt.mouseDown (pressOn (deflt));
    EXPECT_EQ (rig.history().getUndoDescription(), "Select preset Default");
}

TEST (LegacyPresetBrowser, TheTrashButtonHandsThePresetToTheEditorAndHides)
{
    BrowserRig rig;
    rig.addProcessor();
    LegacyPresetBrowser browser (rig.manager(), rig.reference());

    // Unset: it only hides.
    auto* close = browser.findItem (rig.idOf ("Close"));
    browser.setVisible (true);
    // Runs the button's callback directly, with onDeletePreset still empty.
    close->trashButton->onClick();
    EXPECT_FALSE (browser.isVisible());

    // The editor deletes at once: the list is rebuilt under the pressed button.
    std::vector<int> asked;
    // Deletes inside the callback, which is the hard case: the item and the button whose click is
    // still running are removed from the list before the callback returns.
    browser.onDeletePreset = [&] (int id)
    {
        asked.push_back (id);
        EXPECT_TRUE (rig.manager().deletePresetFile (id).wasOk());
    };
    browser.setVisible (true);
    // The id is copied before the click because the item is gone afterwards and close may no
    // longer be dereferenced.
    const auto closeId = close->id;
    close->trashButton->onClick();
    EXPECT_EQ (asked, (std::vector<int> { closeId }));
    EXPECT_FALSE (browser.isVisible());
    EXPECT_EQ (browser.findItem (closeId), nullptr);
    EXPECT_EQ (rig.currentPreset(), "Default");
    // Deleting a file is not an undoable step.
    EXPECT_FALSE (rig.history().canUndo());
}

TEST (LegacyPresetBrowser, OpeningCentresTheCurrentPresetAsFarAsTheListAllows)
{
    // Uses the plain rig, so the list holds just "Default" and the takes. Numbers 10 to 39 all
    // have two digits, which makes alphabetical and numerical order agree and puts "Take 39" last.
    PresetEditorRig rig;

    for (int i = 10; i < 40; ++i)
        rig.writeUserPreset ("Take " + juce::String (i) + ".veskpr");

    rig.addProcessor();
    juce::Component editor;
    LegacyPresetBrowser browser (rig.manager(), rig.reference());
    placeAndSettle (browser, editor);
    // "Default" needs 50 + 30 and the takes need 50 + 30 * 30, together 1030, so a 390-pixel
    // viewport can scroll by at most 640.
    ASSERT_GT (browser.list.getHeight(), 1000);

    // (current preset, top of its item in the viewport)
    const std::pair<const char*, int> cases[] = {
        { "Take 25", (390 - 30) / 2 },                                 // the middle of the list
        { "Default", 50 },                                             // first: the list stays at its top
        { "Take 39", 390 - 30 },                                       // last: at its bottom
    };

    // "Take 25" lies at 580 and is centred by scrolling 400. "Default" at 50 would need -130 and
    // is held at 0. "Take 39" at 1000 would need 820 and is held at 640, which leaves it at 360.
    for (const auto& [name, top] : cases)
    {
        ASSERT_TRUE (rig.manager().setCurrentPreset (rig.idOf (name), false));
        browser.open();
        EXPECT_TRUE (browser.isVisible());
        auto& item = *browser.findItem (rig.idOf (name));
        EXPECT_EQ (browser.viewport.getLocalPoint (&item, juce::Point<int>()).y, top) << name;
        // Hidden again so that the next round tests a real opening.
        browser.setVisible (false);
    }

    // A list rebuilt just before opening is settled first.
    rig.writeUserPreset ("Take 00.veskpr");
    PresetEditorRig::rescan();
    ASSERT_TRUE (rig.manager().setCurrentPreset (rig.idOf ("Take 25"), false));
    // The messages are deliberately not drained after the rescan, so open has to lay the list out
    // before it scrolls. The new take pushes "Take 25" down by 30, and its place in the viewport
    // must still be 180.
    browser.open();
    EXPECT_EQ (browser.viewport.getLocalPoint (browser.findItem (rig.idOf ("Take 25")), juce::Point<int>()).y, 180);
}

TEST (LegacyPresetBrowser, APresetManagerOrEditorGoneFirstIsSafe)
{
    BrowserRig rig;
    rig.addProcessor();

    // Closed before a folder change: the manager no longer calls it.
    auto browser = std::make_unique<LegacyPresetBrowser> (rig.manager(), rig.reference());
    browser.reset();
    rig.writeUserPreset ("Later.veskpr");
    PresetEditorRig::rescan();

    // The processor (and its manager) gone while the browser is open: a press does nothing.
    // (The editor's undo reference outlives the browser, as the editor holds both.)
    browser = std::make_unique<LegacyPresetBrowser> (rig.manager(), rig.reference());
    // This pointer stays usable through the press because nothing rebuilds the list until
    // populateList is called below.
    auto* bright = browser->findItem (rig.idOf ("Bright"));
    browser->setVisible (true);
    // Destroys the manager while the browser still shows the items made from it.
    rig.processors.clear();
    bright->mouseDown (pressOn (*bright));
    EXPECT_FALSE (browser->isVisible());
    // With no manager to ask, rebuilding leaves the list empty instead of keeping the old groups.
    browser->populateList();
    EXPECT_TRUE (browser->groups.isEmpty());
}

//==============================================================================
class LegacyPresetBrowserOnScreen : public OnScreenTest
{
protected:
    // Stops early when the base class has made no window; rig and browser then stay empty, and
    // resetting them in TearDown does nothing.
    void SetUp() override
    {
        OnScreenTest::SetUp();

        if (window == nullptr)
            return;

        rig.emplace();
        rig->addProcessor();
        // Built on the manager of the processor just added, so this order can't be changed.
        browser = std::make_unique<LegacyPresetBrowser> (rig->manager(), rig->reference());
        browser->panel.setBounds (10, 10, 300, 280);
        window->addChildComponent (*browser);
        browser->setVisible (true);
        ASSERT_TRUE (drainMessages());   // the groups settle
    }

    void TearDown() override
    {
        // Tears down in reverse: the browser refers to the rig and is a child of the window, so it
        // goes first.
        browser.reset();
        rig.reset();
        OnScreenTest::TearDown();
    }

    // The name must belong to a listed preset, as the result is dereferenced unchecked. The lookup
    // is repeated on each call.
    PopUpBrowser::Item& item (const char* name) { return *browser->findItem (rig->idOf (name)); }

    // Optional so that it is created in SetUp, after the base class is ready, and not along with
    // the fixture.
    std::optional<BrowserRig> rig;
    std::unique_ptr<LegacyPresetBrowser> browser;
};

TEST_F (LegacyPresetBrowserOnScreen, HoveringAUserPresetShowsItsTrashButtonWhichDoesNotLoad)
{
    auto& bright = item ("Bright");
    mouse->moveTo (bright, { 20, 15 });
    ASSERT_TRUE (bright.trashButton->isVisible());
    // 28 pixels square with 1 pixel above and below in a 30-pixel row, flush with the right edge.
    EXPECT_EQ (bright.trashButton->getBounds(), juce::Rectangle<int> (bright.getWidth() - 28, 1, 28, 28));

    // Onto the button and back: it stays while the mouse is over it or the item.
    mouse->moveTo (*bright.trashButton, { 14, 14 });
    EXPECT_TRUE (bright.trashButton->isVisible());
    // Passing true counts child components, so the item still has the mouse while it is over the
    // button.
    EXPECT_TRUE (bright.isMouseOver (true));

    std::vector<int> asked;
    browser->onDeletePreset = [&] (int id) { asked.push_back (id); };
    // A real click at the button's centre; if the item got the press as well, "Bright" would
    // become current.
    mouse->click (*bright.trashButton, { 14, 14 });
    EXPECT_EQ (asked, (std::vector<int> { bright.id }));
    EXPECT_EQ (rig->currentPreset(), "Default");
    EXPECT_FALSE (rig->history().canUndo());

    // The click on the trash button hid the browser, so it is shown again before the next hover.
    browser->setVisible (true);
    mouse->moveTo (item ("Warm"), { 20, 15 });
    EXPECT_FALSE (bright.trashButton->isVisible());
    EXPECT_EQ (item ("Warm").trashButton, nullptr);
}

TEST_F (LegacyPresetBrowserOnScreen, ThePressLoadsBeforeTheReleaseAndTheHoveredCurrentPresetGlowsStronger)
{
    auto& warm = item ("Warm");
    mouse->moveTo (warm, { 20, 15 });
    // Five pixels from the right edge, clear of the name, so the sample is pure highlight.
    auto hovered = snapshot (warm, 1.0f).getPixelAt (warm.getWidth() - 5, 15);
    EXPECT_TRUE (sameColour (hovered, browser->style.highlightColour));

    // Press and release are sent apart so that the checks run while the button is still down.
    mouse->press();
    EXPECT_EQ (rig->currentPreset(), "Warm");
    EXPECT_FALSE (browser->isVisible());
    mouse->release();

    browser->setVisible (true);
    // One pixel lower than before, so that the pointer really moves over the browser once it is
    // back.
    mouse->moveTo (warm, { 20, 16 });
    EXPECT_TRUE (warm.isSelected);
    hovered = snapshot (warm, 1.0f).getPixelAt (warm.getWidth() - 5, 15);
    EXPECT_TRUE (sameColour (hovered, browser->style.selectedHighlightColour));
}
} // namespace
