/*
 * Paints the header's sprite sheets, from the logo and the preset arrows to the power switches.
 * addHeaderArt gives the catalogue a name, a row count, a size taken from the layout and a painter
 * for each sheet. A painter receives one Frame at a time and works out from its row number which
 * picture to draw: first the look the row belongs to, then the state inside that look. The order
 * of the SpriteRows constants is therefore a contract with these painters, and moving a row there
 * changes what is drawn here.
 */
#include "Controls.h"
#include "EditorLayout.h"

/*  The header's buttons and the two module power switches. */
namespace artgen
{

namespace
{
    using look::State;
    using namespace SpriteRows;

    /** Rows: a look while the power is on, then one while it is off. */
    void paintLogo (juce::Graphics& g, const Frame& f)
    {
        // Rows from `off` onward form the second look, so the on rows must come first. stateInLook
        // needs the first row of the look chosen here; given the other start it would count from
        // the wrong row.
        const auto off = f.row >= OnOffButton::off;
        const auto state = look::stateInLook (f.row, off ? OnOffButton::off : OnOffButton::on);
        const auto word = off ? (state == State::normal ? palette::textDim : state == State::over ? palette::textMid : palette::lavender.withAlpha (0.6f))
                              : (state == State::normal ? palette::textBright : state == State::over ? juce::Colours::white : palette::lavender);
        // While the power is off the ring keeps the plain line colour even under the pointer, so
        // hovering shows in the word and the plate instead.
        const auto ring = off ? palette::line : state == State::over ? palette::textDim : palette::line.brighter (0.2f);
        const auto line = off ? (state == State::down ? palette::lavender.withAlpha (0.6f) : palette::textDim)
                              : (state == State::over ? palette::lavender.brighter (0.3f) : palette::lavender);

        if (state != State::normal)
            look::hoverPlate (g, f.bounds().reduced (2.0f, 4.0f), 8.0f, state);

        // The mark spans x 10 to 38, leaving 8 px before the word at 46. The word's baseline lies
        // half a capital's height below the middle: capitals 16 px tall would reach 8 px either
        // side of the centre.
        icon::mark (g, { 10.0f, f.height * 0.5f - 14.0f, 28.0f, 28.0f }, ring, line, 1.8f);
        const auto font = ArtFonts::get (Weight::semiBold, 23.0f);
        draw::textAt (g, "lumeno", font, word, 46.0f, f.height * 0.5f + draw::capHeight (font) * 0.5f, 0.2f);
    }

    /** An icon button: a look from `firstRow`; its other row is the disabled picture. */
    Painter iconButtonRows (look::IconDrawer icon, float size, float stroke, int firstRow = PlainButton::normal)
    {
        // The settings are captured by copy because the painter is called after this function has
        // returned.
        return [icon, size, stroke, firstRow] (juce::Graphics& g, const Frame& f)
        {
            // A row on either side of the look counts as disabled, so the sheet may keep that
            // picture before or after it. With firstRow 1 and a look of three rows, rows 1 to 3
            // are states and row 0 is disabled.
            const auto inLook = f.row >= firstRow && f.row < firstRow + Look::rows;
            const auto state = inLook ? look::stateInLook (f.row, firstRow) : State::disabled;
            look::iconButton (g, f.bounds(), state, icon, size, stroke);
        };
    }

    void paintArrow (juce::Graphics& g, const Frame& f, bool right)
    {
        // The arrow sheets hold a single look starting at row 0, so the row is the state itself.
        // This relies on State listing its values in the order of the look's rows.
        const auto state = (State) f.row;
        // The cell of the preset field the arrow sits in.
        look::hoverPlate (g, f.bounds().reduced (5.0f, 8.0f), 6.0f, state);
        icon::chevron (g, f.bounds().withSizeKeepingCentre (12.0f, 12.0f), look::quietInk (state), 1.8f, right);
    }

    /** A look while on (lit), then one while off. */
    void paintHelpToggle (juce::Graphics& g, const Frame& f)
    {
        const auto on = f.row < OnOffButton::off;
        const auto state = look::stateInLook (f.row, on ? OnOffButton::on : OnOffButton::off);
        const auto ink = on ? (state == State::over ? palette::lavender.brighter (0.3f) : palette::lavender) : look::quietInk (state);

        if (on)
        {
            g.setColour (palette::lavender.withAlpha (state == State::down ? 0.26f : state == State::over ? 0.2f : 0.13f));
            g.fillEllipse (f.bounds().withSizeKeepingCentre (32.0f, 32.0f));
        }
        else
        {
            // A radius of 16 on a 32 px square makes the plate a circle, matching the lit disc of
            // the other branch.
            look::hoverPlate (g, f.bounds().withSizeKeepingCentre (32.0f, 32.0f), 16.0f, state);
        }

        icon::help (g, f.bounds().withSizeKeepingCentre (18.0f, 18.0f), ink, 1.6f);
    }

