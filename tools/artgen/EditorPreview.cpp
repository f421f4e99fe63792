/*
 * Composes a picture of the whole editor in one state from the sprite sheets already generated on
 * disk. The state becomes a Scene, the add functions turn it into a list of Placements, and Canvas
 * cuts each frame from its sheet and paints it. List order is stacking order, so later pictures
 * cover earlier ones. Texts follow the pictures, then the bypass image, the glare, and last a
 * tooltip or the credit screen. Positions stay in unscaled editor pixels until Canvas applies the
 * scale, and a failed draw makes the result a null image.
 */
#include "EditorPreview.h"

#include "ArtGenerator.h"
#include "Drawing.h"
#include "EditorLayout.h"
#include "resources/SpriteRows.h"

#include <algorithm>
#include <map>

namespace artgen
{

namespace
{
    // One frame of a sheet at a place in the editor. The position is in unscaled pixels; row and
    // column count frames, and their defaults pick the sheet's top left frame.
    struct Placement
    {
        juce::String sprite;
        juce::Point<int> position;
        int row = 0;
        int column = 0;
    };

    // A line of text to set in an area; the area and the font height are unscaled, as drawTexts
    // scales the whole context.
    struct Label
    {
        juce::String text;
        juce::Rectangle<int> area;
        Weight weight;
        float height;
        juce::Colour colour;
        juce::Justification justification;
    };

    /** How the state shows the modules. */
    struct Scene
    {
        // Both are derived from a single PreviewState, so they are never true together; the credit
        // screen has both false.
        bool editing, off;
    };

    using LayoutTable::EditorMember;
    using namespace SpriteRows;

    /** A row of the editor's layout: its picture at its place, showing the given sheet row. */
    Placement at (LayoutTable::Member member, int row = 0)
    {
        // The column is fixed at 0, so a sheet that also uses columns, such as the formant
        // display, needs its Placement written out.
        const auto& r = LayoutTable::rowOf (member);
        return { r.picture, { r.place.x, r.place.y }, row, 0 };
    }

    int dimmable (const Scene& look) { return look.off ? Dimmable::dimmed : Dimmable::active; }

    // Maps 0 to 1 onto rows 0 to 127: 0.669 gives 84.96 and so row 85. The value is not clamped,
    // so it must lie within that range.
    int knobFrame (float normalised) { return juce::roundToInt (normalised * 127.0f); }

    /** The background, and the shift module's glow on it below everything else (faded out
        while the power is off). */
    void addBackground (std::vector<Placement>& parts, const Scene& look)
    {
        parts.push_back (at ({ EditorMember::backgroundImage }));

        if (! look.off)
            parts.push_back (at ({ EditorMember::shiftGlow }));
    }

    void addHeader (std::vector<Placement>& parts, const Scene& look)
    {
        parts.push_back (at ({ EditorMember::pluginLogoButton }, look.off ? OnOffButton::off : OnOffButton::on));
        parts.push_back (at ({ EditorMember::undoButton }, PlainButton::normal));
        parts.push_back (at ({ EditorMember::redoButton }, PlainButton::disabled));
        parts.push_back (at ({ EditorMember::presetPrevButton }, Look::normal));
        parts.push_back (at ({ EditorMember::presetNextButton }, Look::normal));
        parts.push_back (at ({ EditorMember::presetSaveButton }, SaveButton::normal));
        // Look::over is an offset added to the row of a state, here the switched-on one, and not a
        // row by itself.
        parts.push_back (at ({ EditorMember::tooltipToggleButton }, look.editing ? OnOffButton::on + Look::over : OnOffButton::off));
        parts.push_back (at ({ EditorMember::bypassButton }, look.off ? PowerSwitch::bypassed : PowerSwitch::running));
    }

    void addTuneModuleRow (std::vector<Placement>& parts, const Scene& look)
    {
        parts.push_back (at ({ EditorMember::tuneModuleBypassButton }, look.off ? ModulePower::disabled : ModulePower::on));
        parts.push_back (at ({ EditorMember::tuneModuleHeader }, dimmable (look)));
    }

