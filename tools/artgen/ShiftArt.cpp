#include "EditorLayout.h"
#include "SimpleArt.h"

namespace artgen
{

void addShiftArt (Catalogue& c)
{
    using namespace layout;
    c.add (Table::product, "shift-header", 1, 2, shiftHeader.getWidth(), shiftHeader.getHeight(), simple::text ("SHIFT", Weight::semiBold, 18.0f, palette::cyan));
    c.add (Table::product, "formant-display", 2, 128, formantDisplay.getWidth(), formantDisplay.getHeight(),
           [] (juce::Graphics& g, const Frame& f)
           {
               draw::box (g, f.bounds(), 6.0f, palette::well, palette::line);
               g.setColour (f.column == 0 ? palette::cyan : palette::line);
               g.fillRect (juce::Rectangle<float> (8.0f, f.height - 8.0f - (float) f.row * (f.height - 16.0f) / 127.0f, f.width - 16.0f, 2.0f));
           });
    c.add (Table::product, "link-button", 1, 4, formantLink.getWidth(), formantLink.getHeight(), simple::button ("L", palette::cyan, 4));
    c.add (Table::product, "fine-button", 1, 4, fineShift.getWidth(), fineShift.getHeight(), simple::button ("F", palette::cyan, 4));
}

void addFooterArt (Catalogue& c)
{
    using namespace layout;

    for (int i = 0; i < 4; ++i)
        c.add (Table::product, "group-button-" + juce::String (i + 1), 1, 6, 35, 35, simple::button (juce::String (i + 1), palette::lavender, 6));

    c.add (Table::product, "low-latency", 1, 5, modeLowLatency.getWidth(), modeLowLatency.getHeight(), simple::text ("LOW LATENCY", Weight::medium, 10.0f, palette::cyan));
    c.add (Table::product, "hq", 1, 5, modeHighQuality.getWidth(), modeHighQuality.getHeight(), simple::text ("HQ", Weight::medium, 10.0f, palette::cyan));
    c.add (Table::product, "realtime", 1, 5, modeRealtime.getWidth(), modeRealtime.getHeight(), simple::text ("REALTIME", Weight::medium, 10.0f, palette::cyan));
    c.add (Table::product, "divider-shift", 1, 2, modeDivider0.getWidth(), modeDivider0.getHeight(), simple::panel (palette::line, {}, 0.0f));
}

} // namespace artgen
