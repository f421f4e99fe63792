/*
 * Builds and lays out a scrolling list of groups of items inside a pop-up's panel. Adding an item
 * makes its group taller; the browser listens to each group's size and posts one pass,
 * positionGroupItems(), which stacks the groups and sets the list's height. Widths travel the
 * other way, from panel to viewport to list to groups to items. Item callbacks may delete the item
 * that calls them, so they are run from local copies.
 */
#include "ui/PopUpBrowser.h"

#include "graph/AsyncSafe.h"
#include "ui/FontCache.h"

PopUpBrowser::Style::Style()
    : font (FontCache::getFont (FontCache::light, 14.0f))
{
}

//==============================================================================
PopUpBrowser::Item::Item (int itemId, const juce::String& itemName, bool withTrashButton, const Style& itemStyle)
    : name (itemName), id (itemId), hasTrashButton (withTrashButton), style (itemStyle)
{
    // This already calls resized(), before any button exists, which is why placeTrashButton tests
    // for null.
    setSize (100, style.itemHeight);

    if (! hasTrashButton)
        return;

    trashButton = std::make_unique<SpriteButton>();
    trashButton->setSpriteName (style.trashButtonSprite);
    placeTrashButton();
    // The item hears the button's events too, so hovering the button keeps the item hot.
    trashButton->addMouseListener (this, false);
    trashButton->onClick = [this]
    {
        // A copy: the call may rebuild the list and delete this item with its callback.
        if (auto callback = onTrash)
            callback();
    };
    // Added hidden; mouseEnter shows it.
    addChildComponent (*trashButton);
}

void PopUpBrowser::Item::placeTrashButton()
{
    // With an item 100 wide, a button 20 wide and an x offset of 0, the button lands at x = 80.
    if (trashButton != nullptr)
        trashButton->setTopLeftPosition (style.trashButtonOffset.x + getWidth() - trashButton->getWidth(),
                                         style.trashButtonOffset.y);
}

void PopUpBrowser::Item::resized()
{
    placeTrashButton();
}

void PopUpBrowser::Item::setSelected (bool shouldBeSelected)
{
    if (isSelected != shouldBeSelected)
    {
        isSelected = shouldBeSelected;
        repaint();
    }
}

// Also called for the button's own enter event, so the button is shown again when the mouse passes
// onto it from the item.
void PopUpBrowser::Item::mouseEnter (const juce::MouseEvent&)
{
    if (trashButton != nullptr)
        trashButton->setVisible (true);

    repaint();
}

void PopUpBrowser::Item::mouseExit (const juce::MouseEvent&)
{
    if (trashButton != nullptr)
        trashButton->setVisible (false);

    repaint();
}

void PopUpBrowser::Item::mouseDown (const juce::MouseEvent& e)
{
    // Presses on the trash button arrive here too, through the listener; the test keeps them from
    // counting as a click on the item.
    if (e.eventComponent == this && onClick)
    {
        // The call may rebuild the list and delete this item with its callback.
        juce::Component::SafePointer<Item> self (this);
        auto callback = onClick;
        callback();

        // The repaint below would touch a deleted item.
        if (self == nullptr)
            return;
    }

    repaint();
}

void PopUpBrowser::Item::mouseUp (const juce::MouseEvent&)
{
    repaint();
}

void PopUpBrowser::Item::paint (juce::Graphics& g)
{
    // True includes child components, so the highlight stays while the mouse is over the trash
    // button.
    const auto hovered = isMouseOverOrDragging (true);

    if (hovered || isSelected)
    {
        g.setColour (hovered && isSelected ? style.selectedHighlightColour : style.highlightColour);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    }

    // Leaves 7 pixels free on each side; a name too long for the rest is cut short with an
    // ellipsis.
    const auto maxWidth = (float) juce::jmax (0, getWidth() - 14);
    juce::GlyphArrangement line;
    line.addCurtailedLineOfText (style.font, name, 7.0f, (float) (getHeight() - 10), maxWidth, true);

    if (style.textJustification.has_value())
        line.justifyGlyphs (0, line.getNumGlyphs(), 7.0f, 0.0f, maxWidth, (float) getHeight(), *style.textJustification);

    g.setColour (style.textColour);
    line.draw (g);
}

//==============================================================================
PopUpBrowser::GroupItem::GroupItem (const juce::String& groupName, const Style& groupStyle)
    : name (groupName), showsHeader (groupName.isNotEmpty()), style (groupStyle)
{
    setSize (100, showsHeader ? style.groupHeaderHeight : 0);
}

PopUpBrowser::Item& PopUpBrowser::GroupItem::addItem (std::unique_ptr<Item> item)
{
    const auto itemHeight = item->getHeight();
    // The group's current height is where the next item goes. With a 50 high header and items of
    // 30, the first sits at 50, the second at 80, and the group ends up 110 high.
    item->setBounds (0, getHeight(), getWidth(), itemHeight);
    addAndMakeVisible (*item);
    // The array takes ownership; the component tree only refers to the item.
    auto& added = *items.add (item.release());
    // Growing the group also notifies the browser, if it is already listening, which then asks for
    // a pass.
    setSize (getWidth(), getHeight() + itemHeight);
    return added;
}

