#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace artgen
{

/** One picture tooltip of the editor: where it appears, what it points at and what it says. */
struct TooltipText
{
    const char* name;                          // image name: "tooltip-" and what it explains
    juce::Rectangle<int> bounds;               // editor coordinates; the size is the picture's
    std::vector<juce::Rectangle<int>> targets; // the controls it explains, editor coordinates
    const char* title;
    const char* body;
};

const std::vector<TooltipText>& editorTooltips();

} // namespace artgen
