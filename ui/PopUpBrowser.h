#pragma once

#include "resources/Palette.h"
#include "ui/PopUpModal.h"
#include "ui/SpriteButton.h"

#include <functional>
#include <memory>
#include <optional>

/*  The framework's pop-up list: a PopUpModal whose panel holds a vertically scrolling list
    of groups, each a header (none for a group without a name) over a column of items. An
    item acts on the press, not the release; an item made with a trash button shows it at
    its right edge while the mouse is over the item, and a press on it calls onTrash
    instead of onClick.

    Groups are stacked by one positioning pass, posted to the message thread: whatever
    number of group size changes arrive before it runs (a rebuild adds many items) costs one
    pass, and the stacking itself requests none. A pass that arrives after the browser is
    gone does nothing. Message thread only.
*/
class PopUpBrowser : public PopUpModal,
                     public juce::ComponentListener
{
public:
    struct Style
    {
        int groupHeaderHeight = 50;
        int itemHeight = 30;
        juce::Font font;                                      // Light at 14 unless given
        juce::Colour textColour = palette::textMid;
        juce::Colour highlightColour = palette::textMid.withAlpha ((juce::uint8) 0x33);           // hovered or selected
        juce::Colour selectedHighlightColour = palette::textMid.withAlpha ((juce::uint8) 0x59);   // hovered and selected
        std::optional<juce::Justification> textJustification;
        int groupIndentLeft = 12;
        int groupIndentRight = 0;
        juce::String trashButtonSprite { "trash-button" };
        juce::Point<int> trashButtonOffset { 0, 1 };         // x after the right edge, y from the top

        Style();
    };

    /** One line of the list: its name on a rounded highlight while hovered or selected. */
    class Item : public juce::Component
    {
    public:
        /** The item is 100 wide and the style's itemHeight high until its group sizes it. */
        Item (int itemId, const juce::String& itemName, bool withTrashButton, const Style& itemStyle);

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Repaints only when the flag changes. */
        void setSelected (bool shouldBeSelected);

        std::function<void()> onClick, onTrash;
        const juce::String name;
        const int id;
        const bool hasTrashButton;
        bool isSelected = false;
        const Style style;
        std::unique_ptr<SpriteButton> trashButton;   // only with hasTrashButton

    private:
        void placeTrashButton();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Item)
    };

    /** A header with the group's name and a rule under it, over its items. */
    class GroupItem : public juce::Component
    {
    public:
        /** 100 wide; as high as the style's header, or 0 without a name. */
        GroupItem (const juce::String& groupName, const Style& groupStyle);

        /** Appends the item below the others, as wide as the group, which grows by the
            item's height. */
        Item& addItem (std::unique_ptr<Item> item);

        void paint (juce::Graphics& g) override;
        void resized() override;

        const juce::String name;
        const bool showsHeader;
        const Style style;
        juce::OwnedArray<Item> items;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupItem)
    };

    //==============================================================================
    explicit PopUpBrowser (const Style& browserStyle = {});
    ~PopUpBrowser() override;

    /** Asks for one positioning pass on the message thread. */
    void setGroupItemsNeedPositioning();

    /** The panel's resize lays out the viewport; a group's resize asks for a pass. */
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    /** The first item with the id, groups and items in list order; null when none. */
    Item* findItem (int id) const;

    /** Scrolls the list so that the item with the id sits in the middle of the viewport, as
        far as the list allows. Group positions are settled first. Nothing for an unknown
        id. */
    void centreItem (int id);

    juce::Viewport viewport;
    const Style style;
    juce::Component list;
    juce::OwnedArray<GroupItem> groups;

protected:
    /** The positioning pass: the groups stacked from the top of the list, inset by the
        style's indents, and the list as high as they are together. */
    virtual void positionGroupItems();

    /** Appends a group as the last of the list. */
    GroupItem& addGroup (const juce::String& groupName);

private:
    bool positioningInProgress = false;
    bool positioningPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopUpBrowser)
};