    /** The global power switch: a look while bypassed, then one while running. */
    void paintPowerSwitch (juce::Graphics& g, const Frame& f)
    {
        // The order is the reverse of the logo's and the help toggle's: here the unlit look comes
        // first.
        const auto running = f.row >= PowerSwitch::running;
        const auto state = look::stateInLook (f.row, running ? PowerSwitch::running : PowerSwitch::bypassed);
        const auto pill = f.bounds().withSizeKeepingCentre (72.0f, 28.0f);
        const auto ink = running ? (state == State::down ? palette::warm.darker (0.3f) : palette::warm)
                                 : (state == State::over ? palette::textMid : state == State::down ? palette::lavender : palette::textDim);
        const auto fill = running ? palette::warm.withAlpha (state == State::over ? 0.2f : state == State::down ? 0.28f : 0.12f)
                                  : state == State::over ? palette::raisedHover : palette::panel;
        draw::box (g, pill, 14.0f, fill, running ? palette::warm.withAlpha (0.55f) : palette::line);

        const auto font = ArtFonts::get (Weight::semiBold, 10.0f);
        const juce::String text = running ? "ON" : "OFF";
        const auto textW = draw::textWidth (font, text, 1.4f);
        // Icon (14), gap (7) and text are centred as one group. A text 19 px wide makes 40 in
        // total, so the group starts 20 px left of the centre and the text 21 px further on. The
        // 1.4 letter spacing must be the same when measuring and when drawing, or the group drifts
        // off centre.
        const auto left = pill.getCentreX() - (14.0f + 7.0f + textW) * 0.5f;
        icon::power (g, { left, pill.getCentreY() - 7.0f, 14.0f, 14.0f }, ink, 1.7f);
        draw::textAt (g, text, font, ink, left + 21.0f, pill.getCentreY() + draw::capHeight (font) * 0.5f, 1.4f);
    }

    /** A module's power button: a look while on, one while off, then disabled: drawn in the
        switched-off ink, as the names around it are while the power is off. */
    void paintModulePower (juce::Graphics& g, const Frame& f)
    {
        const auto ring = f.bounds().withSizeKeepingCentre (28.0f, 28.0f);

        // Handled before the looks are told apart: the disabled row lies after the off rows, so
        // the test below would take it for one of them.
        if (f.row == ModulePower::disabled)
        {
            g.setColour (palette::line);
            // The stroke straddles the path, so insetting by half its width keeps the whole 1 px
            // line inside the 28 px circle.
            g.drawEllipse (ring.reduced (0.5f), 1.0f);
            icon::power (g, ring.withSizeKeepingCentre (13.0f, 13.0f), palette::textOff, 1.7f);
            return;
        }

        const auto on = f.row < ModulePower::off;
        const auto state = look::stateInLook (f.row, on ? ModulePower::on : ModulePower::off);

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

// Row counts come from the same SpriteRows groups that the painters test against, so a sheet and
// its painter must be changed together.
void addHeaderArt (Catalogue& c)
{
    using namespace layout;
    using namespace SpriteRows;
    const auto p = Table::product;

    c.add (p, "plugin-logo", 1, OnOffButton::rows, logo.getWidth(), logo.getHeight(), paintLogo);
    c.add (p, "undo-button", 1, PlainButton::rows, undo.getWidth(), undo.getHeight(), iconButtonRows (icon::undo, 16.0f, 1.6f));
    c.add (p, "redo-button", 1, PlainButton::rows, redo.getWidth(), redo.getHeight(), iconButtonRows (icon::redo, 16.0f, 1.6f));
    c.add (p, "prev-preset-button", 1, Look::rows, presetPrev.getWidth(), presetPrev.getHeight(),
           [] (juce::Graphics& g, const Frame& f) { paintArrow (g, f, false); });
    c.add (p, "next-preset-button", 1, Look::rows, presetNext.getWidth(), presetNext.getHeight(),
           [] (juce::Graphics& g, const Frame& f) { paintArrow (g, f, true); });
    c.add (p, "save-button", 1, SaveButton::rows, presetSave.getWidth(), presetSave.getHeight(),
           iconButtonRows (icon::save, 16.0f, 1.6f, SaveButton::normal));
    c.add (p, "tooltip-button", 1, OnOffButton::rows, tooltipToggle.getWidth(), tooltipToggle.getHeight(), paintHelpToggle);
    c.add (p, "bypass-button", 1, PowerSwitch::rows, bypass.getWidth(), bypass.getHeight(), paintPowerSwitch);
    // One sheet sized from tunePower; a module button that shows it needs the same dimensions.
    c.add (p, "power-button", 1, ModulePower::rows, tunePower.getWidth(), tunePower.getHeight(), paintModulePower);
}

} // namespace artgen
