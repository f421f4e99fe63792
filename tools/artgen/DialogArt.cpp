#include "EditorLayout.h"
#include "SimpleArt.h"

namespace artgen
{

void addDialogArt (Catalogue& c)
{
    using namespace layout;
    const auto button = [&c] (const char* name, juce::Rectangle<int> size, int rows, const char* label, juce::Colour accent)
    {
        c.add (Table::product, name, 1, rows, size.getWidth(), size.getHeight(), simple::button (label, accent, rows));
    };

    c.add (Table::product, "value-editor-ms", 1, 1, speedValueEditor.getWidth(), speedValueEditor.getHeight(), simple::panel (palette::panel, palette::lavender, 6.0f));
    c.add (Table::product, "value-editor", 1, 1, humanizeValueEditor.getWidth(), humanizeValueEditor.getHeight(), simple::panel (palette::panel, palette::lavender, 6.0f));
    c.add (Table::product, "illegal-character-error", 1, 1, 260, 18, simple::text ("Illegal character in the name", Weight::regular, 11.0f, palette::warm));
    c.add (Table::product, "overwrite-tooltip", 1, 1, 250, 72, simple::tooltip ("Factory preset", "Factory presets cannot be overwritten."));

    button ("cancel-button", { 118, 36 }, 3, "CANCEL", palette::textMid);
    button ("delete-button", { 118, 36 }, 3, "DELETE", palette::warm);
    button ("save-new-button", { 118, 36 }, 4, "SAVE NEW", palette::lavender);
    button ("overwrite-button", { 118, 36 }, 4, "OVERWRITE", palette::lavender);
    button ("trash-button", { 28, 28 }, 3, "X", palette::warm);
    button ("pdf-button", creditPdf, 3, "USER GUIDE", palette::lavender);
    button ("update-button", creditUpdate, 3, "VERSION HISTORY", palette::lavender);
    button ("support-button", creditSupport, 3, "SUPPORT", palette::lavender);
    button ("close-button", creditClose, 3, "X", palette::textMid);

    const char* const sizeNames[] { "gui-size-xs", "gui-size-s", "gui-size-default", "gui-size-l", "gui-size-xl" };
    const char* const sizeLabels[] { "XS", "S", "DEFAULT", "L", "XL" };

    for (size_t i = 0; i < creditSizes.size(); ++i)
        c.add (Table::product, sizeNames[i], 1, 3, creditSizes[i].getWidth(), creditSizes[i].getHeight(),
               simple::text (sizeLabels[i], Weight::medium, 10.0f, palette::textMid));
}

} // namespace artgen
