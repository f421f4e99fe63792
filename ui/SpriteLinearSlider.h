#pragma once

#include "ui/SpriteSlider.h"

/*  A sprite slider along a straight track with a thumb of fixed size. The thumb's top-left
    corner runs from trackStart (start of the range) to trackEnd (end of the range), in local
    coordinates. A click on the track does not jump: a drag moves the value relative to
    where it started. It draws nothing itself; subclasses paint the track and thumb.

    With hitTestThumbOnly only the thumb takes the mouse. Message thread.
*/
class SpriteLinearSlider : public SpriteSlider
{
public:
    static constexpr int fixedThumbSize = 14;
    static constexpr int fixedTrackStartX = 9;
    static constexpr int fixedTrackEndX = 142;

    SpriteLinearSlider (juce::Slider::SliderStyle style, bool thumbOnly);

    bool hitTest (int x, int y) override;

    /** The whole thumb width for horizontal styles, its height for vertical ones, else
        the mean of the two. */
    int getThumbRadius() const override;

    /** The smallest rectangle holding the thumb at both ends of the track. */
    juce::Rectangle<int> getSliderBounds() const override;

    /** Also moves the track, so it keeps its place on screen. */
    void setPadding (juce::BorderSize<int> newPadding) override;

    /** The fixed track of a 14-pixel thumb from x 9 to x 142, centred vertically; the drag
        follows the pointer one to one, and the bounds grow so the thumb fits at both ends.
        Call once the sprite has given the slider its size. */
    void setupTrackGeometry();

    juce::Point<int> trackStart;
    juce::Point<int> thumbSize;   // width, height
    juce::Point<int> trackEnd;
    bool hitTestThumbOnly;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpriteLinearSlider)
};
