/*
 * Registers the pictures of the framework table in the catalogue, each with a name, a sheet shape,
 * a frame size and a painter that draws one frame. Small factories take the texts, icons and
 * colours and return such a painter, so that several pictures share one drawing; the rest use a
 * plain function or a lambda. Where a sheet has several rows, its painter chooses the look from
 * the frame's row number alone, which ties it to the row order of the sheet it is registered with.
 */
#include "Controls.h"

/*  The toolkit's own pictures (registered under "orvocoreCommonBinaryData/"): the newer preset
    browser's fields, buttons, icons, tooltips and drag cursors, in the product's style. */
namespace artgen
{

// Declared ahead of the unnamed namespace so that it keeps external linkage. Moved inside, the
// same line would declare a separate function local to this source file.
void paintIllegalNameError (juce::Graphics&, const Frame&);

namespace
{
    using look::State;
    using look::Pill;
    using namespace SpriteRows;

    Painter field (juce::String hint, bool search = false)
    {
        // The lambda copies the hint and the flag, because the painter is called after this
        // factory has returned and its parameters are gone.
        return [hint, search] (juce::Graphics& g, const Frame& f)
        {
            const auto area = f.bounds().reduced (0.5f);
            // Half the height as corner radius gives the search field fully round ends: a 240 x 30
            // frame leaves an area 29 high, so the radius is 14.5. The entry boxes keep a radius
            // of 4.
            draw::box (g, area, search ? area.getHeight() * 0.5f : 4.0f, palette::well, palette::outline);
            auto textArea = area.reduced (10.0f, 0.0f);

            if (search)
            {
                // The icon spans 2 to 14 inside the text area, and 22 are then cut off the left,
                // so the hint starts 8 after the icon. Both numbers have to move together.
                icon::search (g, { textArea.getX() + 2.0f, area.getCentreY() - 6.0f, 12.0f, 12.0f }, palette::textDim, 1.4f);
                textArea.removeFromLeft (22.0f);
            }

            draw::text (g, hint, ArtFonts::get (Weight::regular, 12.0f), palette::textDim, textArea, juce::Justification::centredLeft);
        };
    }

    // Only the title and the text vary between these tooltips. The card fills the whole frame, so
    // a longer text needs a larger frame at registration, as overwrite-tooltip has with 280 x 96
    // instead of 260 x 88.
    Painter tip (juce::String title, juce::String text)
    {
        return [title, text] (juce::Graphics& g, const Frame& f)
        {
            look::tooltipCard (g, f.bounds(), title, text, look::Edge::top, 28.0f, palette::lavender);
        };
    }

    /** An icon button: a look, and its disabled picture when the sheet has a fourth row. */
    Painter iconRows (look::IconDrawer icon, float size, float stroke)
    {
        return [icon, size, stroke] (juce::Graphics& g, const Frame& f)
        {
            // The row is cast straight to a State, so the sheet's rows must follow the order of
            // that enum, starting at its first value.
            look::iconButton (g, f.bounds(), (State) f.row, icon, size, stroke);
        };
    }

    /** A toggle icon button: a look while on, then one while off. */
    Painter toggleRows (look::IconDrawer icon, float size, float stroke, juce::Colour onColour)
    {
        return [icon, size, stroke, onColour] (juce::Graphics& g, const Frame& f)
        {
            // The looks for on come before the row named off, so a smaller row number means on.
            // stateInLook then gets the first row of the matching group and turns the row into a
            // state within it.
            const auto on = f.row < OnOffButton::off;
            const auto state = look::stateInLook (f.row, on ? OnOffButton::on : OnOffButton::off);

            if (on)
            {
                // Only the on looks have this tinted plate, which grows stronger from normal over
                // hover to any other state. In a 28 x 28 frame it is 22 x 22 with corners of 6.6,
                // and the icon is centred on it at its own size.
                const auto plate = f.bounds().reduced (3.0f);
                g.setColour (onColour.withAlpha (state == State::normal ? 0.14f : state == State::over ? 0.22f : 0.3f));
                g.fillRoundedRectangle (plate, plate.getHeight() * 0.3f);
                icon (g, f.bounds().withSizeKeepingCentre (size, size), onColour, stroke);
            }
            else
            {
                look::iconButton (g, f.bounds(), state, icon, size, stroke);
            }
        };
    }

    // Like iconRows, this reads the row as a State directly. The pill is inset by 3 on each side,
    // so a 118 x 36 frame holds one of 112 x 30.
    Painter pill (juce::String label, Pill kind)
    {
        return [label, kind] (juce::Graphics& g, const Frame& f)
        {
            look::pillButton (g, f.bounds().reduced (3.0f), kind, (State) f.row, label);
        };
    }

