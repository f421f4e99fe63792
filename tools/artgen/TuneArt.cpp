/*
 * Builds the painters for the pitch-correction pictures and registers each with its name, row
 * count and size in a catalogue. addTuneArt is the entry point: it walks the name tables, takes
 * sizes from the layout or from measured text, and hands over a painter. A painter runs later with
 * a graphics context and a frame, whose row picks the state to draw. Grid positions are kept in
 * panel coordinates and shifted by each picture's own origin, so that separate pictures line up in
 * the editor. Sizes depend on text widths, so the fonts have to be loaded before addTuneArt is
 * called.
 */
#include "Controls.h"
#include "EditorLayout.h"

/*  The pitch-correction module's centre panels: the tune display (the key's name, the set-scale
    label, the detect-key button), the set-scale panel (note, scale and accidental buttons on a
    grid) and the key-detection panel.
*/
namespace artgen
{

namespace
{
    using look::State;
    using namespace SpriteRows;

    // Each string is both the picture's name and the text that draw::parseNoteName reads. Black
    // keys are listed under both spellings, which makes 17 entries: seven naturals and five pairs.
    const char* const noteNames[] { "a-flat", "a", "a-sharp", "b-flat", "b", "c", "c-sharp", "d-flat", "d", "d-sharp",
                                    "e-flat", "e", "f", "f-sharp", "g-flat", "g", "g-sharp" };
    // These are second names for white keys, as b-sharp is for c, so they have no cell in
    // noteButtons.
    const char* const unusedNoteNames[] { "b-sharp", "c-flat", "e-sharp", "f-flat" };

    struct ScaleName
    {
        // The base name of two pictures: "maj" is the name in the tune display, and "maj-set" is
        // the button on the panel.
        const char* image;
        const char* display;        // in the tune display
        // Null has to be tested before use; scaleButtonText and addTuneArt both skip such an
        // entry.
        const char* button;         // on the set-scale panel; none for a custom scale
    };

    // The panel's layout gives each type button's picture its width: both rows are centred on
    // the grid, and every pill sits in the middle of its picture.
    const ScaleName scaleNames[] {
        { "chromatic", "Chromatic", "CHROMATIC" }, { "custom", "Custom", nullptr },
        { "maj-pent", "Maj. Pent.", "MAJ PENT" },  { "maj", "Major", "MAJ" },
        { "min-pent", "Min. Pent.", "MIN PENT" },  { "min", "Minor", "MIN" },
        { "harm", "Harm. Minor", "HARM" },
    };

    // Looks up the "-set" picture in the panel's layout, so it is asked only about scales that
    // have a button.
    int buttonWidth (const ScaleName& scale) { return layout::panelPicture (juce::String (scale.image) + "-set").getWidth(); }

    // Where the set-scale panel puts each note button, and the centre of its grid cell: three
    // columns (A, A#, B / C, C#, D / ...) on four rows.
    struct NoteButton { const char* image; int column, row; };
    // Cells run in semitones from A, so row * 3 + column is the distance: e-set at column 1, row 2
    // is 7 above A. Two spellings of a black key share a cell, as a-sharp-set and b-flat-set do,
    // so the key keeps its place under either name.
    const NoteButton noteButtons[] {
        { "a-flat-set", 2, 3 },  { "a-set", 0, 0 },       { "a-sharp-set", 1, 0 }, { "b-flat-set", 1, 0 }, { "b-set", 2, 0 },
        { "c-set", 0, 1 },       { "c-sharp-set", 1, 1 }, { "d-flat-set", 1, 1 },  { "d-set", 2, 1 },      { "d-sharp-set", 0, 2 },
        { "e-flat-set", 0, 2 },  { "e-set", 1, 2 },       { "f-set", 2, 2 },       { "f-sharp-set", 0, 3 }, { "g-flat-set", 0, 3 },
        { "g-set", 1, 3 },       { "g-sharp-set", 2, 3 },
    };

