/*
 * Binds the label to JUCE parameters and checks it from the outside: its text and position come
 * from the laid-out glyphs, its colour from an image it paints into. The plain tests need no
 * window and call the label's methods directly. The fixture tests put the label, a linked sprite
 * and another text box into a window and send mouse and key input, then compare the parameter, the
 * undo history and the gesture counts in the rig. Parameters and rig are declared before the label
 * bound to them, so the label is destroyed first.
 */
#include "graph/ParamMapper.h"
#include "support/ControlTestProcessor.h"
#include "support/MessageLoop.h"
#include "support/TestArt.h"
#include "support/TestDisplay.h"
#include "support/ValueParameters.h"
#include "ui/DraggableParamValue.h"
#include "ui/FontCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
using namespace lumeno::test;
using P = ControlTestProcessor;

// Reads the text from the glyphs, so it gives what would be drawn and not what the parameter
// reports.
juce::String textOf (DraggableParamValue& label)
{
    juce::String text;
    // JUCE's getGlyph is not a const method, hence the cast; the arrangement is only read.
    auto& glyphs = const_cast<juce::GlyphArrangement&> (label.getLayout());

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        text += juce::String::charToString (glyphs.getGlyph (i).getCharacter());

    return text;
}

/** The box of `count` glyphs from `start` (-1: to the end). */
juce::Rectangle<float> boxOf (DraggableParamValue& label, int start, int count = -1)
{
    auto& glyphs = const_cast<juce::GlyphArrangement&> (label.getLayout());
    // The false leaves whitespace glyphs out of the box, so a space cannot widen the measured
    // text.
    return glyphs.getBoundingBox (start, count, false);
}

// Leaves room for float rounding: 15.00005 counts as whole, 15.01 does not.
bool isWhole (float value)
{
    return std::abs (value - std::round (value)) < 1.0e-4f;
}

/** The colour of the pixels that the label's own drawing covers fully, at double scale;
    none when it covers none. */
std::optional<juce::Colour> paintedColour (DraggableParamValue& label)
{
    // Cleared to transparent, so a pixel with alpha 0xff can come only from the label.
    juce::Image image (juce::Image::ARGB, label.getWidth() * 2, label.getHeight() * 2, true);

    {
        // The block destroys the Graphics before the pixels are read, so drawing still pending in
        // it has reached the image.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        label.paint (g);
    }

    // The edges of glyphs are blended and have a lower alpha, which would distort the colour. The
    // first fully covered pixel is enough, since these tests expect one colour for the whole text.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() == 0xff)
                return c;

    return std::nullopt;
}

// Indexed by the label's state: 0 normal, 1 under the mouse, 2 pressed, 3 disabled. They are
// opaque so that paintedColour finds full alpha, and distinct so that the colour tells the state.
const std::array<juce::Colour, 4> opaqueColours { juce::Colour (0xffff0000), juce::Colour (0xff00ff00),
                                                  juce::Colour (0xff0000ff), juce::Colour (0xff808080) };

//==============================================================================
struct LayoutCase
{
    bool showLabel, spaceBeforeLabel;
    const char* expected;
};

