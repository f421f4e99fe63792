#include "EditorLayout.h"
#include "SimpleArt.h"

namespace artgen
{

void addHeaderArt (Catalogue& c)
{
    using namespace layout;
    const auto button = [&c] (const char* name, juce::Rectangle<int> size, int rows, const char* label)
    {
        c.add (Table::product, name, 1, rows, size.getWidth(), size.getHeight(), simple::button (label, palette::lavender, rows));
    };

    button ("plugin-logo", logo, 6, "lumeno");
    button ("undo-button", undo, 4, "UNDO");
    button ("redo-button", redo, 4, "REDO");
    button ("prev-preset-button", presetPrev, 3, "<");
    button ("next-preset-button", presetNext, 3, ">");
    button ("save-button", presetSave, 4, "SAVE");
    button ("tooltip-button", tooltipToggle, 6, "?");
    button ("bypass-button", bypass, 6, "POWER");
    button ("power-button", tunePower, 6, "ON");
}

} // namespace artgen