    // In spite of their names, gridLeft and gridTop are the centre of the first cell. The grid's
    // edges lie half a step further out, at x 81 - 27.5 = 53.5 and y 169 - 17 = 152.
    constexpr float gridLeft = 81.0f, gridTop = 169.0f, gridStepX = 55.0f, gridStepY = 34.0f;
    // Gives panel coordinates: column 2, row 3 is 81 + 110 = 191 across and 169 + 102 = 271 down.
    juce::Point<float> cellCentre (int column, int row) { return { gridLeft + gridStepX * (float) column, gridTop + gridStepY * (float) row }; }

    // These four sizes come from the layout alone. Anything that needs a font cannot stand here,
    // since values at namespace scope are normally set before run loads the fonts.
    const int noteNameHeight = layout::panelPlace (LayoutTable::tuneDisplayRows, LayoutTable::TuneDisplayPart::noteSprites).getHeight();
    const int scaleNameHeight = layout::panelPlace (LayoutTable::tuneDisplayRows, LayoutTable::TuneDisplayPart::scaleSprites).getHeight();
    const int noteButtonWidth = layout::panelPlace (LayoutTable::setScaleRows, LayoutTable::SetScalePart::noteButtons).getWidth();
    const int noteButtonHeight = layout::panelPlace (LayoutTable::setScaleRows, LayoutTable::SetScalePart::noteButtons).getHeight();
    constexpr float scaleButtonPadding = 6.0f;   // between the text's ink and the pill's side

    /** One size for every type button: the largest, up to 10 px, at which each text and its
        pill fit its picture. */
    float scaleButtonText()
    {
        auto height = 10.0f;

        // Each text may take its picture's width less both paddings and 2 px more, so a 60 px
        // picture leaves 46. The smallest fitted height wins, and one long text in a narrow
        // picture therefore shrinks all the type buttons.
        for (const auto& scale : scaleNames)
            if (scale.button != nullptr)
                height = juce::jmin (height, draw::fitFont (Weight::medium, 10.0f, scale.button,
                                                            (float) buttonWidth (scale) - 2.0f * scaleButtonPadding - 2.0f,
                                                            look::tracking (10.0f)).getHeight());

        return height;
    }

    // Used for drawing in noteName and for measuring in addTuneArt, so a change of size here also
    // changes the pictures' widths. As functions, these two fetch their font on use, after
    // loading.
    juce::Font noteNameFont() { return ArtFonts::get (Weight::semiBold, 40.0f); }
    juce::Font scaleNameFont() { return ArtFonts::get (Weight::light, 28.0f); }

    const juce::Colour dimmed = palette::textOff;

    /** A note of the key's name, active and dimmed. Note and scale names share a baseline. */
    Painter noteName (const juce::String& name)
    {
        // The name is parsed once, and the result is captured by value because the painter runs
        // after this function has returned.
        return [note = draw::parseNoteName (name)] (juce::Graphics& g, const Frame& f)
        {
            // The left margin of 4 px is half of the 8 px that addTuneArt adds to the width. The
            // last argument turns the display's baseline into one measured from the top of this
            // picture.
            draw::noteName (g, note, noteNameFont(), f.row == Dimmable::active ? palette::lavender : dimmed, 4.0f,
                            (float) (layout::keyNameBaseline - layout::noteNameY));
        };
    }

    Painter scaleName (const juce::String& text)
    {
        return [text] (juce::Graphics& g, const Frame& f)
        {
            // Subtracts this picture's own top, where noteName subtracts its own. With a baseline
            // at 60 and pictures starting at 20 and 28, the texts would sit at 40 and 32 and still
            // meet on one line.
            draw::textAt (g, text, scaleNameFont(), f.row == Dimmable::active ? palette::textBright : dimmed, 4.0f,
                          (float) (layout::keyNameBaseline - layout::scaleNameY));
        };
    }

