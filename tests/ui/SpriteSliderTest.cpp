/*
 * Checks how SpriteKnob turns a value and its state into a sheet cell, and how
 * SpriteHorizontalSlider derives its track, padding and hit area. The knob tests set a value, call
 * updateFrame() and compare both the chosen fields and the cell decoded from a snapshot. The
 * slider tests set bounds first and then call setupTrackGeometry(), which works from those bounds
 * and may enlarge them. Hover and press need real mouse input, so that test runs in a window.
 */
#include "support/ControlTestProcessor.h"
#include "support/TestArt.h"
#include "support/TestDisplay.h"
#include "ui/SpriteHorizontalSlider.h"
#include "ui/SpriteKnob.h"

#include <gtest/gtest.h>

namespace
{
using namespace lumeno::test;

// A knob that is ready to draw: the art is registered before the sheet is bound, since setSprite
// looks it up by name.
struct Knob : SpriteKnob
{
    explicit Knob (const char* sheet = "knob")
    {
        registerTestArt();
        setSprite (testPrefix + sheet);
    }

    // Paints the knob and decodes the pixel in its middle, which is enough because one cell fills
    // the whole frame.
    ArtCell cellCentre (float scale)
    {
        const auto cell = decodeCell (pixelAt (snapshot (*this, scale), scale, getLocalBounds().getCentre()));
        EXPECT_TRUE (cell.has_value());
        // When the pixel is no art cell, the impossible cell of -1s makes the caller's comparison
        // fail too, instead of reading an empty optional.
        return cell.value_or (ArtCell { -1, -1, -1 });
    }
};

// Paints nothing, as these tests look only at geometry, hit testing and thumb size.
struct Linear : SpriteHorizontalSlider
{
    explicit Linear (bool thumbOnly = false) : SpriteHorizontalSlider (thumbOnly) {}
    void paint (juce::Graphics&) override {}
};

//==============================================================================
struct KnobFrameCase
{
    double value;
    bool reversed;
    int row;
};

class SpriteKnobFrames : public ::testing::TestWithParam<KnobFrameCase>
{
};

// The sheet has 128 rows, so the row is the value times 127, rounded: 0.25 gives 31.75 and row 32,
// 0.5 gives 63.5 and row 64. Reversing mirrors the finished row, 127 - 64 = 63, and not the value,
// which would give 64 again.
TEST_P (SpriteKnobFrames, TheValueChoosesTheFrameAtBothResolutions)
{
    const auto c = GetParam();
    Knob knob;
    knob.reversed = c.reversed;
    knob.setValue (c.value, juce::dontSendNotification);
    // The value was set without a notification, so the frame is brought up to date by hand.
    knob.updateFrame();

    EXPECT_EQ (knob.frameRow, c.row);
    EXPECT_EQ (knob.cellCentre (1.0f), (ArtCell { 0, c.row, 0 }));
    EXPECT_EQ (knob.cellCentre (2.0f), (ArtCell { 0, c.row, 1 }));
}

INSTANTIATE_TEST_SUITE_P (Values, SpriteKnobFrames,
                          ::testing::Values (KnobFrameCase { 0.0, false, 0 }, KnobFrameCase { 0.25, false, 32 },
                                             KnobFrameCase { 0.5, false, 64 }, KnobFrameCase { 1.0, false, 127 },
                                             KnobFrameCase { 0.0, true, 127 }, KnobFrameCase { 0.5, true, 63 },
                                             KnobFrameCase { 1.0, true, 0 }));

TEST (SpriteKnob, ABoundParameterMovesTheFrame)
{
    ControlRig rig;
    Knob knob;
    // Set before binding: setParameter alone has to pick up the current value and choose the
    // frame, without a tick.
    rig.hostSets (ControlTestProcessor::alpha, 1.0f);
    knob.setParameter (rig.parameter (ControlTestProcessor::alpha), rig.reference.get());
    EXPECT_EQ (knob.cellCentre (1.0f), (ArtCell { 0, 127, 0 }));

    rig.hostSets (ControlTestProcessor::alpha, 0.5f);
    // A host change made after binding is looked for only once the rig has ticked.
    rig.tick();
    EXPECT_EQ (knob.cellCentre (1.0f), (ArtCell { 0, 64, 0 }));
}

TEST (SpriteKnob, StripsPerStateSpreadTheRangeOverSeveralStrips)
{
    Knob knob ("halves");   // 2 columns of 64
    // The two strips form one run of 2 x 64 = 128 positions, walked down the first column and then
    // down the second.
    knob.stripsPerState = 2;

    // Each position is the value times 127, rounded, then split by 64. For 0.75 that is 95, so
    // column 1 and row 95 - 64 = 31; for 0.5 it is 64, the very first row of column 1.
    const std::tuple<double, int, int> cases[] = { { 0.0, 0, 0 }, { 0.25, 0, 32 }, { 0.5, 1, 0 }, { 0.75, 1, 31 }, { 1.0, 1, 63 } };

    for (const auto& [value, column, row] : cases)
    {
        knob.setValue (value, juce::dontSendNotification);
        knob.updateFrame();
        EXPECT_EQ (knob.cellCentre (1.0f), (ArtCell { column, row, 0 })) << "value " << value;
    }
}

TEST (SpriteKnob, DisablingSwitchesToTheDisabledStripAtOnce)
{
    juce::Component parent;
    Knob knob ("strips");   // 3 columns of 128
    // The knob needs a parent here because it is the parent that gets disabled: the strip must
    // also follow a state the knob inherits.
    parent.addAndMakeVisible (knob);
    knob.disabledStrip = 2;
    knob.setValue (1.0, juce::dontSendNotification);
    knob.updateFrame();
    EXPECT_EQ (knob.cellCentre (1.0f), (ArtCell { 0, 127, 0 }));

    parent.setEnabled (false);
    // Read before the next snapshot, so the switch cannot depend on a repaint. The row stays with
    // the value; only the column changes.
    EXPECT_EQ (knob.frameColumn, 2);
    EXPECT_EQ (knob.cellCentre (1.0f), (ArtCell { 2, 127, 0 }));

    parent.setEnabled (true);
    EXPECT_EQ (knob.frameColumn, 0);

    // Without a strip of its own the other rules choose.
    knob.disabledStrip = -1;
    // With disabledStrip at -1 a disabled knob keeps the strip it would have had, here column 0.
    knob.setEnabled (false);
    EXPECT_EQ (knob.frameColumn, 0);
}

TEST (SpriteKnob, PaddingGrowsTheBoundsAroundTheFrame)
{
    Knob knob;
    knob.setBounds (100, 100, 60, 60);
    // BorderSize takes top, left, bottom, right. The bounds grow outwards: x 100 - 6 = 94, y 100 -
    // 4 = 96, width 60 + 12 = 72, height 60 + 8 = 68.
    knob.setPadding (juce::BorderSize<int> (4, 6, 4, 6));
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (94, 96, 72, 68));
    EXPECT_EQ (knob.getPadding(), juce::BorderSize<int> (4, 6, 4, 6));