TEST (DraggableParamValue, DrawsTheValueWithItsUnitCentredOnAWholePixel)
{
    auto reference = makeReferencePitch();
    DraggableParamValue label;
    label.setBounds (0, 0, 80, 21);
    label.setParameter (reference.get(), nullptr);

    // The last case asks for a space but no unit: "440" must then end without a trailing space.
    const LayoutCase cases[] = {
        { true, false, "440Hz" },
        { true, true, "440 Hz" },
        { false, true, "440" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        label.showLabel = c.showLabel;
        label.spaceBeforeLabel = c.spaceBeforeLabel;
        // The two flags are plain fields and writing them triggers nothing, so the layout is
        // marked stale by hand before getLayout is asked again.
        label.layoutNeeded = true;

        EXPECT_EQ (textOf (label), c.expected);
        const auto box = boxOf (label, 0);
        // The centre of 80 x 21 is (40, 10.5). The vertical tolerance is wider because moving the
        // baseline to a whole pixel shifts the text off the exact centre.
        EXPECT_NEAR (box.getCentreX(), 40.0f, 0.5f);
        EXPECT_NEAR (box.getCentreY(), 10.5f, 1.0f);
        EXPECT_TRUE (isWhole (const_cast<juce::GlyphArrangement&> (label.getLayout()).getGlyph (0).getBaselineY()));
    }
}

struct BaselineCase
{
    float fontHeight;
    int height;
    juce::Justification justification;
};

TEST (DraggableParamValue, TheFirstBaselineLiesOnAWholePixelAfterJustification)
{
    auto reference = makeReferencePitch();
    DraggableParamValue label;
    label.setParameter (reference.get(), nullptr);

    // Fractional font heights, odd label heights and three vertical justifications make it
    // unlikely that a baseline is whole by chance.
    const BaselineCase cases[] = {
        { 11.0f, 15, juce::Justification::centred },     { 12.0f, 15, juce::Justification::centred },
        { 13.3f, 20, juce::Justification::centred },     { 32.0f, 33, juce::Justification::centred },
        { 12.7f, 21, juce::Justification::centredTop },  { 9.9f, 17, juce::Justification::centredBottom },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fontHeight) + " px in " + juce::String (c.height));
        label.setFont (FontCache::getFont (2, c.fontHeight));
        label.justification = c.justification;
        label.setBounds (0, 0, 60, c.height);

        auto& glyphs = const_cast<juce::GlyphArrangement&> (label.getLayout());
        // Stops here on an empty layout, as the next line reads glyph 0.
        ASSERT_GT (glyphs.getNumGlyphs(), 0);
        EXPECT_TRUE (isWhole (glyphs.getGlyph (0).getBaselineY())) << glyphs.getGlyph (0).getBaselineY();
    }
}

TEST (DraggableParamValue, ALabelFontOfItsOwnStartsWhereTheValueEndsAndOutlivesAFontChange)
{
    auto reference = makeReferencePitch();
    DraggableParamValue label;
    label.setBounds (0, 0, 100, 30);
    label.setParameter (reference.get(), nullptr);

    const auto smallFont = FontCache::getFont (2, 12.0f);
    label.labelFont = smallFont;
    // setFont must leave a label font alone that differs from the value font; the 12 px font stays
    // beside the 24 px one.
    label.setFont (FontCache::getFont (4, 24.0f));
    EXPECT_EQ (label.labelFont, smallFont);

    EXPECT_EQ (textOf (label), "440Hz");
    // Glyphs 0 to 2 are "440" and glyph 3 is the "H", so the unit's left edge must meet the
    // value's right edge although the fonts differ.
    EXPECT_FLOAT_EQ (boxOf (label, 3).getX(), boxOf (label, 0, 3).getRight());

    // A label font the same as the value font follows it.
    label.labelFont = label.font;
    // Both fonts are equal at this point, so one call has to change the value font, the label font
    // and the editor's font together.
    label.setFont (FontCache::getFont (2, 16.0f));
    EXPECT_EQ (label.labelFont, label.font);
    EXPECT_EQ (label.editor.getFont(), label.font);
}

TEST (DraggableParamValue, TheTextAreaIsWhereTheTextGoesAndItsInsetsThePadding)
{
    auto reference = makeReferencePitch();
    DraggableParamValue label;
    label.setParameter (reference.get(), nullptr);
    label.setBounds (0, 0, 45, 15);
    // The box is expected two pixels wider than the label: 45 + 2 = 47.
    EXPECT_EQ (label.editor.getBounds(), juce::Rectangle<int> (0, 0, 47, 15));   // without an area: the whole label

    label.textArea = { 4, 2, 30, 10 };
    label.justification = juce::Justification::centredLeft;
    // The height goes from 15 to 16, so this is a real resize; a box still 15 high shows that the
    // label no longer places it.
    label.setBounds (0, 0, 45, 16);
    EXPECT_EQ (label.editor.getBounds(), juce::Rectangle<int> (0, 0, 47, 15));   // the owner places it now

    const auto padding = label.getPadding();
    // The padding is what the area leaves of 45 x 16: top 2, left 4, bottom 16 - (2 + 10) = 4,
    // right 45 - (4 + 30) = 11.
    EXPECT_EQ (padding.getTop(), 2);
    EXPECT_EQ (padding.getLeft(), 4);
    EXPECT_EQ (padding.getBottom(), 4);
    EXPECT_EQ (padding.getRight(), 11);
    EXPECT_FLOAT_EQ (boxOf (label, 0).getX(), 4.0f);
}