    /** The keys of the scale lit, the hovered one with its buttons, the current note marked. */
    void addKeyboard (std::vector<Placement>& parts, int scaleMask, int hoveredKey, int currentKey)
    {
        using LayoutTable::KeyPart;

        for (int key = 0; key < 12; ++key)
        {
            // Bit n of the mask stands for key n, counted in semitones from C. For 0x6b5, shifting
            // by 5 leaves an odd number, so F is in the scale; shifting by 3 leaves an even one,
            // so key 3 is not.
            const auto state = (scaleMask >> key) & 1 ? Key::inScale : Key::outOfScale;
            // A hovered or current key of -1 equals no key, which leaves the keyboard without
            // either mark.
            const auto hovered = key == hoveredKey;

            // The order of keyParts decides how a key's pictures stack, and where pictures of two
            // keys overlap the higher key lies on top.
            for (const auto& row : LayoutTable::keyParts)
            {
                const auto place = LayoutTable::keyPartPlace (key, row.part);
                const auto sprite = LayoutTable::keyPartSprite (key, row.part);
                const auto add = [&] (int frameRow) { parts.push_back ({ sprite, { place.x, place.y }, frameRow }); };

                switch (row.part)
                {
                    case KeyPart::background:     add (Key::padRow (state, hovered)); break;
                    // The label gives way to the three buttons while the key is hovered.
                    case KeyPart::label:          if (! hovered) add (Key::labelRow (state)); break;
                    // Only one of the two editing buttons is available at a time: a key in the
                    // scale can be removed but not added, a key outside it the reverse.
                    case KeyPart::addButton:      if (hovered) add (state == Key::inScale ? Key::Add::unavailable : Key::Add::outOfScale); break;
                    case KeyPart::removeButton:   if (hovered) add (state == Key::inScale ? Key::Remove::inScale : Key::Remove::unavailable); break;
                    case KeyPart::playButton:     if (hovered) add (Key::speakerRow (state)); break;
                    case KeyPart::currentOverlay: if (key == currentKey) add (0); break;
                }
            }
        }
    }

    /** The footer's mode row, in the editor's order. */
    void addModeRow (std::vector<Placement>& parts, const Scene& look)
    {
        // The elements do not run from left to right: 0 is low latency, 1 high quality and 2
        // realtime, which stands leftmost. Off is tested before editing, so it decides the look
        // alone.
        const auto off = look.off, editing = look.editing;
        parts.push_back (at ({ EditorMember::shiftDivider, 0 }, dimmable (look)));
        parts.push_back (at ({ EditorMember::shiftModeButton, 0 }, off ? ModeButton::disabled : editing ? ModeButton::selected : ModeButton::normal));
        parts.push_back (at ({ EditorMember::shiftModeButton, 1 }, off ? ModeButton::disabled : editing ? ModeButton::normal + Look::over : ModeButton::selected));
        parts.push_back (at ({ EditorMember::shiftModeButton, 2 }, off ? ModeButton::disabled : ModeButton::normal));
        parts.push_back (at ({ EditorMember::shiftDivider, 1 }, dimmable (look)));
    }

    void addShiftModuleRow (std::vector<Placement>& parts, const Scene& look)
    {
        parts.push_back (at ({ EditorMember::shiftModuleHeader }, dimmable (look)));
        parts.push_back (at ({ EditorMember::shiftModuleBypassButton }, look.off ? ModulePower::disabled : ModulePower::on));
        // The row selects the frame, 19 before the middle one, and the column selects the active
        // or the dimmed look, so at() cannot place it.
        parts.push_back ({ "formant-display", layout::formantDisplay.getPosition(), FormantDisplay::frames / 2 - 19,
                           look.off ? FormantDisplay::dimmedColumn : FormantDisplay::activeColumn });
    }

    /** The knobs at their values (hidden while off; the pitch knob hidden while editing), and
        the shifter's two small switches. */
    void addKnobs (std::vector<Placement>& parts, const Scene& look)
    {
        using layout::knobs;
        // In the order of layout::knobs. The last three must agree with the texts in editorTexts:
        // +2.5 of 48 around the middle is 0.552, frame 70; 1.0 is 100%, frame 127; and +7 of 48 is
        // 0.646, frame 82.
        const std::array<float, 6> values { 0.669f, 0.5f, 1.0f, 0.5f + 2.5f / 48.0f, 1.0f, 0.5f + 7.0f / 48.0f };

        // Index 5 is the pitch knob, the last of layout::knobs; reordering that array means
        // changing this test and the values above.
        for (size_t i = 0; i < knobs.size(); ++i)
            if (! look.off && ! (look.editing && i == 5))
                parts.push_back ({ knobs[i].sprite, knobs[i].bounds.getPosition(), knobFrame (values[i]) });

        parts.push_back (at ({ EditorMember::formantLinkButton }, look.off ? SmallSwitch::disabled : SmallSwitch::off));
        parts.push_back (at ({ EditorMember::fineShiftButton }, look.off ? SmallSwitch::disabled : look.editing ? SmallSwitch::on : SmallSwitch::off));
    }

