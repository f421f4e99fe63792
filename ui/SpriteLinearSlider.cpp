/*
 * Places a thumb on a straight track and derives the hit area, the slider bounds and any extra
 * padding from three points: trackStart, trackEnd and thumbSize. setupTrackGeometry fills them
 * from the component's height, then grows the component where the thumb would stick out.
 * setPadding keeps them valid when the local origin moves.
 */
#include "ui/SpriteLinearSlider.h"

SpriteLinearSlider::SpriteLinearSlider (juce::Slider::SliderStyle style, bool thumbOnly)
    : SpriteSlider (style),
      hitTestThumbOnly (thumbOnly)
{
    // Without snapping, a drag is measured from the press and scaled by the drag sensitivity,
    // which setupTrackGeometry sets.
    setSliderSnapsToMousePosition (false);
}

bool SpriteLinearSlider::hitTest (int x, int y)
{
    if (! hitTestThumbOnly)
        return juce::Component::hitTest (x, y);

    // The value itself serves as the fraction of the track, which requires a range of 0 to 1. On
    // the fixed track without padding, 0.5 puts the corner at x 75.5, so the thumb takes pixels 76
    // to 89.
    const auto v = (float) getValue();
    const auto cornerX = (1.0f - v) * (float) trackStart.x + v * (float) trackEnd.x;
    const auto cornerY = (1.0f - v) * (float) trackStart.y + v * (float) trackEnd.y;
    const auto px = (float) x, py = (float) y;

    return cornerX <= px && px < cornerX + (float) thumbSize.x
        && cornerY <= py && py < cornerY + (float) thumbSize.y;
}

int SpriteLinearSlider::getThumbRadius() const
{
    switch (getSliderStyle())
    {
        case juce::Slider::LinearHorizontal:
        case juce::Slider::LinearBar:
        case juce::Slider::TwoValueHorizontal:
        case juce::Slider::ThreeValueHorizontal:
            return thumbSize.x;

        case juce::Slider::LinearVertical:
        case juce::Slider::LinearBarVertical:
        case juce::Slider::TwoValueVertical:
        case juce::Slider::ThreeValueVertical:
            return thumbSize.y;

        case juce::Slider::Rotary:
        case juce::Slider::RotaryHorizontalDrag:
        case juce::Slider::RotaryVerticalDrag:
        case juce::Slider::RotaryHorizontalVerticalDrag:
        case juce::Slider::IncDecButtons:
        default:
            return (thumbSize.x + thumbSize.y) / 2;
    }
}

juce::Rectangle<int> SpriteLinearSlider::getSliderBounds() const
{
    // A thumb without area yields an empty rectangle at the track's end.
    if (thumbSize.x <= 0 || thumbSize.y <= 0)
        return { trackEnd.x, trackEnd.y, thumbSize.x, thumbSize.y };

    // Taking the minimum and maximum lets the track run either way, such as upwards. The fixed
    // track spans x 9 to 142 + 14 = 156.
    const auto left = juce::jmin (trackStart.x, trackEnd.x);
    const auto top = juce::jmin (trackStart.y, trackEnd.y);
    const auto right = juce::jmax (trackStart.x, trackEnd.x) + thumbSize.x;
    const auto bottom = juce::jmax (trackStart.y, trackEnd.y) + thumbSize.y;
    return { left, top, right - left, bottom - top };
}

void SpriteLinearSlider::setPadding (juce::BorderSize<int> newPadding)
{
    SpriteSlider::setPadding (newPadding);
    // The base call moves the component left and up, so local coordinates must grow by the same
    // amount; each call shifts the track again.
    const juce::Point<int> shift { newPadding.getLeft(), newPadding.getTop() };
    trackStart += shift;
    trackEnd += shift;
}

void SpriteLinearSlider::setupTrackGeometry()
{
    // Negative when the slider is lower than the thumb: a height of 10 gives y -2.
    const auto y = (getHeight() - fixedThumbSize) / 2;
    trackStart = { fixedTrackStartX, y };
    thumbSize = { fixedThumbSize, fixedThumbSize };
    trackEnd = { fixedTrackEndX, y };

    // The track is 142 - 9 = 133 pixels long, so a drag of that length covers the whole range.
    setMouseDragSensitivity ((int) trackStart.getDistanceFrom (trackEnd));

    const auto b = getSliderBounds();
    // The order is top, left, bottom, right. With height 10 and y -2, the thumb ends at 12, so top
    // and bottom each need 2; the height becomes 14 and the track moves to y 0.
    const juce::BorderSize<int> needed (juce::jmax (0, -b.getY()), juce::jmax (0, -b.getX()),
                                        juce::jmax (0, b.getBottom() - getHeight()),
                                        juce::jmax (0, b.getRight() - getWidth()));

    if (needed.getTop() + needed.getLeft() + needed.getBottom() + needed.getRight() > 0)
        setPadding (needed);
}
