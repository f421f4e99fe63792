#include "EditorLayout.h"
#include "SimpleArt.h"

namespace artgen
{

void addPanelArt (Catalogue& c)
{
    using namespace layout;
    c.add (Table::product, "background", 1, 1, editorWidth, editorHeight, simple::panel (palette::surface, palette::line, 0.0f));
    c.add (Table::product, "credit-screen", 1, 1, editorWidth, editorHeight, simple::panel (palette::well, palette::line, 0.0f));
    c.add (Table::product, "glare", 1, 1, editorWidth, editorHeight, simple::panel (juce::Colours::transparentBlack, juce::Colours::white.withAlpha (0.05f), 0.0f));
    c.add (Table::product, "bypass-overlay", 1, 1, bypassOverlay.getWidth(), bypassOverlay.getHeight(), simple::panel (palette::surface.withAlpha (0.7f), {}, 10.0f));
    c.add (Table::product, "shift-glow", 1, 1, shiftGlow.getWidth(), shiftGlow.getHeight(), simple::panel (palette::cyan.withAlpha (0.1f), {}, 100.0f));
    c.add (Table::product, "display-glow", 1, 1, displayGlow.getWidth(), displayGlow.getHeight(), simple::panel (palette::lavender.withAlpha (0.1f), {}, 100.0f));
    c.add (Table::product, "vantrel-display-glow", 1, 1, detectGlow.getWidth(), detectGlow.getHeight(), simple::panel (palette::lavender.withAlpha (0.1f), {}, 100.0f));
}

} // namespace artgen