    /** A look while off, then on. */
    void paintRadio (juce::Graphics& g, const Frame& f)
    {
        const auto circle = f.bounds().reduced (2.0f);
        const auto on = f.row == RadioButton::on;
        // On has a single picture, so it is fixed to normal; the other rows are looks of off,
        // counted from RadioButton::off.
        const auto state = on ? State::normal : look::stateInLook (f.row, RadioButton::off);
        g.setColour (! on && state == State::down ? palette::lavender.withAlpha (0.2f) : palette::well);
        g.fillEllipse (circle);
        // The ring is grey only when off and untouched. Off but hovered or pressed gives lavender
        // at 0.7, and on gives it in full.
        g.setColour (! on && state == State::normal ? palette::outline : palette::lavender.withAlpha (on ? 1.0f : 0.7f));
        // The stroke is centred on its path, so insetting by half its width keeps the ring within
        // the filled circle.
        g.drawEllipse (circle.reduced (0.5f), 1.0f);

        if (on)
        {
            g.setColour (palette::lavender);
            // In a 16 x 16 frame the circle is 12 across, which leaves a dot of 5.
            g.fillEllipse (circle.reduced (3.5f));
        }
    }

    /** A look while not a favourite, then one while it is. */
    void paintFavourite (juce::Graphics& g, const Frame& f)
    {
        // The groups lie the other way round than in toggleRows: here the plain looks come first
        // and the favourite ones from FavouriteButton::favourite on.
        const auto favourite = f.row >= FavouriteButton::favourite;
        const auto state = look::stateInLook (f.row, favourite ? FavouriteButton::favourite : FavouriteButton::notFavourite);
        // A favourite stays in the warm colour and shows hover and press by brightness; otherwise
        // the star takes the quiet ink that look supplies for the state.
        const auto ink = favourite ? (state == State::normal ? palette::warm : state == State::over ? palette::warm.brighter (0.3f) : palette::warm.darker (0.3f))
                                   : look::quietInk (state);
        icon::star (g, f.bounds().reduced (3.0f), ink, 1.3f, favourite);
    }