TEST (DraggableParamValue, TheFormatterAndTheDisplayTargetReachLabelAndBoxAlike)
{
    ParameterHolder holder;
    auto* source = holder.add (makeFloatParameter (0.0f, 1.0f, 0.5f));
    TimeNode node;
    // Drives the node's time from the source over the default range: 0.5 gives 250 ms and 0.2
    // gives 100 ms.
    kelp::ParamMapper mapper (source, { { &node, node.time, 0 } });

    DraggableParamValue label;
    label.setBounds (0, 0, 80, 20);
    label.setParameter (source, nullptr);
    label.setTextFromValueFunction ([] (float v, int) { return juce::String (v, 1); });
    EXPECT_EQ (textOf (label), "0.5");
    EXPECT_EQ (label.editor.getText(), "0.5");

    // The formatter stays in place but now receives the node's value, and the unit comes from the
    // node's parameter too.
    label.setDisplayTarget (&mapper, node.time);
    EXPECT_EQ (textOf (label), "250.0ms");
    EXPECT_EQ (label.editor.getText(), "250.0ms");

    source->setValueNotifyingHost (0.2f);
    // A value change reaches the text through the message loop, so the test waits until label and
    // box both show it.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return textOf (label) == "100.0ms" && label.editor.getText() == "100.0ms"; }));

    // Without a target the source's own value is shown again, still through the one-decimal
    // formatter.
    label.setDisplayTarget (nullptr, nullptr);
    EXPECT_EQ (textOf (label), "0.2");
}

TEST (DraggableParamValue, ADisabledLabelOrParentDrawsInTheDisabledColourAndNothingDrawsWhileUnboundOrEditing)
{
    auto reference = makeReferencePitch();
    juce::Component parent;
    DraggableParamValue label;
    label.stateColours = opaqueColours;
    // A large font has strokes thick enough to cover whole pixels, which paintedColour needs.
    label.setFont (FontCache::getFont (5, 24.0f));
    label.setBounds (0, 0, 100, 30);
    parent.addAndMakeVisible (label);

    EXPECT_FALSE (paintedColour (label).has_value());   // unbound

    label.setParameter (reference.get(), nullptr);
    EXPECT_EQ (paintedColour (label), opaqueColours[0]);

    // Only the parent is disabled; JUCE counts a component as disabled when its parent is.
    parent.setEnabled (false);
    EXPECT_EQ (label.getState(), 3);
    EXPECT_EQ (paintedColour (label), opaqueColours[3]);
    // Enabled again, so that the last check depends on the open box alone.
    parent.setEnabled (true);

    // paintedColour calls the label's paint, which does not draw child components, so the box
    // itself cannot supply a pixel.
    label.editor.setVisible (true);
    EXPECT_FALSE (paintedColour (label).has_value());
}

//==============================================================================
class DraggableParamValueOnScreen : public OnScreenTest
{
protected:
    void SetUp() override
    {
        OnScreenTest::SetUp();

        // Everything below needs the window, and a return inside the base SetUp does not end this
        // one.
        if (window == nullptr)
            return;

        registerTestArt();
        label.stateColours = opaqueColours;
        label.setFont (FontCache::getFont (5, 24.0f));
        // The tests aim at (60, 20) in the label's own coordinates, the centre of 120 x 40.
        label.setBounds (20, 20, 120, 40);
        show (label);

        sprite.setSprite (testPrefix + "tall");
        sprite.setTopLeftPosition (20, 80);
        show (sprite);
        label.linkedSprite = &sprite;

        elsewhere.setBounds (20, 200, 100, 24);
        show (elsewhere);
    }

    // Sets the normalised value as the host would and binds afterwards, so a test starts from a
    // known value with an empty undo history.
    void bind (int index, float value)
    {
        rig.hostSets (index, value);
        label.setParameter (rig.parameter (index), rig.reference.get());
    }

    ControlRig rig;
    DraggableParamValue label;
    SpriteComponent sprite;
    juce::TextEditor elsewhere;
};

TEST_F (DraggableParamValueOnScreen, DraggingTheTextUpMovesTheValueAsOneUndoStep)
{
    bind (P::alpha, 0.25f);
    const juce::Point<int> start { 60, 20 };
    mouse->moveTo (label, start);
    mouse->press();

    // Five moves of 9 px make 45 px upwards, which raise the value by 0.1, from 0.25 to 0.35.
    for (int step = 1; step <= 5; ++step)
        mouse->dragTo (label, start - juce::Point<int> (0, 9 * step));

    mouse->release();

    EXPECT_NEAR (rig.parameter (P::alpha)->getValue(), 0.35f, 1.0e-4f);
    EXPECT_EQ (rig.history().getUndoDescriptions().size(), 1);
    EXPECT_EQ (rig.history().getUndoDescription(), "Slider change Alpha");
    // One begin and one end around the five moves: the drag is a single gesture for the host.
    EXPECT_EQ (rig.gestures.begun[P::alpha], 1);
    EXPECT_EQ (rig.gestures.ended[P::alpha], 1);
    EXPECT_EQ (textOf (label), rig.parameter (P::alpha)->getText (rig.parameter (P::alpha)->getValue(), 1000));
}

