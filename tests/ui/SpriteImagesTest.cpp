/*
 * Checks the three picture components, SpriteComponent, ImageComponent and SpriteAnimation,
 * against generated test art. Each test registers the art, binds a sheet by name, and reads back
 * either the component's fields and bounds or a pixel of a snapshot. Each art pixel encodes the
 * column, row and resolution variant it came from, so decodeCell tells which frame was really
 * painted. The animation test also pumps the message loop, as frames advance on a timer, and the
 * last test sends clicks to a real window.
 */
#include "support/MessageLoop.h"
#include "support/TestArt.h"
#include "support/TestDisplay.h"
#include "ui/ImageComponent.h"
#include "ui/SpriteAnimation.h"
#include "ui/SpriteComponent.h"

#include <gtest/gtest.h>

namespace
{
using namespace lumeno::test;

struct LayoutCase
{
    // The name without testPrefix, which each use adds in front.
    const char* sheet;
    int columns, rows;
    bool vertical;
    // The size of a single frame, not of the whole sheet: binding is expected to shrink the
    // component to this.
    juce::Point<int> frameSize;
};

TEST (SpriteComponent, BindingASheetTakesItsGridAndOneFramesSizeAtTheSamePlace)
{
    registerTestArt();

    const LayoutCase cases[] = {
        { "tall",   1, 6, true,  { 5, 5 } },
        { "wide",   6, 1, false, { 4, 4 } },
        { "square", 3, 3, false, { 4, 4 } },
        { "plain",  1, 1, false, { 12, 10 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sheet);
        SpriteComponent sprite;
        sprite.setBounds (7, 9, 100, 100);
        // Set before binding, and beyond the rows of all sheets here but "tall", so a binding that
        // reset or clamped the row would show up below.
        sprite.frameRow = 4;
        sprite.setSprite (testPrefix + c.sheet);

        EXPECT_EQ (sprite.frameColumns, c.columns);
        EXPECT_EQ (sprite.frameRows, c.rows);
        EXPECT_EQ (sprite.isVertical, c.vertical);
        EXPECT_EQ (sprite.getBounds(), juce::Rectangle<int> (7, 9, c.frameSize.x, c.frameSize.y));
        EXPECT_EQ (sprite.frameRow, 4);   // the frame choice is the owner's

        // The same name again sizes it to one frame again.
        sprite.setSize (50, 50);
        sprite.setSprite (testPrefix + c.sheet);
        EXPECT_EQ (sprite.getBounds(), juce::Rectangle<int> (7, 9, c.frameSize.x, c.frameSize.y));
    }
}

TEST (SpriteComponent, DrawsItsCellStretchedOverItsBoundsOrThePlaceholderOutsideTheGrid)
{
    registerTestArt();
    SpriteComponent sprite;
    sprite.setSprite (testPrefix + "cells");   // 6 x 6 frames
    sprite.frameColumn = 3;
    // Row 6 is the seventh, since rows and columns count from 0.
    sprite.frameRow = 6;

    for (const auto scale : { 1.0f, 2.0f })
    {
        // The art has a second variant for a display scale above 1, and the decoded cell must come
        // from the one that matches the scale.
        const auto variant = scale > 1.0f ? 1 : 0;

        // The frame's own size, an even enlargement, and an uneven stretch that is wider but lower
        // than the frame.
        for (const auto size : { juce::Point<int> (6, 6), juce::Point<int> (12, 12), juce::Point<int> (30, 4) })
        {
            // Sizing has to follow setSprite, which would set the bounds back to 6 x 6.
            sprite.setSize (size.x, size.y);
            const auto image = snapshot (sprite, scale);

            // Near the corners (the very edge pixels of an enlarged picture are blended) and
            // the middle: one cell fills it all.
            for (const auto& corner : { juce::Point<int> (1, 1), juce::Point<int> (size.x - 2, size.y - 2),
                                        juce::Point<int> (size.x / 2, size.y / 2) })
                EXPECT_EQ (decodeCell (pixelAt (image, scale, corner)), (ArtCell { 3, 6, variant }))
                    << "size " << size.x << " x " << size.y << " at " << corner.x << ", " << corner.y;
        }
    }

    // One column past the last. The size is still 30 x 4 from the loop, so the pixel at (2, 2)
    // lies inside the bounds, where the opaque magenta placeholder is expected.
    sprite.frameColumn = 4;
    EXPECT_EQ (pixelAt (snapshot (sprite, 1.0f), 1.0f, { 2, 2 }), juce::Colour (0xffff00ff));
}

TEST (ImageComponent, TakesTheNaturalSizeOnceAndDrawsAtTheDisplaysResolution)
{
    registerTestArt();
    ImageComponent picture;
    picture.setTopLeftPosition (3, 4);
    picture.setImageName (testPrefix + "tooltip");
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (3, 4, 40, 20));

    picture.setSize (80, 10);
    // Unlike SpriteComponent, naming the same picture again keeps a size the owner has set since.
    picture.setImageName (testPrefix + "tooltip");
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (3, 4, 80, 10));