    /** The instance groups keep working, and their look, while the power is off. */
    void addGroupButtons (std::vector<Placement>& parts)
    {
        for (int i = 0; i < 4; ++i)
            parts.push_back (at ({ EditorMember::groupButton, i }, i == 1 ? GroupButton::joined : GroupButton::out));
    }

    /** The set-scale panel with D minor chosen and the pointer over E; one name per black key
        (sharps). */
    void addSetScalePanel (std::vector<Placement>& parts)
    {
        using LayoutTable::SetScalePart;

        for (const auto& row : LayoutTable::setScaleRows)
        {
            // The dividers keep this row; the other parts choose their own below.
            auto frameRow = GridButton::normal;

            switch (row.part)
            {
                case SetScalePart::dividers:     break;
                case SetScalePart::flatButton:   frameRow = AccidentalButton::notChosen; break;
                case SetScalePart::sharpButton:  frameRow = AccidentalButton::chosen; break;
                // Elements count semitones from C, so 2 is D and 4 is E. The continue belongs to
                // the loop, not the switch: elements from 12 on are skipped without a picture,
                // while break goes on to the push_back.
                case SetScalePart::noteButtons:  if (row.element >= 12) continue;
                                                 frameRow = row.element == 2 ? GridButton::selected
                                                          : row.element == 4 ? GridButton::normal + Look::over : GridButton::normal;
                                                 break;
                // Element 1 is minor. The key D minor is also spelled out in the mask given to
                // addKeyboard and in the sheets of drawKeyName, so another key has to be changed
                // in all three.
                case SetScalePart::scaleButtons: frameRow = row.element == 1 ? GridButton::selected : GridButton::normal; break;
            }

            parts.push_back ({ row.sprite, { row.place.x, row.place.y }, frameRow });
        }
    }

    /** The tune display's glow, key-detection button and label; the key's name is drawn apart. */
    void addTuneDisplay (std::vector<Placement>& parts, const Scene& look)
    {
        // The glow disappears while the power is off, whereas the button and the label stay and
        // change their look. The key name is not added here because centring it takes frame widths
        // from the catalogue, which Canvas holds.
        if (! look.off)
            parts.push_back ({ "display-glow", layout::displayGlow.getPosition() });

        parts.push_back ({ "vantrel-key-button", layout::detectKeyButton.getPosition(), look.off ? PlainButton::disabled : PlainButton::normal });
        parts.push_back ({ "set-scale", layout::setScaleLabel.getPosition(), dimmable (look) });
    }

    /** The texts the editor sets itself. */
    std::vector<Label> editorTexts (const Scene& look)
    {
        using namespace layout;
        std::vector<Label> labels;
        labels.push_back ({ "Default", presetName.withTrimmedLeft (12).withTrimmedRight (8), Weight::light, 16.0f, palette::textMid,
                            juce::Justification::centredLeft });
        // The pitch reference stays visible while the power is off, only in another colour, unlike
        // the knob values below.
        labels.push_back ({ "440 Hz", pitchReference, Weight::regular, 12.0f, look.off ? palette::textOff : palette::textDim, juce::Justification::centred });

        struct ValueText
        {
            EditorMember label;
            const char* text;
        };

        const ValueText values[] { { EditorMember::formantValue, "+2.5" }, { EditorMember::mixValue, "100%" },
                                   { EditorMember::pitchShiftValue, "+7" } };

        for (const auto& value : values)
        {
            // A value goes with its knob, so these conditions have to match those in addKnobs.
            if (look.off || (look.editing && value.label == EditorMember::pitchShiftValue))
                continue;

            // Finds the row that ties this label to its knob, since the text's place is worked out
            // from the knob's place and the text height. A label without a row gets no text.
            for (const auto& row : LayoutTable::valueLabels)
            {
                if (row.label != value.label)
                    continue;

                const auto textHeight = row.textHeight;
                labels.push_back ({ value.text, toRectangle (LayoutTable::valueLabelPlace (LayoutTable::placeOf ({ row.knob }), textHeight)),
                                    Weight::medium, (float) textHeight, palette::cyan, juce::Justification::centred });
            }
        }

        return labels;
    }

