#include "EditorLayout.h"
#include "SimpleArt.h"

namespace artgen
{

void addKnobArt (Catalogue& c)
{
    for (const auto& knob : layout::knobs)
        c.add (Table::product, knob.sprite, 1, 128, knob.bounds.getWidth(), knob.bounds.getHeight(),
               simple::knob (knob.tune ? palette::lavender : palette::cyan, knob.bipolar));
}

} // namespace artgen
