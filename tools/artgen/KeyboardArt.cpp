#include "EditorLayout.h"
#include "SimpleArt.h"

namespace artgen
{

void addKeyboardArt (Catalogue& c)
{
    const char* const labels[] { "c", "c-sharp", "d", "d-sharp", "e", "f", "f-sharp", "g", "g-sharp", "a", "a-sharp", "b" };

    for (const auto* colour : { "white", "black" })
    {
        const auto black = juce::String (colour) == "black";
        const auto keyHeight = black ? 106 : 143;
        const auto buttonHeight = black ? 37 : 55;
        const auto speakerHeight = black ? 36 : 55;
        const juce::String prefix = juce::String (colour) + "-key-";

        c.add (Table::product, prefix + "bg", 1, 6, 105, keyHeight, simple::button ("", palette::lavender, 6));
        c.add (Table::product, prefix + "add", 1, 7, 36, buttonHeight, simple::button ("+", palette::lavender, 7));
        c.add (Table::product, prefix + "remove", 1, 7, 36, buttonHeight, simple::button ("-", palette::lavender, 7));
        c.add (Table::product, prefix + "speaker", 1, 9, 69, speakerHeight, simple::button ("PLAY", palette::lavender, 9));
        c.add (Table::product, prefix + "current", 1, 1, 105, keyHeight, simple::panel ({}, palette::warm, 8.0f));
    }

    for (const auto* label : labels)
        c.add (Table::product, juce::String ("key-label-") + label, 1, 3, 69, 24,
               simple::text (label, Weight::semiBold, 16.0f, palette::lavender));
}

} // namespace artgen