    /** A note button of the grid: a look, then selected. The button's picture is placed where
        the panel puts it; its plate is drawn on the grid cell, so that the plates line up
        whatever the picture's own offset. */
    Painter noteButton (const juce::String& name, juce::Point<float> cellInPicture)
    {
        // The name arrives with "-set" for the grid's buttons and without it for the unused
        // spellings, so the parser has to accept both forms.
        return [note = draw::parseNoteName (name), cellInPicture] (juce::Graphics& g, const Frame& f)
        {
            // A plate of 46 by 26 in a cell of 55 by 34 leaves 9 px between columns and 8 px
            // between rows, where the grid lines run.
            const auto plate = juce::Rectangle<float> (46.0f, 26.0f).withCentre (cellInPicture);
            const auto state = f.row;
            // The ink of the normal look, which matches none of the branches below and so gets no
            // plate.
            juce::Colour ink = palette::textMid;

            if (state == Look::over)
            {
                g.setColour (palette::raisedHover);
                g.fillRoundedRectangle (plate, 6.0f);
                ink = palette::textBright;
            }
            else if (state == Look::down)
            {
                g.setColour (palette::lavender.withAlpha (0.16f));
                g.fillRoundedRectangle (plate, 6.0f);
                ink = palette::lavender;
            }
            else if (state == GridButton::selected)
            {
                g.setColour (palette::lavender);
                g.fillRoundedRectangle (plate, 6.0f);
                ink = palette::well;
            }

            const auto font = ArtFonts::get (Weight::medium, 15.0f);
            // The name is drawn from its left edge and baseline, so centring is done by hand: half
            // the width to the left, and half the capital height below the middle. Capitals 10 px
            // high put the baseline 5 px below the centre.
            const auto width = draw::noteNameWidth (note, font);
            draw::noteName (g, note, font, ink, plate.getCentreX() - width * 0.5f, plate.getCentreY() + draw::capHeight (font) * 0.5f);
        };
    }

    /** A scale-type button: a look, then selected; the pill hugs the text in the middle of the
        picture. */
    Painter scaleButton (const juce::String& text)
    {
        return [text] (juce::Graphics& g, const Frame& f)
        {
            // Asks for the common size rather than fitting this text alone; otherwise short labels
            // would come out larger than long ones.
            const auto size = scaleButtonText();
            const auto font = ArtFonts::get (Weight::medium, size);
            const auto textInk = draw::inkBounds (font, text, look::tracking (size));
            // Ink 40 px wide gives a pill of 52. The 2 px held back in scaleButtonText and here in
            // the height leave 1 px free around the largest pill.
            const auto plate = f.bounds().withSizeKeepingCentre (textInk.getWidth() + 2.0f * scaleButtonPadding, f.height - 2.0f);
            juce::Colour ink = palette::textDim;

            if (f.row == Look::over)
            {
                g.setColour (juce::Colours::white.withAlpha (0.06f));
                g.fillRoundedRectangle (plate, plate.getHeight() * 0.5f);
                ink = palette::textBright;
            }
            else if (f.row == Look::down)
            {
                g.setColour (palette::lavender.withAlpha (0.14f));
                g.fillRoundedRectangle (plate, plate.getHeight() * 0.5f);
                ink = palette::lavender;
            }
            else if (f.row == GridButton::selected)
            {
                draw::box (g, plate, plate.getHeight() * 0.5f, palette::lavender.withAlpha (0.16f), palette::lavender.withAlpha (0.55f));
                ink = palette::lavender;
            }

            // Drawn after the pill, which would otherwise cover it. The tracking has to be the one
            // used for inkBounds, or the pill no longer fits the text.
            draw::text (g, text, font, ink, plate, juce::Justification::centred, look::tracking (size));
        };
    }

    /** Flats or sharps for the black keys' names: a look while chosen, then one while not. */
    Painter accidentalButton (int sign)
    {
        // The sign is -1 for a flat and 1 for a sharp, as addTuneArt passes it.
        return [sign] (juce::Graphics& g, const Frame& f)
        {
            const auto chosen = f.row < AccidentalButton::notChosen;
            // The rows are two runs of looks, and subtracting the start of the run leaves the
            // look. If the runs began at 0 and 3, row 4 would be look 1 of the second run.
            const auto state = f.row - (chosen ? AccidentalButton::chosen : AccidentalButton::notChosen);
            // Low in the picture: the panel's top edge runs just above it.
            const auto plate = f.bounds().withTrimmedTop (3.0f).withSizeKeepingCentre (28.0f, 20.0f);
            // Has no colour of its own yet; both branches below must set it.
            juce::Colour ink;

            if (chosen)
            {
                g.setColour (palette::lavender.withAlpha (state == Look::normal ? 0.18f : state == Look::over ? 0.26f : 0.34f));
                g.fillRoundedRectangle (plate, 6.0f);
                ink = palette::lavender;
            }
            else
            {
                // The cast holds only while State numbers its values in the same order as the look
                // rows.
                look::hoverPlate (g, plate, 6.0f, (State) state);
                ink = state == Look::normal ? palette::textDim : state == Look::over ? palette::textBright : palette::lavender;
            }

            const auto size = 13.0f;
            const auto width = draw::accidentalWidth (sign, size);
            draw::accidental (g, sign, plate.getCentreX() - width * 0.5f, plate.getCentreY() + size * 0.5f, size, ink);
        };
    }