void PopUpBrowser::GroupItem::resized()
{
    for (auto* item : items)
        item->setBounds (item->getX(), item->getY(), getWidth(), item->getHeight());
}

void PopUpBrowser::GroupItem::paint (juce::Graphics& g)
{
    if (! showsHeader)
        return;

    juce::GlyphArrangement line;
    line.addCurtailedLineOfText (FontCache::getFont (FontCache::semiBold, 14.0f), name, 7.0f,
                                 (float) (juce::jmax (style.groupHeaderHeight, 21) - 19),
                                 (float) juce::jmax (0, getWidth() - 14), true);
    g.setColour (juce::Colours::white);
    line.draw (g);

    // The rule is inset by 6 on both sides, so 13 is the least width that leaves a pixel to draw.
    if (getWidth() >= 13)
    {
        g.setColour (palette::textMid);
        g.fillRect (6, juce::jmax (0, style.groupHeaderHeight) - 11, getWidth() - 12, 1);
    }
}

//==============================================================================
PopUpBrowser::PopUpBrowser (const Style& browserStyle)
    : style (browserStyle)
{
    // False because the list is a member, which the viewport must not delete.
    viewport.setViewedComponent (&list, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (12);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, palette::textMid);

    panel.addAndMakeVisible (viewport);
    panel.addComponentListener (this);
}

PopUpBrowser::~PopUpBrowser()
{
    // The panel comes from the base class, so it has to stop calling this listener before the
    // members it lays out are gone.
    panel.removeComponentListener (this);
    groups.clear();
}

void PopUpBrowser::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // The pass itself moves groups, and moves alone need no new layout.
    if (! wasResized)
        return;

    if (&component == &panel)
    {
        viewport.setBounds (0, 5, juce::jmax (0, panel.getWidth()), juce::jmax (0, panel.getHeight() - 10));
        // Leaves the scroll bar's width free beside the list.
        list.setBounds (list.getX(), list.getY(), viewport.getWidth() - viewport.getVerticalScrollBar().getWidth(),
                        list.getHeight());
        // The groups follow the list's new width.
        setGroupItemsNeedPositioning();
    }
    else if (! positioningInProgress)
    {
        setGroupItemsNeedPositioning();
    }
}

void PopUpBrowser::setGroupItemsNeedPositioning()
{
    if (positioningPending)
        return;

    positioningPending = true;
    kelp::callAsyncSafeComponent (this, [] (PopUpBrowser* browser)
    {
        // centreItem may have run the pass already.
        if (browser->positioningPending)
            browser->positionGroupItems();
    });
}

void PopUpBrowser::positionGroupItems()
{
    const auto wasInProgress = positioningInProgress;
    positioningInProgress = true;
    positioningPending = false;

    int y = 0;

    for (auto* group : groups)
    {
        // A list 288 wide with indents of 12 and 0 gives groups 276 wide. The height is kept,
        // since addItem determines it.
        group->setBounds (style.groupIndentLeft, y, list.getWidth() - style.groupIndentLeft - style.groupIndentRight,
                          group->getHeight());
        y += group->getHeight();
    }

    list.setBounds (list.getX(), list.getY(), list.getWidth(), y);
    // Restores the earlier value rather than false, so a nested pass does not clear the flag for
    // the outer one.
    positioningInProgress = wasInProgress;
}

PopUpBrowser::GroupItem& PopUpBrowser::addGroup (const juce::String& groupName)
{
    auto* group = groups.add (new GroupItem (groupName, style));
    group->addComponentListener (this);
    list.addAndMakeVisible (group);
    // Asked for explicitly because the group took its initial size in its constructor, before the
    // browser listened to it.
    setGroupItemsNeedPositioning();
    return *group;
}

PopUpBrowser::Item* PopUpBrowser::findItem (int id) const
{
    for (auto* group : groups)
        for (auto* item : group->items)
            if (item->id == id)
                return item;

    return nullptr;
}

void PopUpBrowser::centreItem (int id)
{
    // Until a pending pass has run, the groups' positions and the list's height are out of date,
    // and the scroll position would be worked out from them.
    if (positioningPending)
        positionGroupItems();

    auto* item = findItem (id);

    if (item == nullptr || ! item->isVisible() || viewport.getViewedComponent() != &list)
        return;

    const auto top = list.getLocalPoint (item, juce::Point<int>()).y;
    // An item 30 high at 300 in a viewport 200 high gives 300 - 85 = 215, which leaves 85 above
    // and below it. The viewport limits positions beyond either end of the list.
    viewport.setViewPosition (0, top - (viewport.getHeight() - item->getHeight()) / 2);
}
