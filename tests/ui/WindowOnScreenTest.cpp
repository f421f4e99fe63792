/*
 * Feeds a table of window rectangles to WindowOnScreen::fitWithin, all against one display area,
 * and compares each result with a hand-worked top-left corner and with the size that went in.
 */
#include "support/JucePrinters.h"
#include "ui/WindowOnScreen.h"

#include <gtest/gtest.h>

namespace
{
struct FitCase
{
    const char* name;
    juce::Rectangle<int> window;
    juce::Point<int> expected;   // the window's top-left within the area below
};

// The user area of a 1920 x 1200 display whose panel takes the top 30 pixels.
const juce::Rectangle<int> area { 0, 30, 1920, 1170 };

TEST (WindowOnScreen, AWindowMovesByTheLeastThatFitsItAndWhatCannotFitKeepsItsTopLeft)
{
    // The area spans x 0 to 1920 and y 30 to 1200. A 1643 wide window at x 412 would end at 2055,
    // so it moves to 1920 - 1643 = 277; one 1108 high moves to 1200 - 1108 = 92.
    const FitCase cases[] = {
        { "within", { 100, 200, 1096, 758 }, { 100, 200 } },
        { "filling the area", { 0, 30, 1920, 1170 }, { 0, 30 } },
        { "past the right", { 412, 221, 1643, 900 }, { 277, 221 } },
        { "past the bottom", { 412, 221, 1096, 1108 }, { 412, 92 } },
        { "past both (150 % from centred 100 %)", { 412, 221, 1643, 1108 }, { 277, 92 } },
        { "under the panel", { 50, 10, 800, 600 }, { 50, 30 } },
        { "past the left and top", { -300, -40, 800, 600 }, { 0, 30 } },
        { "taller than the area", { 412, 300, 1096, 1300 }, { 412, 30 } },
        { "wider than the area", { 412, 300, 2000, 700 }, { 0, 300 } },
        { "larger than the area", { 412, 300, 2000, 1300 }, { 0, 30 } },
        { "wider, and past the left", { -500, 300, 2000, 700 }, { 0, 300 } },
    };

    for (const auto& c : cases)
    {
        const auto fitted = WindowOnScreen::fitWithin (c.window, area);
        EXPECT_EQ (fitted.getPosition(), c.expected) << c.name;
        // Fitting may only move a window, so even one larger than the area must keep its size.
        EXPECT_EQ (fitted.withZeroOrigin(), c.window.withZeroOrigin()) << c.name;
    }
}
} // namespace
