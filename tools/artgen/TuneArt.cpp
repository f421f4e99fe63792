#include "EditorLayout.h"
#include "SimpleArt.h"

namespace artgen
{

namespace
{
    const char* const noteNames[] { "a-flat", "a", "a-sharp", "b-flat", "b", "c", "c-sharp", "d-flat", "d", "d-sharp",
                                    "e-flat", "e", "f", "f-sharp", "g-flat", "g", "g-sharp" };
    const char* const unusedNoteNames[] { "b-sharp", "c-flat", "e-sharp", "f-flat" };

    struct ScaleName { const char* image; const char* display; const char* button; };
    const ScaleName scaleNames[] { { "chromatic", "Chromatic", "CHROMATIC" }, { "custom", "Custom", nullptr },
                                   { "maj-pent", "Maj. Pent.", "MAJ PENT" }, { "maj", "Major", "MAJ" },
                                   { "min-pent", "Min. Pent.", "MIN PENT" }, { "min", "Minor", "MIN" },
                                   { "harm", "Harm. Minor", "HARM" } };

    constexpr int noteNameHeight = 44;
    constexpr int scaleNameHeight = 40;
    constexpr int noteButtonWidth = 52;
    constexpr int noteButtonHeight = 32;
    constexpr int scaleButtonHeight = 18;

    juce::Font noteNameFont()  { return ArtFonts::get (Weight::semiBold, 38.0f); }
    juce::Font scaleNameFont() { return ArtFonts::get (Weight::light, 27.0f); }
    juce::Font scaleButtonFont() { return ArtFonts::get (Weight::medium, 10.0f); }

    Painter noteNamePainter (const juce::String& name)
    {
        return [note = draw::parseNoteName (name)] (juce::Graphics& g, const Frame& f)
        {
            draw::noteName (g, note, noteNameFont(), f.row == 0 ? palette::lavender : palette::line, 4.0f,
                            (float) (layout::keyNameBaseline - layout::noteNameY));
        };
    }
}

void addTuneArt (Catalogue& c)
{
    using namespace layout;
    c.add (Table::product, "tune-header", 1, 2, tuneHeader.getWidth(), tuneHeader.getHeight(), simple::text ("TUNE", Weight::semiBold, 18.0f, palette::lavender));
    c.add (Table::product, "set-scale", 1, 2, setScaleLabel.getWidth(), setScaleLabel.getHeight(), simple::text ("SET SCALE", Weight::medium, 9.0f, palette::textMid));

    for (const auto* name : noteNames)
    {
        const auto width = (int) std::ceil (draw::noteNameWidth (draw::parseNoteName (name), noteNameFont())) + 8;
        c.add (Table::product, name, 1, 2, width, noteNameHeight, noteNamePainter (name));
        c.add (Table::product, juce::String (name) + "-set", 1, 4, noteButtonWidth, noteButtonHeight,
               simple::button (draw::parseNoteName (name).letter, palette::lavender, 4));
    }

    for (const auto* name : unusedNoteNames)
    {
        const auto width = (int) std::ceil (draw::noteNameWidth (draw::parseNoteName (name), noteNameFont())) + 8;
        c.addPlain (Table::product, name, width, noteNameHeight, noteNamePainter (name));
        c.addPlain (Table::product, juce::String (name) + "-set", noteButtonWidth, noteButtonHeight,
                    simple::button (draw::parseNoteName (name).letter, palette::lavender, 1));
    }

    for (const auto& scale : scaleNames)
    {
        const auto width = (int) std::ceil (draw::textWidth (scaleNameFont(), scale.display)) + 8;
        c.add (Table::product, scale.image, 1, 2, width, scaleNameHeight, simple::text (scale.display, Weight::light, 27.0f, palette::textBright));

        if (scale.button != nullptr)
        {
            const auto buttonWidth = (int) std::ceil (draw::textWidth (scaleButtonFont(), scale.button, 0.8f)) + 14;
            c.add (Table::product, juce::String (scale.image) + "-set", 1, 4, buttonWidth, scaleButtonHeight,
                   simple::button (scale.button, palette::lavender, 4));
        }
    }

    c.add (Table::product, "flat-set", 1, 6, 30, 24, simple::button ("b", palette::lavender, 6));
    c.add (Table::product, "sharp-set", 1, 6, 30, 24, simple::button ("#", palette::lavender, 6));
    c.add (Table::product, "set-scale-divider-lines", 1, 1, setScaleDividers.getWidth(), setScaleDividers.getHeight(),
           simple::panel ({}, palette::line, 0.0f));

    c.add (Table::product, "vantrel-key-button", 1, 4, detectKeyButton.getWidth(), detectKeyButton.getHeight(), simple::button ("DETECT KEY", palette::lavender, 4));
    c.add (Table::product, "vantrel-logo-lg", 1, 2, 40, 40, simple::panel (palette::lavender.withAlpha (0.3f), palette::lavender, 20.0f));
    c.add (Table::product, "vantrel-note-slider-bg", 1, 2, 168, 20, simple::panel (palette::well, palette::line, 10.0f));
    c.add (Table::product, "vantrel-notes-label", 1, 2, 36, 12, simple::text ("NOTES", Weight::medium, 8.0f, palette::textMid));
    c.add (Table::product, "vantrel-reset-button", 1, 5, 76, 26, simple::button ("RESET", palette::lavender, 5));
    c.add (Table::product, "vantrel-lock-button", 1, 5, 98, 28, simple::button ("LOCK SCALE", palette::lavender, 5));
    c.add (Table::product, "vantrel-cancel-button", 1, 4, 76, 22, simple::button ("CANCEL", palette::lavender, 4));
}

} // namespace artgen