    // The point (78, 8) is near the far corner of 80 x 10 and outside the natural 40 x 20, so a
    // hit there shows that the picture is stretched.
    EXPECT_EQ (decodeCell (pixelAt (snapshot (picture, 1.0f), 1.0f, { 78, 8 })), (ArtCell { 0, 0, 0 }));
    EXPECT_EQ (decodeCell (pixelAt (snapshot (picture, 2.0f), 2.0f, { 40, 5 })), (ArtCell { 0, 0, 1 }));

    // An unknown name empties the size but leaves the position alone.
    picture.setImageName ("no-such-image");
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (3, 4, 0, 0));
}

TEST (SpriteAnimation, StepsThroughTheFirstColumnWhileVisibleAndFreezesWhileHidden)
{
    registerTestArt();
    juce::Component parent;
    parent.setSize (20, 20);
    SpriteAnimation animation;
    animation.spriteName = testPrefix + "tall";
    animation.setBounds (0, 0, 5, 5);
    // Added without being made visible, so the animation starts out hidden.
    parent.addChildComponent (animation);

    // Three ticks of a timer of the animation's period: a frame timer left running would
    // have ticked at least twice meanwhile (TimerTicks).
    const auto ticksOfAFrameTimer = [] (int ticks)
    {
        TimerTicks frameTimer (SpriteAnimation::frameIntervalMilliseconds);
        return pumpMessagesUntil ([&] { return frameTimer.count >= ticks; });
    };

    // While hidden, the index must not move in a time that would have given a running frame timer
    // several ticks.
    ASSERT_TRUE (ticksOfAFrameTimer (3));
    EXPECT_EQ (animation.frameIndex, 0);

    animation.setVisible (true);
    // Waiting for 8 on a sheet of 6 rows shows that the index runs past the end as long as nothing
    // paints it.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return animation.frameIndex >= 8; }));
    // Hidden before the index is read, so that no further tick can change it between here and the
    // checks.
    animation.setVisible (false);

    // Painting wraps the index to the sheet's rows and shows that row.
    const auto reached = animation.frameIndex;
    // The snapshot has to come before the next check because painting itself stores the wrapped
    // index: 8 becomes 8 % 6 = 2.
    EXPECT_EQ (decodeCell (pixelAt (snapshot (animation, 1.0f), 1.0f, { 2, 2 })), (ArtCell { 0, reached % 6, 0 }));
    EXPECT_EQ (animation.frameIndex, reached % 6);

    ASSERT_TRUE (ticksOfAFrameTimer (3));
    EXPECT_EQ (animation.frameIndex, reached % 6);

    animation.setVisible (true);
    // Any change of the index will do here; the point is that showing it starts the timer again.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return animation.frameIndex != reached % 6; }));
}

//==============================================================================
class SpritePicturesOnScreen : public OnScreenTest
{
};

TEST_F (SpritePicturesOnScreen, ClicksFallThroughToTheComponentBeneath)
{
    registerTestArt();
    juce::TextButton beneath ("beneath");
    beneath.setBounds (10, 10, 100, 60);
    int clicks = 0;
    beneath.onClick = [&] { ++clicks; };

    SpriteComponent sprite;
    sprite.setSprite (testPrefix + "cells");
    // Set after setSprite, which would otherwise shrink the sprite to one frame and uncover the
    // button.
    sprite.setBounds (10, 10, 100, 60);

    ImageComponent picture;
    picture.setImageName (testPrefix + "tooltip");
    // At its natural 40 x 20 the picture covers x 20 to 59 and y 20 to 39, so (30, 30) hits it and
    // (15, 15) does not.
    picture.setTopLeftPosition (20, 20);

    // The button is shown first so that the sprite and then the picture lie above it.
    show (beneath);
    show (sprite);
    show (picture);

    mouse->click (*window, { 15, 15 });   // the sprite only
    mouse->click (*window, { 30, 30 });   // the picture over the sprite
    EXPECT_EQ (clicks, 2);
}
} // namespace