    // The frame is drawn into (6, 4, 60, 60).
    const auto image = snapshot (knob, 1.0f);
    // The frame covers x 6 to 65 and y 4 to 63, so these two points lie one pixel inside opposite
    // corners.
    EXPECT_TRUE (decodeCell (pixelAt (image, 1.0f, { 7, 5 })).has_value());
    EXPECT_TRUE (decodeCell (pixelAt (image, 1.0f, { 64, 62 })).has_value());

    // One point just beyond each side of the frame: the padding has to stay fully transparent.
    for (const auto& outside : { juce::Point<int> (5, 30), juce::Point<int> (30, 3), juce::Point<int> (66, 30),
                                 juce::Point<int> (30, 64) })
        EXPECT_EQ (pixelAt (image, 1.0f, outside).getAlpha(), 0) << outside.x << ", " << outside.y;
}

TEST (SpriteKnob, BeforeASheetEveryValueIsTheFirstCell)
{
    // The plain class, since the Knob helper would bind a sheet. With no grid to choose from, even
    // 0.8 must give cell (0, 0).
    SpriteKnob knob;
    knob.setValue (0.8, juce::dontSendNotification);
    knob.updateFrame();
    EXPECT_EQ (knob.frameColumn, 0);
    EXPECT_EQ (knob.frameRow, 0);
}

//==============================================================================
TEST (SpriteLinearSlider, TheFixedTrackFitsASliderTwentyPixelsHigh)
{
    Linear slider (true);
    slider.setBounds (0, 0, 160, 20);
    // Has to follow setBounds, because the thumb is centred in the current height: (20 - 14) / 2 =
    // 3.
    slider.setupTrackGeometry();

    // Both ends are positions of the thumb's top left corner, so the travel is 142 - 9 = 133
    // pixels, which is also the drag sensitivity. The slider bounds add one thumb width: 133 + 14
    // = 147.
    EXPECT_EQ (slider.trackStart, juce::Point<int> (9, 3));
    EXPECT_EQ (slider.trackEnd, juce::Point<int> (142, 3));
    EXPECT_EQ (slider.thumbSize, juce::Point<int> (14, 14));
    EXPECT_EQ (slider.getMouseDragSensitivity(), 133);
    EXPECT_EQ (slider.getSliderBounds(), juce::Rectangle<int> (9, 3, 147, 14));
    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (0, 0, 160, 20));   // fits: no padding

    // The corner is 9 + 0.5 x 133 = 75.5, so the thumb reaches from 75.5 to 89.5 across and from 3
    // to 17 down.
    slider.setValue (0.5, juce::dontSendNotification);   // thumb corner (75.5, 3)

    // With thumbOnly set, whole pixels 76 to 89 and 3 to 16 hit; the misses lie one pixel to the
    // left, to the right and below.
    for (const auto& [point, hits] : { std::pair { juce::Point<int> (76, 3), true }, { { 89, 16 }, true },
                                       { { 75, 3 }, false }, { { 90, 3 }, false }, { { 80, 17 }, false } })
        EXPECT_EQ (slider.hitTest (point.x, point.y), hits) << point.x << ", " << point.y;

    Linear whole;
    whole.setBounds (0, 0, 160, 20);
    whole.setupTrackGeometry();
    // Without thumbOnly the whole slider takes the mouse, even at a point well away from the
    // thumb.
    EXPECT_TRUE (whole.hitTest (1, 1));
}