    /** A drag cursor: the system's arrow (dark on macOS, light on Windows) with a badge. */
    Painter cursor (bool mac, bool locked)
    {
        return [mac, locked] (juce::Graphics& g, const Frame& f)
        {
            // The coordinates are fixed and the frame is ignored, so this painter fits only the 32
            // x 32 pictures it is registered for.
            icon::pointer (g, { 2.0f, 2.0f, 20.0f, 24.0f }, mac ? juce::Colours::black : juce::Colours::white,
                           mac ? juce::Colours::white : juce::Colours::black);
            // The badge covers 15 to 30 both ways and overlaps the pointer's box, which reaches 22
            // across and 26 down. It is drawn second so that it lies on top.
            const auto badge = juce::Rectangle<float> (15.0f, 15.0f, 15.0f, 15.0f);
            draw::box (g, badge, 4.0f, locked ? palette::raised : palette::lavender, palette::well);
            const auto inner = badge.reduced (3.5f);

            if (locked)
                icon::lock (g, inner, palette::textBright, 1.2f);
            else
                icon::document (g, inner, palette::well, 1.2f, false);

            juce::ignoreUnused (f);
        };
    }
}

// Adds every framework picture to the catalogue. The numbers after a name are columns, rows, frame
// width and frame height, in single-resolution units.
void addFrameworkArt (Catalogue& c)
{
    const auto fw = Table::framework;

    // This group has one frame per picture, so these painters have no row to look at.
    c.add (fw, "preset-search-bar", 1, 1, 240, 30, field ("Search presets", true));
    c.add (fw, "export-inactive-tooltip", 1, 1, 260, 88, tip ("Export", "Select a user preset to export it."));
    c.add (fw, "factory-preset-drag-tooltip", 1, 1, 260, 88, tip ("Factory Preset", "Factory presets stay where they are."));
    c.add (fw, "user-preset-drag-tooltip", 1, 1, 260, 88, tip ("Move Preset", "Drop it on a folder to move it there."));
    c.add (fw, "folder-name-error-tooltip", 1, 1, 260, 88, tip ("Folder Name", "A folder of this name exists already."));
    c.add (fw, "preset-lock-icon", 1, 1, 12, 14, [] (juce::Graphics& g, const Frame& f) { icon::lock (g, f.bounds().reduced (0.5f, 1.0f), palette::textDim, 1.2f); });
    c.add (fw, "illegal-character-error", 1, 1, 300, 18, paintIllegalNameError);
    c.add (fw, "preset-name-entry-box", 1, 1, 377, 35, field ("Preset name"));
    c.add (fw, "author-name-entry-box", 1, 1, 377, 35, field ("Author"));
    c.add (fw, "tag-entry-box", 1, 1, 377, 35, field ("Add a tag"));
    c.add (fw, "overwrite-tooltip", 1, 1, 280, 96, tip ("Factory Preset", "Factory presets cannot be overwritten: save under a new name."));
    c.add (fw, "save-new-inactive-tooltip", 1, 1, 260, 88, tip ("Save New", "A preset of this name exists already."));
    c.add (fw, "folder-name-entry-box", 1, 1, 377, 35, field ("Folder name"));

    // From here on a sheet stacks its looks in one column. The row count has to suit the painter,
    // since iconRows and pill turn each row number into a state.
    c.add (fw, "preset-browser-close-button", 1, Look::rows, 17, 17, iconRows (icon::cross, 10.0f, 1.6f));
    // icon::folder and icon::document take a flag beyond the four arguments of an icon drawer, so
    // a lambda supplies it: true for these two buttons, false for the folder icons and the cursor
    // badge.
    c.add (fw, "new-folder-button", 1, Look::rows, 28, 28, iconRows ([] (auto& g, auto b, auto k, auto s) { icon::folder (g, b, k, s, true); }, 15.0f, 1.4f));
    c.add (fw, "new-preset-button", 1, Look::rows, 28, 28, iconRows ([] (auto& g, auto b, auto k, auto s) { icon::document (g, b, k, s, true); }, 15.0f, 1.4f));
    c.add (fw, "presets-import-button", 1, Look::rows, 28, 28, iconRows (icon::arrowIn, 15.0f, 1.4f));
    c.add (fw, "preset-edit-button", 1, Look::rows, 28, 28, iconRows (icon::pencil, 14.0f, 1.4f));
    c.add (fw, "preset-delete-icon", 1, Look::rows, 16, 16, iconRows (icon::trash, 11.0f, 1.2f));
    c.add (fw, "preset-cancel-button", 1, Look::rows, 118, 36, pill ("CANCEL", Pill::outline));
    c.add (fw, "preset-delete-button", 1, Look::rows, 118, 36, pill ("DELETE", Pill::warning));
    c.add (fw, "preset-export-confirm-button", 1, Look::rows, 118, 36, pill ("EXPORT", Pill::primary));
    c.add (fw, "preset-ok-button", 1, Look::rows, 118, 36, pill ("OK", Pill::primary));

    // These buttons take their row count from PlainButton instead of Look. The painters stay the
    // same because they read the state from the row.
    c.add (fw, "presets-export-button", 1, PlainButton::rows, 28, 28, iconRows (icon::arrowOut, 15.0f, 1.4f));
    c.add (fw, "preset-save-new-button", 1, PlainButton::rows, 118, 36, pill ("SAVE NEW", Pill::primary));
    c.add (fw, "preset-overwrite-button", 1, PlainButton::rows, 118, 36, pill ("OVERWRITE", Pill::primary));
    c.add (fw, "preset-create-button", 1, PlainButton::rows, 118, 36, pill ("CREATE", Pill::primary));
    c.add (fw, "preset-radio-button", 1, RadioButton::rows, 16, 16, paintRadio);

    // The row layout and the painter must come from the same kind of button: toggleRows expects
    // the on looks first, paintFavourite expects them last.
    c.add (fw, "auto-close-button", 1, OnOffButton::rows, 28, 28, toggleRows (icon::autoClose, 15.0f, 1.4f, palette::lavender));
    c.add (fw, "preset-favorite-button", 1, FavouriteButton::rows, 20, 20, paintFavourite);
    c.add (fw, "preset-home-button", 1, OnOffButton::rows, 28, 28, toggleRows (icon::home, 15.0f, 1.4f, palette::lavender));

    // The two folder icons differ in colour only: dim for factory, lavender for user.
    c.addPlain (fw, "factory-folder-icon", 16, 16, [] (juce::Graphics& g, const Frame& f) { icon::folder (g, f.bounds().reduced (1.0f), palette::textDim, 1.3f, false); });
    c.addPlain (fw, "user-folder-icon", 16, 16, [] (juce::Graphics& g, const Frame& f) { icon::folder (g, f.bounds().reduced (1.0f), palette::lavender, 1.3f, false); });
    c.addPlain (fw, "preset-search-icon", 16, 16, [] (juce::Graphics& g, const Frame& f) { icon::search (g, f.bounds().reduced (1.5f), palette::textDim, 1.4f); });
    c.addPlain (fw, "preset-sorting", 16, 16, [] (juce::Graphics& g, const Frame& f) { icon::sort (g, f.bounds().reduced (1.5f), palette::textDim, 1.4f); });
    c.addPlain (fw, "preset-tag-remove", 10, 10, [] (juce::Graphics& g, const Frame& f) { icon::cross (g, f.bounds().reduced (1.0f), palette::textMid, 1.3f); });
    c.addPlain (fw, "tag-favorite-icon", 12, 12, [] (juce::Graphics& g, const Frame& f) { icon::star (g, f.bounds().reduced (0.5f), palette::warm, 1.0f, true); });

    // The first argument chooses the pointer's colours, the second the badge: a lock on a raised
    // plate, or a document on lavender.
    c.addPlain (fw, "locked-preset-cursor-mac", 32, 32, cursor (true, true));
    c.addPlain (fw, "locked-preset-cursor-win", 32, 32, cursor (false, true));
    c.addPlain (fw, "move-preset-cursor-mac", 32, 32, cursor (true, false));
    c.addPlain (fw, "move-preset-cursor-win", 32, 32, cursor (false, false));
}

} // namespace artgen