    /** A tooltip's picture at its place. */
    Placement tooltipAt (const char* image)
    {
        // Made into a juce::String so that the characters are compared and not the two pointers.
        for (const auto& row : LayoutTable::tooltips)
            if (juce::String (row.image) == image)
                return { row.image, { row.place.x, row.place.y } };

        // A name missing from the table stops a debug build here; otherwise an empty Placement
        // goes back to the caller.
        jassertfalse;
        return {};
    }

    /** The credit screen with the default size chosen and the pointer over the update button. */
    std::vector<Placement> creditScreen()
    {
        // The background comes first because the list is painted in order and the buttons lie on
        // it. Size button 2 is the one shown as chosen.
        return { at ({ EditorMember::creditScreenBackground }), at ({ EditorMember::creditPdfButton }, Look::normal),
                 at ({ EditorMember::creditUpdateButton }, Look::over), at ({ EditorMember::creditSupportButton }, Look::normal),
                 at ({ EditorMember::uiScaleButtons, 0 }, SizeButton::normal), at ({ EditorMember::uiScaleButtons, 1 }, SizeButton::normal),
                 at ({ EditorMember::uiScaleButtons, 2 }, SizeButton::chosen), at ({ EditorMember::uiScaleButtons, 3 }, SizeButton::normal),
                 at ({ EditorMember::uiScaleButtons, 4 }, SizeButton::normal), at ({ EditorMember::creditCloseButton }, Look::normal) };
    }

    juce::Image loadSheet (const Catalogue& catalogue, const juce::File& artFolder, const juce::String& name,
                           int scale, std::map<juce::String, juce::Image>& cache, juce::String& error)
    {
        // Each sheet is read from disk once per preview, however many frames are taken from it.
        // The key holds no scale, so a cache must serve a single scale, as the one in Canvas does.
        if (const auto found = cache.find (name); found != cache.end())
            return found->second;

        const auto* art = catalogue.find (Table::product, name);

        if (art == nullptr)
        {
            // Returned without an entry in the cache, so that asking again reports the error
            // again.
            error = "the preview uses " + name + ", which the catalogue does not hold";
            return {};
        }

        const auto image = juce::ImageFileFormat::loadFrom (tableFolder (artFolder, Table::product).getChildFile (art->fileName (scale)));

        // The message names the file at this scale, since each scale has its own file name.
        if (! image.isValid())
            error = "cannot read the picture " + art->fileName (scale) + " (generate the art first)";

        // An unreadable picture is stored too. A later request gets the invalid image without a
        // new message, so callers must test isValid themselves.
        cache[name] = image;
        return image;
    }

    /** The preview's picture, and the sheets it draws from. */
    class Canvas
    {
    public:
        // The catalogue and the error string are held by reference and have to outlive the canvas.
        Canvas (const Catalogue& c, const juce::File& folder, int s, juce::String& e)
            : catalogue (c), artFolder (folder), scale (s), error (e)
        {
        }

        bool draw (const Placement& part)
        {
            const auto* art = catalogue.find (Table::product, part.sprite);
            const auto sheet = loadSheet (catalogue, artFolder, part.sprite, scale, cache, error);

            if (art == nullptr || ! sheet.isValid())
                return false;

            // Frame size in the sheet's own pixels. At scale 2 a frame of 40 by 30 is 80 by 60,
            // and row 3 starts at y 180. Position and size are multiplied here and g has no
            // transform, so pixels are copied without resampling.
            const auto w = art->frameWidth * scale, h = art->frameHeight * scale;
            g.drawImageAt (sheet.getClippedImage ({ part.column * w, part.row * h, w, h }), part.position.x * scale, part.position.y * scale);
            return true;
        }

        bool draw (const std::vector<Placement>& parts)
        {
            // Paints in list order and stops at the first failure; the parts before it are already
            // on the preview.
            return std::all_of (parts.begin(), parts.end(), [this] (const auto& part) { return draw (part); });
        }

