#pragma once

#include "ui/PopUpModal.h"
#include "ui/SpriteButton.h"

#include <functional>

/*  A message pop-up: a title, a read-only message and a row of sprite buttons on a panel of
    289 x 147 (the owner or the layout may move it). The owner sets the two texts before
    showing it and rebuilds the buttons each time: clearButtons, then addButton for each,
    left to right. The title and message keep the bounds they were given for the panel's
    size at construction. Message thread only.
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

    /** Deletes every button. */
    void clearButtons();

    juce::Label titleLabel;
    juce::TextEditor messageText;
    juce::OwnedArray<SpriteButton> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogBox)
};
