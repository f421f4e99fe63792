#include "Controls.h"
#include "EditorLayout.h"

/*  The header's buttons and the two module power switches. */
namespace artgen
{

namespace
{
    using look::State;

    State stateOfRow (int row) { return (State) juce::jlimit (0, 3, row % 3); }

    void paintLogo (juce::Graphics& g, const Frame& f)
    {
        const auto off = f.row >= 3;
        const auto state = stateOfRow (f.row);
        const auto word = off ? (state == State::normal ? palette::textDim : state == State::over ? palette::textMid : palette::lavender.withAlpha (0.6f))
                              : (state == State::normal ? palette::textBright : state == State::over ? juce::Colours::white : palette::lavender);
        const auto ring = off ? palette::line : state == State::over ? palette::textDim : palette::line.brighter (0.2f);
        const auto line = off ? (state == State::down ? palette::lavender.withAlpha (0.6f) : palette::textDim)
                              : (state == State::over ? palette::lavender.brighter (0.3f) : palette::lavender);

        if (state != State::normal)
            look::hoverPlate (g, f.bounds().reduced (2.0f, 4.0f), 8.0f, state);

        icon::mark (g, { 10.0f, f.height * 0.5f - 14.0f, 28.0f, 28.0f }, ring, line, 1.8f);
        const auto font = ArtFonts::get (Weight::semiBold, 23.0f);
        draw::textAt (g, "lumeno", font, word, 46.0f, f.height * 0.5f + draw::capHeight (font) * 0.5f, 0.2f);
    }

    /** An icon button whose rows are normal, over, down and disabled, starting at `firstRow`. */
    Painter iconButtonRows (look::IconDrawer icon, float size, float stroke, int firstRow = 0)
    {
        return [icon, size, stroke, firstRow] (juce::Graphics& g, const Frame& f)
        {
            const auto state = f.row < firstRow ? State::disabled : (State) juce::jmin (3, f.row - firstRow);
            look::iconButton (g, f.bounds(), state, icon, size, stroke);
        };
    }

    void paintArrow (juce::Graphics& g, const Frame& f, bool right)
    {
        const auto state = (State) f.row;
        // The cell of the preset field the arrow sits in.
        look::hoverPlate (g, f.bounds().reduced (5.0f, 8.0f), 6.0f, state);
        icon::chevron (g, f.bounds().withSizeKeepingCentre (12.0f, 12.0f), look::quietInk (state), 1.8f, right);
    }

    /** Rows 0 to 2: on (lit), rows 3 to 5: off. */
    void paintHelpToggle (juce::Graphics& g, const Frame& f)
    {
        const auto on = f.row < 3;
        const auto state = (State) (f.row % 3);
        const auto ink = on ? (state == State::over ? palette::lavender.brighter (0.3f) : palette::lavender) : look::quietInk (state);

        if (on)
        {
            g.setColour (palette::lavender.withAlpha (state == State::down ? 0.26f : state == State::over ? 0.2f : 0.13f));
            g.fillEllipse (f.bounds().withSizeKeepingCentre (32.0f, 32.0f));
        }
        else
        {
            look::hoverPlate (g, f.bounds().withSizeKeepingCentre (32.0f, 32.0f), 16.0f, state);
        }

        icon::help (g, f.bounds().withSizeKeepingCentre (18.0f, 18.0f), ink, 1.6f);
    }

    /** The global power switch: rows 0 to 2 bypassed, rows 3 to 5 running. */
    void paintPowerSwitch (juce::Graphics& g, const Frame& f)
    {
        const auto running = f.row >= 3;
        const auto state = (State) (f.row % 3);
        const auto pill = f.bounds().withSizeKeepingCentre (72.0f, 28.0f);
        const auto ink = running ? (state == State::down ? palette::warm.darker (0.3f) : palette::warm)
                                 : (state == State::over ? palette::textMid : state == State::down ? palette::lavender : palette::textDim);
        const auto fill = running ? palette::warm.withAlpha (state == State::over ? 0.2f : state == State::down ? 0.28f : 0.12f)
                                  : state == State::over ? palette::raisedHover : palette::panel;
        draw::box (g, pill, 14.0f, fill, running ? palette::warm.withAlpha (0.55f) : palette::line);

        const auto font = ArtFonts::get (Weight::semiBold, 10.0f);
        const juce::String text = running ? "ON" : "OFF";
        const auto textW = draw::textWidth (font, text, 1.4f);
        const auto left = pill.getCentreX() - (14.0f + 7.0f + textW) * 0.5f;
        icon::power (g, { left, pill.getCentreY() - 7.0f, 14.0f, 14.0f }, ink, 1.7f);
        draw::textAt (g, text, font, ink, left + 21.0f, pill.getCentreY() + draw::capHeight (font) * 0.5f, 1.4f);
    }

    /** A module's power button: rows 0 to 2 on, rows 3 to 5 off. */
    void paintModulePower (juce::Graphics& g, const Frame& f)
    {
        const auto on = f.row < 3;
        const auto state = (State) (f.row % 3);
        const auto ring = f.bounds().withSizeKeepingCentre (28.0f, 28.0f);

        if (on)
        {
            g.setColour (palette::warm.withAlpha (state == State::over ? 0.22f : state == State::down ? 0.32f : 0.14f));
            g.fillEllipse (ring);
            g.setColour (palette::warm.withAlpha (0.6f));
            g.drawEllipse (ring.reduced (0.5f), 1.0f);
        }
        else
        {
            g.setColour (state == State::over ? palette::raisedHover : palette::panel);
            g.fillEllipse (ring);
            g.setColour (state == State::normal ? palette::line : palette::textDim);
            g.drawEllipse (ring.reduced (0.5f), 1.0f);
        }

        const auto ink = on ? (state == State::down ? palette::warm.darker (0.3f) : palette::warm)
                            : state == State::over ? palette::textMid : state == State::down ? palette::lavender : palette::textDim;
        icon::power (g, ring.withSizeKeepingCentre (13.0f, 13.0f), ink, 1.7f);
    }
}

void addHeaderArt (Catalogue& c)
{
    using namespace layout;
    const auto p = Table::product;

    c.add (p, "plugin-logo", 1, 6, logo.getWidth(), logo.getHeight(), paintLogo);
    c.add (p, "undo-button", 1, 4, undo.getWidth(), undo.getHeight(), iconButtonRows (icon::undo, 16.0f, 1.6f));
    c.add (p, "redo-button", 1, 4, redo.getWidth(), redo.getHeight(), iconButtonRows (icon::redo, 16.0f, 1.6f));
    c.add (p, "prev-preset-button", 1, 3, presetPrev.getWidth(), presetPrev.getHeight(),
           [] (juce::Graphics& g, const Frame& f) { paintArrow (g, f, false); });
    c.add (p, "next-preset-button", 1, 3, presetNext.getWidth(), presetNext.getHeight(),
           [] (juce::Graphics& g, const Frame& f) { paintArrow (g, f, true); });
    // The frame shows the save button from its second row on; the first is its disabled look.
    c.add (p, "save-button", 1, 4, presetSave.getWidth(), presetSave.getHeight(), iconButtonRows (icon::save, 16.0f, 1.6f, 1));
    c.add (p, "tooltip-button", 1, 6, tooltipToggle.getWidth(), tooltipToggle.getHeight(), paintHelpToggle);
    c.add (p, "bypass-button", 1, 6, bypass.getWidth(), bypass.getHeight(), paintPowerSwitch);
    c.add (p, "power-button", 1, 6, tunePower.getWidth(), tunePower.getHeight(), paintModulePower);
}

} // namespace artgen
