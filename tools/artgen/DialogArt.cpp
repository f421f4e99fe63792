/*
 * Adds the pop-up pictures to the catalogue, mostly as one-column sheets whose rows are a
 * control's states. The small factories return painters that carry their label, icon or message
 * with them, and the renderer later calls these once the catalogue is built. A painter reads the
 * cell's row to pick its colours, so the row count given at registration has to match what the
 * painter can handle. Cell sizes come from the editor's layout or are fixed here.
 */
#include "Controls.h"
#include "EditorLayout.h"

/*  The product's pop-up pictures: the knobs' value bubbles, the buttons of the save, delete
    and message dialogs, the preset list's trash button, and the credit screen's buttons. */
namespace artgen
{

namespace
{
    using look::State;
    using look::Pill;
    using namespace SpriteRows;

    /** A value bubble over a knob: the text box sits in its body, the tail points at the knob. */
    void paintValueBubble (juce::Graphics& g, const Frame& f)
    {
        constexpr auto tail = 6.0f;
        // The bottom 7 px are left for the tail and the half pixel keeps the outline off the
        // cell's border. In a cell 30 px high the body ends at 22.5 and the tail's tip at 28.5.
        const auto body = f.bounds().withTrimmedBottom (tail + 1.0f).reduced (0.5f);
        juce::Path shape;
        shape.addRoundedRectangle (body, 6.0f);
        juce::Path pointer;
        // The tail's base starts 1 px inside the body so that the two shapes overlap and no gap
        // shows between them.
        pointer.addTriangle (f.width * 0.5f - tail, body.getBottom() - 1.0f, f.width * 0.5f + tail, body.getBottom() - 1.0f,
                             f.width * 0.5f, body.getBottom() + tail);
        shape.addPath (pointer);
        // With the even-odd rule the overlap of body and tail would be left as a hole.
        shape.setUsingNonZeroWinding (true);

        g.setColour (palette::card);
        g.fillPath (shape);
        g.saveState();
        g.reduceClipRegion (shape);
        g.setColour (palette::lavender.withAlpha (0.5f));
        // The clip cuts off the outer half of the stroke, so a 1 px line remains, and none is
        // drawn across the tail's base where it lies inside the body.
        g.strokePath (shape, juce::PathStrokeType (2.0f));
        g.restoreState();
    }

    /** A pill button: a look, and its disabled picture when the sheet has a fourth row. */
    Painter pill (juce::String label, Pill kind, look::IconDrawer icon = {}, float textHeight = 10.0f)
    {
        // The captures are copies because the painter outlives this call.
        return [label, kind, icon, textHeight] (juce::Graphics& g, const Frame& f)
        {
            // The row is cast straight to a State, so sheets must list normal, over, down and then
            // disabled. The 3 px inset turns a 118 x 36 cell into a pill of 112 x 30.
            look::pillButton (g, f.bounds().reduced (3.0f), kind, (State) f.row, label, icon, textHeight);
        };
    }

    void paintTrash (juce::Graphics& g, const Frame& f)
    {
        const auto state = (State) f.row;
        const auto plate = f.bounds().reduced (3.0f);

        // Any row that is neither normal nor over is painted as pressed, so this painter has no
        // disabled look.
        if (state != State::normal)
        {
            g.setColour (palette::warm.withAlpha (state == State::over ? 0.12f : 0.24f));
            g.fillRoundedRectangle (plate, 5.0f);
        }

        icon::trash (g, f.bounds().withSizeKeepingCentre (13.0f, 13.0f),
                     state == State::normal ? palette::textDim : state == State::over ? palette::warm : palette::warm.darker (0.2f), 1.4f);
    }

    // Entries pair by index with layout::creditSizes and with the sheet names in addDialogArt; a
    // new size needs an entry in all three, in the same position.
    const char* const sizeLabels[] { "XS", "S", "DEFAULT", "L", "XL" };

    /** One size for the row: the largest, up to 11 px, at which every label fits its picture. */
    float sizeButtonText()
    {
        // Each label is fitted to its own button's width and the smallest result wins: if four
        // labels fit at 11 and one only at 9.5, all are drawn at 9.5. The spacing passed is 11 *
        // 0.12 * 0.5 = 0.66 px, half the usual tracking, as when the label is drawn.
        auto height = 11.0f;

        for (size_t i = 0; i < layout::creditSizes.size(); ++i)
            height = juce::jmin (height, draw::fitFont (Weight::medium, 11.0f, sizeLabels[i], (float) layout::creditSizes[i].getWidth(),
                                                        look::tracking (11.0f) * 0.5f).getHeight());

        return height;
    }

    Painter sizeButton (juce::String text)
    {
        return [text] (juce::Graphics& g, const Frame& f)
        {
            // The row under the mouse is also the chosen size's (SizeButton::chosen).
            const juce::Colour inks[] { palette::textDim, palette::lavender, palette::textBright };   // a look
            // Worked out again for each cell painted, which needs the typefaces to be loaded
            // still.
            const auto size = sizeButtonText();
            draw::text (g, text, ArtFonts::get (Weight::medium, size), inks[f.row], f.bounds(), juce::Justification::centred,
                        look::tracking (size) * 0.5f);
        };
    }

    void paintClose (juce::Graphics& g, const Frame& f)
    {
        // One ink for each of three rows; a sheet with more rows would read past the array.
        const juce::Colour inks[] { palette::textMid, palette::textBright, palette::lavender };
        icon::cross (g, f.bounds().reduced (3.0f), inks[f.row], 1.6f);
    }

