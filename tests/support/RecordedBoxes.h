#pragma once

#include "ui/MessageBoxPresenter.h"

#include <vector>

namespace lumeno::test
{
/** Keeps the message boxes that would be shown, instead of opening them. */
struct RecordedBoxes : MessageBoxPresenter
{
    void show (const juce::MessageBoxOptions& options) override { shown.push_back (options); }

    std::vector<juce::MessageBoxOptions> shown;
};
} // namespace lumeno::test