    /** The set-scale panel's grid lines: between the note columns and rows, and under the
        accidentals. */
    void paintGridLines (juce::Graphics& g, const Frame&)
    {
        // The grid constants are panel coordinates, while drawing starts at this picture's corner,
        // so every position below has the origin taken off.
        const auto origin = layout::setScaleDividers.getPosition().toFloat();
        g.setColour (palette::lineFaint);

        for (int column = 1; column < 3; ++column)
        {
            // Half a step before the column's centre is the border between two cells: 108.5 for
            // column 1 and 163.5 for column 2, before the shift.
            const auto x = gridLeft + gridStepX * ((float) column - 0.5f) - origin.x;
            // Stops 4 px short of the grid at both ends: from 156 to 284, where the grid itself
            // spans 152 to 288.
            g.fillRect (x, gridTop - gridStepY * 0.5f + 4.0f - origin.y, 1.0f, gridStepY * 4.0f - 8.0f);
        }

        for (int row = 1; row < 4; ++row)
        {
            // The borders between rows fall at 186, 220 and 254 before the shift.
            const auto y = gridTop + gridStepY * ((float) row - 0.5f) - origin.y;
            g.fillRect (gridLeft - gridStepX * 0.5f + 4.0f - origin.x, y, gridStepX * 3.0f - 8.0f, 1.0f);
        }

        // Above the grid and below it.
        g.setColour (palette::gridEdge);
        // These two lines span the full 165 px and lie just outside the cells: the upper fills 151
        // to 152, the lower 289 to 290.
        g.fillRect (gridLeft - gridStepX * 0.5f - origin.x, gridTop - gridStepY * 0.5f - 1.0f - origin.y, gridStepX * 3.0f, 1.0f);
        g.fillRect (gridLeft - gridStepX * 0.5f - origin.x, gridTop + gridStepY * 3.5f + 1.0f - origin.y, gridStepX * 3.0f, 1.0f);
    }

    //==============================================================================
    void paintSetScaleLabel (juce::Graphics& g, const Frame& f)
    {
        // As large as the picture allows beside its chevron; in the glow's light it takes the
        // brighter text colour.
        constexpr float chevron = 5.0f, gap = 3.0f;
        const auto font = draw::fitFont (Weight::medium, 10.5f, "SET SCALE", f.width - chevron - gap - 2.0f, 1.0f);
        const auto ink = f.row == Dimmable::active ? palette::textMid : palette::textOff;
        const auto textW = draw::textWidth (font, "SET SCALE", 1.0f);
        // Text, gap and chevron are centred as one group, so the words alone sit left of the
        // middle.
        const auto left = (f.width - textW - gap - chevron) * 0.5f;
        const auto cap = draw::capHeight (font);
        // Rounded to a whole pixel so that the letters' feet stay sharp: a height of 20 with
        // capitals of 7 gives 13.5, which becomes 14.
        const auto baseline = std::round (f.height * 0.5f + cap * 0.5f);
        draw::textAt (g, "SET SCALE", font, ink, left, baseline, 1.0f);
        // Centred on the middle of the capitals, using the rounded baseline, so that it moves with
        // the text.
        icon::chevron (g, { left + textW + gap, baseline - cap * 0.5f - chevron * 0.5f, chevron, chevron }, ink, 1.1f, true);
    }

