#pragma once

#include <juce_graphics/juce_graphics.h>

/*  A component that draws into a rectangle inset from its bounds: the margin still belongs
    to the component (it takes the mouse there), the picture keeps its place. */
class ComponentWithPadding
{
public:
    virtual ~ComponentWithPadding() = default;

    /** The inset between the bounds and the area drawn into (top, left, bottom, right). */
    virtual juce::BorderSize<int> getPadding() const = 0;
};
