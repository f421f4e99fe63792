#include "presets/TargetedUndoManager.h"

#include <gtest/gtest.h>

namespace
{
struct WeighedStep : juce::UndoableAction
{
    explicit WeighedStep (int units) : size (units) {}
    bool perform() override { return true; }
    bool undo() override { return true; }
    int getSizeInUnits() override { return size; }
    const int size;
};

int storeTransactions (TargetedUndoManager& history, int count, int unitsEach)
{
    for (int i = 0; i < count; ++i)
    {
        history.beginNewTransaction ("step");
        history.perform (new WeighedStep (unitsEach));
    }

    return history.getUndoDescriptions().size();
}

TEST (TargetedUndoManager, DropsOldStepsOnlyBeyondAMillionUnitsAndTwoHundredTransactions)
{
    // Preset loads and scale edits weigh 10: a hundred thousand of them fit.
    TargetedUndoManager light;
    EXPECT_EQ (storeTransactions (light, 100000, 10), 100000);
    EXPECT_EQ (storeTransactions (light, 5, 10), 100000);

    // However heavy the steps, the last 200 stay.
    TargetedUndoManager heavy;
    EXPECT_EQ (storeTransactions (heavy, 250, 100000), 200);
}
} // namespace