    void paintSliderTrack (juce::Graphics& g, const Frame& f)
    {
        // The thumb's centre runs from x 16 to 149 (the slider's fixed track).
        const auto ink = f.row == Dimmable::active ? palette::line : palette::lineFaint;
        const auto y = f.height * 0.5f;
        g.setColour (ink);
        // Starts at 16 and is 133 long, so it ends at 149. These are fixed pixels and do not
        // follow the picture's width.
        g.fillRoundedRectangle (16.0f, y - 1.0f, 133.0f, 2.0f, 1.0f);
        // The middle of the track is (16 + 149) / 2 = 82.5, so a mark 1 px wide starts at 82.
        g.fillRect (82.0f, y - 4.0f, 1.0f, 8.0f);

        for (const auto x : { 16.0f, 149.0f })
            g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre ({ x, y }));
    }

    /** Reset and lock: the module off, nothing to act on yet, then a look. */
    Painter detectionButton (juce::String text, look::Pill kind, look::IconDrawer icon)
    {
        return [text, kind, icon] (juce::Graphics& g, const Frame& f)
        {
            const auto area = f.bounds().reduced (1.0f);

            // This state has a flat plate and no icon, so it is drawn here and returns before the
            // pill button.
            if (f.row == DetectionButton::moduleOff)
            {
                draw::box (g, area, 6.0f, palette::plateOff, palette::lineFaint);
                const auto font = ArtFonts::get (Weight::medium, 9.5f);
                draw::text (g, text, font, palette::textOff, area, juce::Justification::centred, look::tracking (9.5f));
                return;
            }

            // The looks start at DetectionButton::normal, after the two special rows, so that row
            // is passed as the base from which the state is counted.
            look::pillButton (g, area, kind, f.row == DetectionButton::unavailable ? State::disabled
                                                                                   : look::stateInLook (f.row, DetectionButton::normal),
                              text, icon, 9.5f);
        };
    }

    /** Disabled, then a look. */
    void paintCancel (juce::Graphics& g, const Frame& f)
    {
        const auto state = f.row == CancelDetection::disabled ? State::disabled : look::stateInLook (f.row, CancelDetection::normal);
        const auto ink = state == State::disabled ? palette::textOff : state == State::normal ? palette::textDim
                         : state == State::over ? palette::textBright : palette::lavender;
        const auto font = ArtFonts::get (Weight::medium, 9.0f);
        draw::text (g, "CANCEL", font, ink, f.bounds(), juce::Justification::centred, look::tracking (9.0f));

        // Only these two states are underlined. The line is measured with the same font and
        // tracking as the word, so it is exactly as wide.
        if (state == State::over || state == State::down)
        {
            const auto w = draw::textWidth (font, "CANCEL", look::tracking (9.0f));
            g.setColour (ink.withAlpha (0.6f));
            g.fillRect ((f.width - w) * 0.5f, f.height * 0.5f + 7.0f, w, 1.0f);
        }
    }

    void paintLogo (juce::Graphics& g, const Frame& f)
    {
        icon::listen (g, f.bounds().reduced (2.0f), f.row == Dimmable::active ? palette::lavender : palette::line, 1.8f);
    }
}

