/*
 * Lays out a title, a message and a row of buttons on the pop-up's panel. The constructor places
 * the texts for the panel's first size, and addButton continues the row from its last button.
 * fitToMessage measures the message and moves the existing buttons, so it belongs after the texts
 * are set and the buttons added.
 */
#include "ui/DialogBox.h"

#include "resources/Palette.h"
#include "ui/FontCache.h"
#include "ui/TextFieldColours.h"

DialogBox::DialogBox()
{
    panel.setBounds (419, 67, 289, 147);
    // 19 on either side, where both texts start: 289 - 38 = 251.
    const auto textWidth = juce::jmax (0, panel.getWidth() - 38);

    titleLabel.setFont (FontCache::getFont (FontCache::semiBold, 14.0f));
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    titleLabel.setBounds (19, 18, textWidth, 20);
    titleLabel.setJustificationType (juce::Justification::topLeft);
    panel.addAndMakeVisible (titleLabel);

    const auto text = palette::textMid, clear = juce::Colours::transparentBlack;
    messageText.setFont (FontCache::getFont (FontCache::regular, 11.0f));
    TextFieldColours { text, clear, text, juce::Colours::black, clear, clear }.applyTo (messageText);
    messageText.setMultiLine (true, true);
    messageText.setBounds (19, 38, textWidth, juce::jmax (0, panel.getHeight() - 76));
    messageText.setReadOnly (true);
    panel.addAndMakeVisible (messageText);
}

DialogBox::~DialogBox()
{
    clearButtons();
}

SpriteButton& DialogBox::addButton (const juce::String& spriteName, std::function<void()> onClick)
{
    auto* button = new SpriteButton();
    button->setSpriteName (spriteName);

    // Left edges run 18, 151, 284, counted from where the last button now stands.
    const auto x = buttons.isEmpty() ? firstButtonX : buttons.getLast()->getX() + buttonSpacing;
    button->setBounds (x, buttonY, button->getWidth(), button->getHeight());
    button->onClick = std::move (onClick);
    panel.addAndMakeVisible (button);
    // The array owns the button; the reference holds until clearButtons or the destructor.
    return *buttons.add (button);
}

void DialogBox::clearButtons()
{
    // Last first, as they were added.
    for (int i = buttons.size(); --i >= 0;)
        buttons.remove (i);
}

void DialogBox::fitToMessage (int panelWidth)
{
    constexpr int gapAboveButtons = 12, marginBelowButtons = 25;
    // Taken before anything is resized, to put the new panel back around it.
    const auto centre = panel.getBounds().getCentre();
    const auto textWidth = juce::jmax (0, panelWidth - 2 * titleLabel.getX());
    titleLabel.setSize (textWidth, titleLabel.getHeight());

    // Measured while taller than any message, so that no scroll bar narrows the lines.
    messageText.setSize (textWidth, 0x10000);
    messageText.setSize (textWidth, messageText.getTextHeight() + messageText.getBorder().getTopAndBottom());

    // With the message ending at 88 the buttons go to 100, and one 22 high makes the panel 100 +
    // 22 + 25 = 147. The tallest button decides; with none, the panel ends at the gap.
    const auto buttonsY = messageText.getBottom() + gapAboveButtons;
    auto height = buttonsY;

    for (auto* button : buttons)
    {
        button->setTopLeftPosition (button->getX(), buttonsY);
        height = juce::jmax (height, button->getBottom() + marginBelowButtons);
    }

    panel.setBounds (juce::Rectangle<int> (panelWidth, height).withCentre (centre));
}

bool DialogBox::keyPressed (const juce::KeyPress& key)
{
    // Without a handler, Return goes on to PopUpModal like other keys.
    if (key.isKeyCode (juce::KeyPress::returnKey) && onReturnKey != nullptr)
    {
        onReturnKey();
        return true;
    }

    return PopUpModal::keyPressed (key);
}
