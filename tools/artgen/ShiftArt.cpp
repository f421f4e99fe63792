/*
 * Registers sprite pictures in the catalogue's product table, each with a grid, a cell size taken
 * from the editor layout and a painter. Most painters are closures built by small factories that
 * capture a text, icon or number by value, so they can run long after the factory has returned.
 * When a cell is drawn, the frame's row, and for the formant display also its column, is all that
 * tells a painter which state to show. The row order is therefore a contract with the SpriteRows
 * constants: moving a row there changes what is painted in it.
 */
#include "Controls.h"
#include "EditorLayout.h"
#include "PanelArt.h"

/*  The pitch-shift module's own pictures, the footer's group and mode buttons, and the two
    module headers. */
namespace artgen
{

namespace
{
    using look::State;
    using namespace SpriteRows;

    /** A module's title, active and dimmed. */
    Painter moduleHeader (juce::String title, juce::String subtitle, juce::Colour accent)
    {
        return [title, subtitle, accent] (juce::Graphics& g, const Frame& f)
        {
            const auto active = f.row == Dimmable::active;
            const auto titleFont = ArtFonts::get (Weight::semiBold, 17.0f);
            draw::text (g, title, titleFont, active ? accent : palette::textOff, { 0.0f, 6.0f, f.width, 16.0f },
                        juce::Justification::centred, 4.0f);

            // As large as the header's width allows, under the title.
            const auto subtitleFont = draw::fitFont (Weight::medium, 9.0f, subtitle, f.width - 2.0f, 1.1f);
            // The tracking follows the size the fit settled on: at a font height of 8.1 it is 1.1
            // * 8.1 / 9 = 0.99, so the spacing keeps its proportion to the letters.
            draw::text (g, subtitle, subtitleFont, active ? palette::textDim : palette::textOff,
                        { 0.0f, 26.0f, f.width, 8.0f }, juce::Justification::centred, 1.1f * subtitleFont.getHeight() / 9.0f);
        };
    }