        /** The key name of the tune display, centred on its line as the display centres it. */
        bool drawKeyName (bool off)
        {
            const auto* note = catalogue.find (Table::product, "d");
            const auto* scaleName = catalogue.find (Table::product, "min");
            // The note and the scale name form one strip with its middle on the display's centre.
            // Widths of 30 and 50 around 130 put the note at 90 and the scale name at 120.
            const auto x = layout::displayCentreX - (note->frameWidth + scaleName->frameWidth) / 2;
            const auto row = off ? Dimmable::dimmed : Dimmable::active;
            return draw ({ "d", { x, layout::noteNameY }, row }) && draw ({ "min", { x + note->frameWidth, layout::scaleNameY }, row });
        }

        void drawTexts (const std::vector<Label>& labels)
        {
            // Restores g at the end of the function. If the scale stayed on, draw() would scale
            // later pictures twice, because it multiplies positions itself.
            const juce::Graphics::ScopedSaveState saved (g);
            g.addTransform (juce::AffineTransform::scale ((float) scale));

            for (const auto& label : labels)
                draw::text (g, label.text, ArtFonts::get (label.weight, label.height), label.colour,
                            label.area.toFloat(), label.justification);
        }

        void drawVersion()
        {
            // The version text is set without a tracking argument, so the kerning of its font is
            // kept; a tracking value would replace it.
            const juce::Graphics::ScopedSaveState saved (g);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            // As the frame sets its version label: style 2 at 16, kerned, textMid, centred at the top.
            draw::text (g, "Version 1.5.2", ArtFonts::get (Weight::regular, 16.0f).withExtraKerningFactor (0.05f),
                        palette::textMid, layout::creditVersion.toFloat(), juce::Justification::centredTop);
        }

        const Catalogue& catalogue;
        const juce::File artFolder;
        // Must stay above preview, whose size is computed from it: members are initialised in the
        // order they are declared.
        const int scale;
        juce::String& error;
        juce::Image preview { juce::Image::RGB, layout::editorWidth * scale, layout::editorHeight * scale, true,
                              juce::SoftwareImageType() };
        // Declared after preview because it paints into that image, and so also destroyed before
        // it.
        juce::Graphics g { preview };
        std::map<juce::String, juce::Image> cache;
    };
}

juce::Image composeEditorPreview (const Catalogue& catalogue, const juce::File& artFolder, int scale,
                                  PreviewState state, juce::String& error)
{
    // A state other than editing and bypassed, the credits included, shows the running editor
    // underneath.
    const auto editing = state == PreviewState::editing;
    const auto off = state == PreviewState::bypassed;
    const Scene look { editing, off };

    std::vector<Placement> parts;
    addBackground (parts, look);
    addHeader (parts, look);
    addTuneModuleRow (parts, look);
    // The pointer is on G (7) and A (9) is the current note. While editing, the pointer is over
    // the set-scale panel, so both are -1.
    addKeyboard (parts, 0x6b5, editing ? -1 : 7, editing ? -1 : 9);   // D minor: D E F G A B-flat C
    addModeRow (parts, look);
    addShiftModuleRow (parts, look);
    addKnobs (parts, look);
    addGroupButtons (parts);

    // The set-scale panel and the tune display exclude each other, and the key name below is drawn
    // only with the display.
    if (editing)
        addSetScalePanel (parts);
    else
        addTuneDisplay (parts, look);

    Canvas canvas (catalogue, artFolder, scale, error);

    // The key name goes on after the listed parts and therefore lies above the display's glow.
    // Either failure returns a null image.
    if (! canvas.draw (parts) || (! editing && ! canvas.drawKeyName (off)))
        return {};

    // Set before the bypass image and the glare so that both also cover the texts.
    canvas.drawTexts (editorTexts (look));

    if (off && ! canvas.draw (at ({ EditorMember::bypassImage })))
        return {};

    // The glare covers the editor's controls; tooltips and the credit screen lie above it.
    if (! canvas.draw (at ({ EditorMember::glareImage })))
        return {};

    if (editing && ! canvas.draw (tooltipAt ("tooltip-low latency")))
        return {};

    if (state == PreviewState::credits)
    {
        // Drawn before the version text, which would otherwise disappear under the credit screen's
        // background.
        if (! canvas.draw (creditScreen()))
            return {};

        canvas.drawVersion();
    }

    // A juce::Image is a counted reference to its pixels, so the returned copy stays valid after
    // the canvas is gone.
    return canvas.preview;
}

} // namespace artgen
