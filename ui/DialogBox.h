#pragma once

#include "ui/PopUpModal.h"
#include "ui/SpriteButton.h"

#include <functional>

/*  A message pop-up: a title, a read-only message and a row of sprite buttons on a panel of
    289 x 147 (the owner or the layout may move it). The owner sets the two texts before
    showing it, and adds the buttons left to right with addButton (clearButtons removes
    them). The title and message keep the bounds they were given for the panel's size at
    construction, unless fitToMessage sizes the panel to the message. Message thread only.
*/
class DialogBox : public PopUpModal
{
public:
    static constexpr int firstButtonX = 18;
    static constexpr int buttonSpacing = 133;   // between left edges, whatever the widths
    static constexpr int buttonY = 86;

    DialogBox();
    ~DialogBox() override;

    /** A button with one frame of the sprite, placed after the last one, that runs the
        handler when clicked. */
    SpriteButton& addButton (const juce::String& spriteName, std::function<void()> onClick);

    /** Deletes every button. Not from a button's own click. */
    void clearButtons();

    /** Gives the panel this width and the height its texts take: the message as tall as
        its lines, the buttons in a row below it. The panel keeps its centre. */
    void fitToMessage (int panelWidth);

    /** Return calls onReturnKey when set; Escape goes to the pop-up's onEscapeKey. */
    bool keyPressed (const juce::KeyPress& key) override;

    std::function<void()> onReturnKey;

    juce::Label titleLabel;
    juce::TextEditor messageText;
    juce::OwnedArray<SpriteButton> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogBox)
};