// The rows constant given with each picture must belong to the set of rows its painter compares
// against; noteButton, for one, tests GridButton::selected and so needs GridButton::rows.
void addTuneArt (Catalogue& c)
{
    using namespace layout;
    const auto p = Table::product;

    c.add (p, "set-scale", 1, Dimmable::rows, setScaleLabel.getWidth(), setScaleLabel.getHeight(), paintSetScaleLabel);

    for (const auto* name : noteNames)
    {
        // Rounded up so that no fraction of a pixel is cut off, then 4 px for each side: a name
        // 61.3 wide gives 62 + 8 = 70.
        const auto width = (int) std::ceil (draw::noteNameWidth (draw::parseNoteName (name), noteNameFont())) + 8;
        c.add (p, name, 1, Dimmable::rows, width, noteNameHeight, noteName (name));
    }

    for (const auto& button : noteButtons)
    {
        // Moves the cell's centre into the picture: for the first cell at (81, 169), a picture
        // placed at (60, 150) would get (21, 19).
        const auto cell = cellCentre (button.column, button.row) - layout::panelPicture (button.image).getPosition().toFloat();
        c.add (p, button.image, 1, GridButton::rows, noteButtonWidth, noteButtonHeight, noteButton (button.image, cell));
    }

    // Spellings the panels never show; embedded as single pictures.
    for (const auto* name : unusedNoteNames)
    {
        const auto width = (int) std::ceil (draw::noteNameWidth (draw::parseNoteName (name), noteNameFont())) + 8;
        c.addPlain (p, name, width, noteNameHeight, noteName (name));
        // Without a grid cell to line up with, the plate goes in the middle of the picture.
        c.addPlain (p, juce::String (name) + "-set", noteButtonWidth, noteButtonHeight,
                    noteButton (name, { noteButtonWidth * 0.5f, noteButtonHeight * 0.5f }));
    }

    for (const auto& scale : scaleNames)
    {
        const auto width = (int) std::ceil (draw::textWidth (scaleNameFont(), scale.display)) + 8;
        c.add (p, scale.image, 1, Dimmable::rows, width, scaleNameHeight, scaleName (scale.display));

        if (scale.button != nullptr)
        {
            // The same layout entry that buttonWidth reads, so the text was fitted to the very
            // width registered here.
            const auto button = layout::panelPicture (juce::String (scale.image) + "-set");
            c.add (p, juce::String (scale.image) + "-set", 1, GridButton::rows, button.getWidth(), button.getHeight(), scaleButton (scale.button));
        }
    }

    c.add (p, "flat-set", 1, AccidentalButton::rows, panelPicture ("flat-set").getWidth(), panelPicture ("flat-set").getHeight(), accidentalButton (-1));
    c.add (p, "sharp-set", 1, AccidentalButton::rows, panelPicture ("sharp-set").getWidth(), panelPicture ("sharp-set").getHeight(), accidentalButton (1));
    c.add (p, "set-scale-divider-lines", 1, 1, setScaleDividers.getWidth(), setScaleDividers.getHeight(), paintGridLines);

    // The row is cast straight to State, so PlainButton's rows have to follow State's order with
    // no special row before them.
    c.add (p, "vantrel-key-button", 1, PlainButton::rows, detectKeyButton.getWidth(), detectKeyButton.getHeight(),
           [] (juce::Graphics& g, const Frame& f)
           { look::pillButton (g, f.bounds().reduced (1.0f), look::Pill::outline, (State) f.row, "DETECT KEY", icon::listen, 9.5f); });
    c.add (p, "vantrel-logo-lg", 1, Dimmable::rows, panelPicture ("vantrel-logo-lg").getWidth(), panelPicture ("vantrel-logo-lg").getHeight(), paintLogo);
    c.add (p, "vantrel-note-slider-bg", 1, Dimmable::rows, panelPicture ("vantrel-note-slider-bg").getWidth(), panelPicture ("vantrel-note-slider-bg").getHeight(), paintSliderTrack);
    c.add (p, "vantrel-notes-label", 1, Dimmable::rows, panelPicture ("vantrel-notes-label").getWidth(), panelPicture ("vantrel-notes-label").getHeight(), [] (juce::Graphics& g, const Frame& f)
    {
        // Fitted with a tracking of 1 but drawn with a tenth of the font's height. The two agree
        // at 10 px; at 8 px it is 0.8, so the text is never wider than was measured.
        const auto font = draw::fitFont (Weight::medium, 10.0f, "NOTES", f.width - 2.0f, 1.0f);
        draw::text (g, "NOTES", font, f.row == Dimmable::active ? palette::textDim : palette::textOff, f.bounds(), juce::Justification::centred,
                    font.getHeight() * 0.1f);
    });
    c.add (p, "vantrel-reset-button", 1, DetectionButton::rows, panelPicture ("vantrel-reset-button").getWidth(), panelPicture ("vantrel-reset-button").getHeight(), detectionButton ("RESET", look::Pill::outline, icon::reset));
    c.add (p, "vantrel-lock-button", 1, DetectionButton::rows, panelPicture ("vantrel-lock-button").getWidth(), panelPicture ("vantrel-lock-button").getHeight(), detectionButton ("LOCK SCALE", look::Pill::primary, icon::lock));
    c.add (p, "vantrel-cancel-button", 1, CancelDetection::rows, panelPicture ("vantrel-cancel-button").getWidth(), panelPicture ("vantrel-cancel-button").getHeight(), paintCancel);
}

} // namespace artgen
