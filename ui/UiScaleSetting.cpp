/*
 * Reduces the stored editor scale to a listed percentage or the free-size marker.
 */
#include "ui/UiScaleSetting.h"

#include "presets/SettingsFile.h"

#include <algorithm>

bool UiScaleSetting::isChoice (int percent) noexcept
{
    return std::find (choices.begin(), choices.end(), percent) != choices.end();
}

// For example, 80 stays 80, 90 becomes 100, and both 0 and -5 become freeSize.
int UiScaleSetting::interpret (int storedPercent) noexcept
{
    if (storedPercent <= 0)
        return freeSize;

    return isChoice (storedPercent) ? storedPercent : defaultPercent;
}

int UiScaleSetting::read (const juce::PropertySet* settings)
{
    if (settings == nullptr || ! settings->containsKey (SettingsFile::uiScaleKey))
        return defaultPercent;

    return interpret (settings->getIntValue (SettingsFile::uiScaleKey, defaultPercent));
}