TEST_F (DraggableParamValueOnScreen, HoverAndPressChangeTheColourAndTheLinkedSpritesRow)
{
    bind (P::alpha, 0.5f);
    // Checks that label and sprite agree: the colour is the one at the state's index, and the
    // linked sprite shows the row of the same number in column 0.
    const auto expectState = [this] (int state, int row)
    {
        EXPECT_EQ (label.getState(), state);
        EXPECT_EQ (paintedColour (label), opaqueColours[(size_t) state]);
        EXPECT_EQ (sprite.frameRow, row);
        EXPECT_EQ (sprite.frameColumn, 0);
    };

    expectState (0, 0);
    mouse->moveTo (label, { 60, 20 });
    expectState (1, 1);
    mouse->press();
    expectState (2, 2);
    mouse->release();
    expectState (1, 1);
    mouse->leave();
    expectState (0, 0);
    // A press and release without a drag must leave no undo step.
    EXPECT_FALSE (rig.history().canUndo());
}

TEST_F (DraggableParamValueOnScreen, ADoubleClickOpensTheBoxWhereReturnCommitsOneStep)
{
    bind (P::alpha, 0.25f);
    mouse->doubleClick (label, { 60, 20 });

    ASSERT_TRUE (label.editor.isVisible());
    ASSERT_TRUE (label.editor.hasKeyboardFocus (false));
    // The whole text is selected, so typing replaces it; otherwise "0.8" would be inserted into
    // the old number.
    EXPECT_EQ (label.editor.getHighlightedRegion(), juce::Range<int> (0, label.editor.getTotalNumChars()));
    EXPECT_FLOAT_EQ (rig.parameter (P::alpha)->getValue(), 0.25f);   // no return to the default
    EXPECT_FALSE (rig.history().canUndo());

    typeText (*window, "0.8");
    pressKey (*window, juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_FLOAT_EQ (rig.parameter (P::alpha)->getValue(), 0.8f);
    EXPECT_EQ (rig.history().getUndoDescriptions().size(), 1);
    // The step carries the editor's name, unlike a drag's "Slider change", because the box makes
    // the commit.
    EXPECT_EQ (rig.history().getUndoDescription(), "EditableParamValue change Alpha");
    EXPECT_FALSE (label.editor.isVisible());
    EXPECT_EQ (textOf (label), "0.8000000");
    EXPECT_TRUE (paintedColour (label).has_value());   // the text again
}

TEST_F (DraggableParamValueOnScreen, AClickElsewhereCommitsAndClosesTheBox)
{
    bind (P::alpha, 0.25f);
    mouse->doubleClick (label, { 60, 20 });
    typeText (*window, "0.6");
    // The other component is a text editor and takes the keyboard focus when clicked, so the box
    // commits because it loses the focus.
    mouse->click (elsewhere, { 10, 10 });

    EXPECT_FLOAT_EQ (rig.parameter (P::alpha)->getValue(), 0.6f);
    EXPECT_FALSE (label.editor.isVisible());
}

TEST_F (DraggableParamValueOnScreen, AnAltClickReturnsTheDefaultAndADisabledLabelOpensNoBox)
{
    bind (P::alpha, 0.25f);
    mouse->click (label, { 60, 20 }, juce::ModifierKeys::altModifier);
    EXPECT_FLOAT_EQ (rig.parameter (P::alpha)->getValue(), 0.5f);
    EXPECT_EQ (rig.history().getUndoDescription(), "Slider change Alpha");

    mouse->leave();
    // Lets the double-click time run out, so that the Alt click is not counted as part of the
    // double click below.
    mouse->letTimePass (juce::MouseEvent::getDoubleClickTimeout() + 1);
    // Disabling the window disables the label through its parents.
    window->setEnabled (false);
    mouse->doubleClick (label, { 60, 20 });
    EXPECT_FALSE (label.editor.isVisible());
}
} // namespace
