#pragma once

#include <juce_core/juce_core.h>

#include <array>

/*  The editor size that the user chooses on the credit screen, kept as "uiScale" (an integer
    percentage, SettingsFile::uiScaleKey) in the settings file that every instance shares.

    Only the five sizes of the credit screen are taken from the file: a missing value, or any
    other positive one, stands for 100 percent, so that a damaged or hand-edited file can
    neither ask for a window many times the screen's size nor leave the editor at a size that
    no button shows. A value of 0 or below stands for a freely resizable editor, which keeps
    its aspect ratio and stays within minimumFreeScale to maximumFreeScale of its base size.

    Any thread (juce::PropertySet guards its values).
*/
class UiScaleSetting
{
public:
    static constexpr std::array<int, 5> choices { 50, 80, 100, 120, 150 };
    static constexpr int defaultPercent = 100;
    /** What read() answers for a freely resizable editor. */
    static constexpr int freeSize = 0;

    static constexpr float minimumFreeScale = 0.5f;
    static constexpr float maximumFreeScale = 2.0f;

    /** One of choices, or freeSize; null settings read as missing. */
    static int read (const juce::PropertySet* settings);

    /** What a stored percentage stands for (see the class comment). */
    static int interpret (int storedPercent) noexcept;

    static bool isChoice (int percent) noexcept;
};