    /** The formant display: a spectral envelope whose peaks move with the formant's offset from
        the pitch (the middle row none, the first lowest, the last highest), at full strength
        and dimmed. It is drawn in one colour, so the sheet keeps to a palette; the frame and
        the scale are the background's. */
    void paintFormantDisplay (juce::Graphics& g, const Frame& f)
    {
        const auto strength = f.column == FormantDisplay::activeColumn ? 1.0f : 0.32f;
        constexpr auto middle = (FormantDisplay::frames - 1) * 0.5f;
        // Runs from -1 in the first row to 1 in the last. With 31 frames the middle is 15, so row
        // 0 gives -1, row 15 gives 0 and row 30 gives 1. An exact zero row needs an odd number of
        // frames, and a single frame would divide by zero.
        const auto offset = ((float) f.row - middle) / middle;
        const auto area = f.bounds().reduced (5.0f, 6.0f);
        // y grows downwards, so a raised formant needs a negative shift: the last row moves the
        // peaks 40 units up, the first 40 down.
        const auto shift = -offset * 40.0f;

        // Three formant peaks, weaker towards the top (higher frequencies), on an amplitude
        // axis that grows from the display's left edge.
        struct Peak { float position, height, width; };
        // Position is a fraction of the area's height from the top, height a fraction of the
        // amplitude span, and width the spread of the bell curve as a fraction of the area's
        // height.
        const Peak peaks[] { { 0.28f, 0.48f, 0.07f }, { 0.52f, 0.7f, 0.085f }, { 0.78f, 0.92f, 0.075f } };
        const auto left = area.getX() + 1.0f;
        // With the one unit added to the left edge, this stops the curve 10 units short of the
        // area's right edge. The marker's tip reaches 5 units in, so the two stay apart.
        const auto span = area.getWidth() - 11.0f;

        const auto levelAt = [&] (float y)
        {
            // A floor under the peaks, rising from 0.05 at the top to 0.1 at the bottom, so the
            // curve does not fall back to the left edge between them.
            auto level = 0.05f + 0.05f * (y - area.getY()) / area.getHeight();

            for (const auto& peak : peaks)
            {
                // The distance from the peak's centre in units of its spread: at 0 the peak adds
                // its full height, at 1 about 61 percent of it.
                const auto d = (y - (area.getY() + peak.position * area.getHeight() + shift)) / (peak.width * area.getHeight());
                level += peak.height * std::exp (-0.5f * d * d);
            }

            // The sum can pass 1 and is capped there. Unshifted, the lowest peak adds 0.92 to a
            // floor of about 0.089, which already makes 1.009 before the neighbouring peak's tail.
            return left + juce::jmin (1.0f, level) * span;
        };

        juce::Path curve, fill;
        fill.startNewSubPath (left, area.getY());

        // Samples every half unit. The small slack keeps rounding from dropping the last sample at
        // the bottom edge.
        for (auto y = area.getY(); y <= area.getBottom() + 0.01f; y += 0.5f)
        {
            const auto x = levelAt (y);
            // The exact comparison holds only for the first sample, since y starts as this very
            // value. It opens the curve's subpath, while the fill was opened at the left edge
            // beforehand.
            y == area.getY() ? curve.startNewSubPath (x, y) : curve.lineTo (x, y);
            fill.lineTo (x, y);
        }

        // Returns to the left edge so that closing the path runs straight up it. The curve stays
        // open, so its stroke draws no line there.
        fill.lineTo (left, area.getBottom());
        fill.closeSubPath();

        const juce::Graphics::ScopedSaveState state (g);
        // Stays in force for the marker as well: its base lies one unit beyond the area's right
        // edge and is cut flush with it.
        g.reduceClipRegion (area.toNearestInt());
        g.setColour (palette::cyan.withAlpha (0.13f * strength));
        g.fillPath (fill);
        g.setColour (palette::cyan.withAlpha (strength));
        g.strokePath (curve, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        // Where the formant stands against the pitch: a marker on the right-hand scale.
        const auto y = area.getCentreY() - offset * (area.getHeight() * 0.5f - 4.0f);
        juce::Path marker;
        // The marker is 8 units high, and its travel stops 4 short of either end. At offset 1 its
        // centre lies 4 below the top, so its upper corner just touches the edge.
        marker.addTriangle (area.getRight() + 1.0f, y - 4.0f, area.getRight() + 1.0f, y + 4.0f, area.getRight() - 5.0f, y);
        g.fillPath (marker);
    }

    /** A small switch of the shifter: on, on and pressed, off, off and pressed, then
        disabled, in the switched-off ink. */
    Painter smallSwitch (look::IconDrawer icon, float size, float stroke)
    {
        return [icon, size, stroke] (juce::Graphics& g, const Frame& f)
        {
            const auto plate = smallSwitchPlate (f.bounds());

            // Handled first and left early, because the tests below would take this row for a
            // plain off switch and give it the brighter ink.
            if (f.row == SmallSwitch::disabled)
            {
                draw::box (g, plate, smallSwitchCorner, juce::Colours::transparentBlack, palette::line);
                icon (g, f.bounds().withSizeKeepingCentre (size, size), palette::textOff, stroke);
                return;
            }

            // Splits the four remaining rows into two independent flags, from which the plate and
            // the ink are chosen.
            const auto on = f.row == SmallSwitch::on || f.row == SmallSwitch::onDown;
            const auto pressed = f.row == SmallSwitch::onDown || f.row == SmallSwitch::offDown;

            if (on)
                draw::box (g, plate, smallSwitchCorner, palette::cyan.withAlpha (pressed ? 0.3f : 0.16f), palette::cyan.withAlpha (0.45f));
            else if (pressed)
                draw::box (g, plate, smallSwitchCorner, juce::Colours::white.withAlpha (0.06f), palette::line);
            else
                draw::box (g, plate, smallSwitchCorner, juce::Colours::transparentBlack, palette::line);

            icon (g, f.bounds().withSizeKeepingCentre (size, size),
                  on ? palette::cyan : pressed ? palette::cyan.withAlpha (0.7f) : palette::textDim, stroke);
        };
    }

    /** An instance group: a look out of the group, then one in it. */
    Painter groupButtonLook (int number)
    {
        return [number] (juce::Graphics& g, const Frame& f)
        {
            // Relies on the rows of the joined look coming after those of the other look. The
            // state is then read relative to the first row of whichever look applies.
            const auto in = f.row >= GroupButton::joined;
            const auto state = look::stateInLook (f.row, in ? GroupButton::joined : GroupButton::out);
            const auto circle = f.bounds().withSizeKeepingCentre (27.0f, 27.0f);
            juce::Colour fill, outline, ink;

            if (in)
            {
                fill = palette::lavender.withAlpha (state == State::normal ? 0.18f : state == State::over ? 0.26f : 0.36f);
                outline = palette::lavender.withAlpha (0.7f);
                ink = state == State::over ? juce::Colours::white : palette::lavender;
            }
            else
            {
                fill = state == State::over ? palette::raisedHover : state == State::down ? palette::lavender.withAlpha (0.14f) : palette::panel;
                outline = state == State::normal ? palette::line : palette::textDim;
                ink = state == State::normal ? palette::textDim : state == State::over ? palette::textBright : palette::lavender;
            }

            g.setColour (fill);
            g.fillEllipse (circle);
            g.setColour (outline);
            // Half a unit inwards, so the one-unit stroke ends at the rim of the filled circle
            // instead of spilling over it.
            g.drawEllipse (circle.reduced (0.5f), 1.0f);
            draw::text (g, juce::String (number), ArtFonts::get (Weight::semiBold, 12.0f), ink, circle, juce::Justification::centred);
        };
    }

    /** A shift mode: a look, then selected, then disabled. */
    Painter modeButton (juce::String text)
    {
        return [text] (juce::Graphics& g, const Frame& f)
        {
            // Called on the spot, so capturing the frame by reference is enough. The selected and
            // disabled rows must be sorted out before the state is read, since they are not part
            // of the normal look.
            const auto ink = [&f]
            {
                if (f.row == ModeButton::selected)
                    return palette::cyan;

                if (f.row == ModeButton::disabled)
                    return palette::textOff;

                const auto state = look::stateInLook (f.row, ModeButton::normal);
                return state == State::normal ? palette::textDim : state == State::over ? palette::textBright
                                                                                        : palette::cyan.withAlpha (0.7f);
            }();
            const auto font = draw::fitFont (Weight::medium, 10.5f, text, f.width, look::tracking (10.5f));
            // Taken again from the fitted font, which may be smaller than 10.5, so that measuring
            // and drawing below use the spacing that belongs to the real size.
            const auto tracking = look::tracking (font.getHeight());

            if (f.row == ModeButton::disabled)
            {
                // The ink's left edge and the baseline on whole pixels: in the switched-off ink
                // a stem split over two pixels would read dimmer still.
                const auto inkBounds = draw::inkBounds (font, text, tracking);
                // Centres the ink, not the advance width, then rounds. In a cell 60 wide, ink 41
                // wide gives 30 - 20.5 = 9.5, rounded to 10; if that ink starts 1 after the text
                // origin, the text is placed at 9.
                const auto left = std::round (f.width * 0.5f - inkBounds.getWidth() * 0.5f);
                draw::textAt (g, text, font, ink, left - inkBounds.getX(),
                              std::round (f.height * 0.5f + draw::capHeight (font) * 0.5f), tracking);
                return;
            }

            draw::text (g, text, font, ink, f.bounds(), juce::Justification::centred, tracking);
        };
    }
}

void addShiftArt (Catalogue& c)
{
    using namespace layout;
    const auto p = Table::product;

    // The cell size is the control's layout rectangle, so resizing it there resizes the picture as
    // well.
    c.add (p, "tune-header", 1, Dimmable::rows, tuneHeader.getWidth(), tuneHeader.getHeight(),
           moduleHeader ("TUNE", "PITCH CORRECTION", palette::lavender));
    c.add (p, "shift-header", 1, Dimmable::rows, shiftHeader.getWidth(), shiftHeader.getHeight(),
           moduleHeader ("SHIFT", "PITCH & FORMANT", palette::cyan));
    c.add (p, "formant-display", FormantDisplay::columns, FormantDisplay::frames, formantDisplay.getWidth(), formantDisplay.getHeight(),
           paintFormantDisplay);
    c.add (p, "link-button", 1, SmallSwitch::rows, formantLink.getWidth(), formantLink.getHeight(), smallSwitch (icon::link, 14.0f, 1.4f));
    c.add (p, "fine-button", 1, SmallSwitch::rows, fineShift.getWidth(), fineShift.getHeight(), smallSwitch (icon::fineSteps, 13.0f, 1.3f));
}

void addFooterArt (Catalogue& c)
{
    using namespace layout;
    const auto p = Table::product;

    // Layout indices start at 0, names and printed numbers at 1: index 0 becomes "group-button-1"
    // and shows a 1.
    for (int i = 0; i < 4; ++i)
        c.add (p, "group-button-" + juce::String (i + 1), 1, GroupButton::rows, groupButton (i).getWidth(), groupButton (i).getHeight(), groupButtonLook (i + 1));

    c.add (p, "low-latency", 1, ModeButton::rows, modeLowLatency.getWidth(), modeLowLatency.getHeight(), modeButton ("LOW LATENCY"));
    c.add (p, "hq", 1, ModeButton::rows, modeHighQuality.getWidth(), modeHighQuality.getHeight(), modeButton ("HQ"));
    c.add (p, "realtime", 1, ModeButton::rows, modeRealtime.getWidth(), modeRealtime.getHeight(), modeButton ("REALTIME"));
    c.add (p, "divider-shift", 1, Dimmable::rows, modeDivider0.getWidth(), modeDivider0.getHeight(), [] (juce::Graphics& g, const Frame& f)
    {
        g.setColour (f.row == Dimmable::active ? palette::line : palette::scaleMark);
        // A line one unit wide, two units in from the left, leaving one unit free above and below:
        // a cell 20 high gets a line of 18.
        g.fillRect (juce::Rectangle<float> (2.0f, 1.0f, 1.0f, f.height - 2.0f));
    });
}

} // namespace artgen