TEST (SpriteLinearSlider, ATrackBeyondTheBoundsGrowsThemAndMovesWithThePadding)
{
    Linear slider;
    slider.setBounds (50, 50, 100, 10);
    slider.setupTrackGeometry();   // thumb 14 high in 10: y = -2; the end reaches x 156

    // Two pixels are missing above and two below, and on the right 142 + 14 = 156 goes 56 beyond
    // the width of 100.
    EXPECT_EQ (slider.getPadding(), juce::BorderSize<int> (2, 0, 2, 56));
    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (50, 48, 156, 14));
    // The track moves down by the top padding, from y = -2 to 0, to stay where it was on screen; x
    // is unchanged as the left padding is 0.
    EXPECT_EQ (slider.trackStart, juce::Point<int> (9, 0));
    EXPECT_EQ (slider.trackEnd, juce::Point<int> (142, 0));
}

TEST (SpriteLinearSlider, TheThumbRadiusFollowsTheStyle)
{
    Linear slider;
    // Width and height differ so that the results tell which was used: the width for horizontal
    // styles, the height for vertical ones, and their mean, (14 + 8) / 2 = 11, for the rest.
    slider.thumbSize = { 14, 8 };

    const std::pair<juce::Slider::SliderStyle, int> cases[] = {
        { juce::Slider::LinearHorizontal, 14 },  { juce::Slider::LinearBar, 14 },
        { juce::Slider::TwoValueHorizontal, 14 }, { juce::Slider::ThreeValueHorizontal, 14 },
        { juce::Slider::LinearVertical, 8 },     { juce::Slider::LinearBarVertical, 8 },
        { juce::Slider::TwoValueVertical, 8 },   { juce::Slider::ThreeValueVertical, 8 },
        { juce::Slider::RotaryHorizontalVerticalDrag, 11 }, { juce::Slider::IncDecButtons, 11 },
    };

    for (const auto& [style, radius] : cases)
    {
        slider.setSliderStyle (style);
        EXPECT_EQ (slider.getThumbRadius(), radius) << "style " << (int) style;
    }

    slider.thumbSize = { 0, 8 };
    slider.trackEnd = { 30, 2 };
    // A thumb without width gives an empty rectangle at trackEnd rather than a span along the
    // track.
    EXPECT_EQ (slider.getSliderBounds(), juce::Rectangle<int> (30, 2, 0, 8));
}

//==============================================================================
class SpriteKnobOnScreen : public OnScreenTest
{
};

TEST_F (SpriteKnobOnScreen, HoverAndPressChooseTheirStripsAtTheSameFrame)
{
    Knob knob ("strips");
    // Strip 0 is the resting look. The value stays at 0.5 throughout, so the row must stay 64
    // while only the column changes.
    knob.overStrip = 1;
    knob.downStrip = 2;
    knob.setBounds (20, 20, 40, 30);
    knob.setValue (0.5, juce::dontSendNotification);
    knob.updateFrame();
    show (knob);

    EXPECT_EQ (knob.cellCentre (1.0f), (ArtCell { 0, 64, 0 }));
    mouse->moveTo (knob, { 20, 15 });
    EXPECT_EQ (knob.cellCentre (1.0f), (ArtCell { 1, 64, 0 }));
    mouse->press();
    EXPECT_EQ (knob.cellCentre (1.0f), (ArtCell { 2, 64, 0 }));
    mouse->release();
    // The mouse is still over the knob after the release, so it goes back to the hover strip and
    // not to the resting one.
    EXPECT_EQ (knob.cellCentre (1.0f), (ArtCell { 1, 64, 0 }));
    mouse->leave();
    EXPECT_EQ (knob.cellCentre (1.0f), (ArtCell { 0, 64, 0 }));
}
} // namespace