    /** The save dialog's word on a refused name: a warning sign and why. */
    Painter nameError (juce::String message)
    {
        return [message] (juce::Graphics& g, const Frame& f)
        {
            const auto font = ArtFonts::get (Weight::regular, 11.0f);
            g.setColour (palette::warm);
            // The 11 px disc is centred on the cell's height: in an 18 px cell it runs from 3.5 to
            // 14.5. The message starts at x 18, clear of it.
            g.fillEllipse (0.5f, f.height * 0.5f - 5.5f, 11.0f, 11.0f);
            draw::text (g, "!", ArtFonts::get (Weight::semiBold, 9.0f), palette::well, { 0.5f, 0.0f, 11.0f, f.height }, juce::Justification::centred);
            draw::text (g, "Name not allowed: " + message, font, palette::warm, f.bounds().withTrimmedLeft (18.0f),
                        juce::Justification::centredLeft);
        };
    }
}

// Defined outside the unnamed namespace, so it can be called from other source files, unlike the
// other painters here.
void paintIllegalNameError (juce::Graphics& g, const Frame& f)
{
    nameError ("avoid  \" # @ , ; : < > * ^ | ? \\ /") (g, f);
}

// Registers the pop-up pictures in the product table. The order of the calls is the order in the
// catalogue, and sizes taken from the layout follow it when it changes.
void addDialogArt (Catalogue& c)
{
    using namespace layout;
    const auto p = Table::product;

    c.add (p, "value-editor-ms", 1, 1, speedValueEditor.getWidth(), speedValueEditor.getHeight(), paintValueBubble);
    c.add (p, "value-editor", 1, 1, humanizeValueEditor.getWidth(), humanizeValueEditor.getHeight(), paintValueBubble);
    c.add (p, "illegal-character-error", 1, 1, 300, 18, paintIllegalNameError);
    // These three messages get no layout row, unlike the illegal-character one above, which is
    // added as a sheet of one cell.
    c.addPlain (p, "control-character-error", 300, 18, nameError ("no tabs or other control characters"));
    c.addPlain (p, "dots-name-error", 300, 18, nameError ("dots alone do not make a file name"));
    c.addPlain (p, "reserved-name-error", 300, 18, nameError ("Windows reserves it for a device"));

    // The overwrite button sits at (279, 138) on the save dialog; the tooltip hangs below it.
    const auto overwriteCentre = savePanel.getX() + 279 + 59;
    // 59 is half the button's width of 118, which makes the captured value the x of its centre. It
    // is captured by value because the painter runs after this function has returned. The card
    // holds the tail between 17 and 263 on this 280 px picture, so a larger shift of the panel
    // would leave the tail at that limit.
    c.add (p, "overwrite-tooltip", 1, 1, 280, 96, [overwriteCentre] (juce::Graphics& g, const Frame& f)
    {
        look::tooltipCard (g, f.bounds(), "Factory Preset", "Factory presets cannot be overwritten: save under a new name.",
                           look::Edge::top, (float) (overwriteCentre - 651), palette::lavender);
    });

    c.add (p, "cancel-button", 1, Look::rows, 118, 36, pill ("CANCEL", Pill::outline));
    c.add (p, "delete-button", 1, Look::rows, 118, 36, pill ("DELETE", Pill::warning, icon::trash));
    c.add (p, "ok-button", 1, Look::rows, 118, 36, pill ("OK", Pill::primary));
    // These two use PlainButton::rows because they also need the disabled picture; the Look sheets
    // around them have none.
    c.add (p, "save-new-button", 1, PlainButton::rows, 118, 36, pill ("SAVE NEW", Pill::primary));
    c.add (p, "overwrite-button", 1, PlainButton::rows, 118, 36, pill ("OVERWRITE", Pill::primary));
    c.add (p, "trash-button", 1, Look::rows, 28, 28, paintTrash);

    // The lambda adapts icon::document, which takes one more argument than an IconDrawer passes;
    // the other icons fit as they are.
    c.add (p, "pdf-button", 1, Look::rows, creditPdf.getWidth(), creditPdf.getHeight(),
           pill ("USER GUIDE", Pill::outline, [] (juce::Graphics& g, juce::Rectangle<float> b, juce::Colour k, float s) { icon::document (g, b, k, s, false); }));
    c.add (p, "update-button", 1, Look::rows, creditUpdate.getWidth(), creditUpdate.getHeight(), pill ("VERSION HISTORY", Pill::outline, icon::history));
    c.add (p, "support-button", 1, Look::rows, creditSupport.getWidth(), creditSupport.getHeight(), pill ("SUPPORT", Pill::outline, icon::chat));
    c.add (p, "close-button", 1, Look::rows, creditClose.getWidth(), creditClose.getHeight(), paintClose);

    const char* const sizeNames[] { "gui-size-xs", "gui-size-s", "gui-size-default", "gui-size-l", "gui-size-xl" };
    // The loop runs over creditSizes, so both name arrays must have at least as many entries.
    for (size_t i = 0; i < creditSizes.size(); ++i)
        c.add (p, sizeNames[i], 1, SizeButton::rows, creditSizes[i].getWidth(), creditSizes[i].getHeight(), sizeButton (sizeLabels[i]));
}

} // namespace artgen
