#include "EditorPreview.h"

#include "ArtGenerator.h"
#include "Drawing.h"
#include "EditorLayout.h"

#include "resources/SpriteRows.h"

#include <map>

namespace artgen
{

namespace
{
    struct Placement
    {
        juce::String sprite;
        juce::Point<int> position;
        int row = 0;
        int column = 0;
        float opacity = 1.0f;   // the toolkit draws disabled switches and, power off, the group buttons faint
    };

    struct Label
    {
        juce::String text;
        juce::Rectangle<int> area;
        Weight weight;
        float height;
        juce::Colour colour;
        juce::Justification justification;
    };

    constexpr std::array<const char*, 12> keyLabels { "c", "c-sharp", "d", "d-sharp", "e", "f",
                                                      "f-sharp", "g", "g-sharp", "a", "a-sharp", "b" };

    int knobFrame (float normalised) { return juce::roundToInt (normalised * (float) (SpriteRows::Knob::frames - 1)); }

    void addKeyboard (std::vector<Placement>& parts, int scaleMask, int hoveredKey, int currentKey)
    {
        using namespace layout;
        namespace Key = SpriteRows::Key;

        for (int key = 0; key < 12; ++key)
        {
            const auto black = isBlackKey (key);
            const juce::String colour = black ? "black" : "white";
            const auto anchor = keyAnchor (key);
            const auto state = (scaleMask >> key) & 1 ? Key::inScale : Key::outOfScale;
            const auto hovered = key == hoveredKey;

            parts.push_back ({ colour + "-key-bg", anchor, Key::padRow (state, hovered) });

            if (! hovered)
                parts.push_back ({ juce::String ("key-label-") + keyLabels[(size_t) key],
                                   anchor + (black ? juce::Point<int> (18, 42) : juce::Point<int> (19, 59)), Key::labelRow (state) });

            if (hovered)
            {
                const auto inScale = state == Key::inScale;
                const auto buttonY = black ? 52 : 71;
                parts.push_back ({ colour + "-key-add", anchor + juce::Point<int> (52, buttonY),
                                   inScale ? Key::Add::unavailable : Key::Add::outOfScale });
                parts.push_back ({ colour + "-key-remove", anchor + juce::Point<int> (17, buttonY),
                                   inScale ? Key::Remove::inScale : Key::Remove::unavailable });
                parts.push_back ({ colour + "-key-speaker", anchor + juce::Point<int> (18, 17), Key::speakerRow (state) });
            }

            if (key == currentKey)
                parts.push_back ({ colour + "-key-current", anchor });
        }
    }

    juce::Image loadSheet (const Catalogue& catalogue, const juce::File& artFolder, const juce::String& name,
                           int scale, std::map<juce::String, juce::Image>& cache, juce::String& error)
    {
        if (const auto found = cache.find (name); found != cache.end())
            return found->second;

        const auto* art = catalogue.find (Table::product, name);

        if (art == nullptr)
        {
            error = "the preview uses " + name + ", which the catalogue does not hold";
            return {};
        }

        const auto image = juce::ImageFileFormat::loadFrom (tableFolder (artFolder, Table::product).getChildFile (art->fileName (scale)));

        if (! image.isValid())
            error = "cannot read the picture " + art->fileName (scale) + " (generate the art first)";

        cache[name] = image;
        return image;
    }
}

juce::Image composeEditorPreview (const Catalogue& catalogue, const juce::File& artFolder, int scale,
                                  PreviewState state, juce::String& error)
{
    using namespace layout;
    using namespace SpriteRows;
    const auto editing = state == PreviewState::editing;
    const auto off = state == PreviewState::bypassed;
    std::vector<Placement> parts;
    std::vector<Label> labels;

    parts.push_back ({ "background", { 0, 0 } });
    parts.push_back ({ "shift-glow", shiftGlow.getPosition() });
    const auto dimmable = off ? Dimmable::dimmed : Dimmable::active;
    parts.push_back ({ "plugin-logo", logo.getPosition(), off ? OnOffButton::off : OnOffButton::on });
    parts.push_back ({ "undo-button", undo.getPosition(), PlainButton::normal });
    parts.push_back ({ "redo-button", redo.getPosition(), PlainButton::disabled });
    parts.push_back ({ "prev-preset-button", presetPrev.getPosition(), Look::normal });
    parts.push_back ({ "next-preset-button", presetNext.getPosition(), Look::normal });
    parts.push_back ({ "save-button", presetSave.getPosition(), SaveButton::normal });
    parts.push_back ({ "tooltip-button", tooltipToggle.getPosition(), editing ? OnOffButton::on + Look::over : OnOffButton::off });
    parts.push_back ({ "bypass-button", bypass.getPosition(), off ? PowerSwitch::bypassed : PowerSwitch::running });
    // While the power is off the toolkit draws these faint (half opacity).
    const auto dim = off ? 0.5f : 1.0f;
    parts.push_back ({ "power-button", tunePower.getPosition(), OnOffButton::on, 0, dim });
    parts.push_back ({ "tune-header", tuneHeader.getPosition(), dimmable });

    // D minor: D E F G A B-flat C.
    addKeyboard (parts, 0x6b5, editing ? -1 : 7, editing ? -1 : 9);

    parts.push_back ({ "divider-shift", modeDivider0.getPosition(), dimmable });
    parts.push_back ({ "low-latency", modeLowLatency.getPosition(),
                       off ? ModeButton::disabled : editing ? ModeButton::selected : ModeButton::normal });
    parts.push_back ({ "hq", modeHighQuality.getPosition(),
                       off ? ModeButton::disabled : editing ? ModeButton::normal + Look::over : ModeButton::selected });
    parts.push_back ({ "realtime", modeRealtime.getPosition(), off ? ModeButton::disabled : ModeButton::normal });
    parts.push_back ({ "divider-shift", modeDivider1.getPosition(), dimmable });
    parts.push_back ({ "shift-header", shiftHeader.getPosition(), dimmable });
    parts.push_back ({ "power-button", shiftPower.getPosition(), off ? OnOffButton::off : OnOffButton::on, 0, dim });
    parts.push_back ({ "formant-display", formantDisplay.getPosition(), FormantDisplay::frames / 2 - 19,
                       off ? FormantDisplay::dimmedColumn : FormantDisplay::activeColumn });

    const std::array<float, 6> values { 0.669f, 0.5f, 1.0f, 0.5f + 2.5f / 48.0f, 1.0f, 0.5f + 7.0f / 48.0f };

    for (size_t i = 0; i < knobs.size(); ++i)
        if (! off && ! (editing && i == 5))
            parts.push_back ({ knobs[i].sprite, knobs[i].bounds.getPosition(), knobFrame (values[i]) });

    parts.push_back ({ "link-button", formantLink.getPosition(), SmallSwitch::off, 0, dim });
    parts.push_back ({ "fine-button", fineShift.getPosition(), editing ? SmallSwitch::on : SmallSwitch::off, 0, dim });

    for (int i = 0; i < 4; ++i)
        parts.push_back ({ "group-button-" + juce::String (i + 1), groupButton (i).getPosition(),
                           i == 1 ? GroupButton::joined : GroupButton::out, 0, dim });

    if (editing)
    {
        parts.push_back ({ "set-scale-divider-lines", setScaleDividers.getPosition() });
        parts.push_back ({ "flat-set", { 155, 122 }, AccidentalButton::notChosen });
        parts.push_back ({ "sharp-set", { 85, 123 }, AccidentalButton::chosen });
        const std::vector<std::pair<const char*, juce::Point<int>>> notes {
            { "a-set", { 57, 154 } }, { "a-sharp-set", { 112, 155 } }, { "b-set", { 166, 154 } },
            { "c-set", { 56, 188 } }, { "c-sharp-set", { 112, 189 } }, { "d-set", { 166, 188 } },
            { "d-sharp-set", { 58, 222 } }, { "e-set", { 111, 221 } }, { "f-set", { 165, 222 } },
            { "f-sharp-set", { 58, 256 } }, { "g-set", { 111, 256 } }, { "g-sharp-set", { 166, 256 } } };

        for (const auto& [name, at] : notes)
            parts.push_back ({ name, at, juce::String (name) == "d-set" ? GridButton::selected
                                         : juce::String (name) == "e-set" ? GridButton::normal + Look::over : GridButton::normal });

        const std::vector<std::pair<const char*, juce::Point<int>>> scales {
            { "chromatic-set", { 132, 291 } }, { "maj-pent-set", { 87, 311 } }, { "maj-set", { 58, 291 } },
            { "min-pent-set", { 155, 311 } }, { "min-set", { 96, 291 } }, { "harm-set", { 44, 311 } } };

        for (const auto& [name, at] : scales)
            parts.push_back ({ name, at, juce::String (name) == "min-set" ? GridButton::selected : GridButton::normal });
    }
    else
    {
        if (! off)
            parts.push_back ({ "display-glow", displayGlow.getPosition() });

        parts.push_back ({ "vantrel-key-button", detectKeyButton.getPosition(), off ? PlainButton::disabled : PlainButton::normal });
        parts.push_back ({ "set-scale", setScaleLabel.getPosition(), dimmable });
    }

    // The texts the editor sets itself.
    labels.push_back ({ "Default", presetName.withTrimmedLeft (12).withTrimmedRight (8), Weight::light, 16.0f, palette::textMid,
                        juce::Justification::centredLeft });
    labels.push_back ({ "440 Hz", pitchReference, Weight::regular, 12.0f, off ? palette::textOff : palette::textDim, juce::Justification::centred });
    const std::array<const char*, 3> shiftValues { "+2.5", "100%", "+7" };

    for (size_t i = 0; i < 3; ++i)
    {
        if (off || (editing && i == 2))
            continue;

        const auto& knob = knobs[3 + i];
        const auto b = knob.bounds;
        const auto textHeight = i == 2 ? 32 : i == 0 ? 24 : 14;
        labels.push_back ({ shiftValues[i], { b.getX() + (b.getWidth() - b.getWidth() / 2) / 2, b.getY() + (b.getHeight() - textHeight - 4) / 2,
                                              b.getWidth() / 2, textHeight + 4 },
                            Weight::medium, (float) textHeight, palette::cyan, juce::Justification::centred });
    }

    juce::Image preview (juce::Image::RGB, editorWidth * scale, editorHeight * scale, true, juce::SoftwareImageType());
    juce::Graphics g (preview);
    std::map<juce::String, juce::Image> cache;

    const auto drawPart = [&] (const Placement& part)
    {
        const auto* art = catalogue.find (Table::product, part.sprite);
        const auto sheet = loadSheet (catalogue, artFolder, part.sprite, scale, cache, error);

        if (art == nullptr || ! sheet.isValid())
            return false;

        const auto w = art->frameWidth * scale, h = art->frameHeight * scale;
        g.setOpacity (part.opacity);
        g.drawImageAt (sheet.getClippedImage ({ part.column * w, part.row * h, w, h }), part.position.x * scale, part.position.y * scale);
        return true;
    };

    // The key name of the tune display, centred on its line as the display centres it.
    const auto drawKeyName = [&]
    {
        const auto* note = catalogue.find (Table::product, "d");
        const auto* scaleName = catalogue.find (Table::product, "min");
        const auto x = displayCentreX - (note->frameWidth + scaleName->frameWidth) / 2;
        return drawPart ({ "d", { x, noteNameY }, dimmable }) && drawPart ({ "min", { x + note->frameWidth, scaleNameY }, dimmable });
    };

    for (const auto& part : parts)
        if (! drawPart (part))
            return {};

    if (! editing && ! drawKeyName())
        return {};

    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::scale ((float) scale));

        for (const auto& label : labels)
            draw::text (g, label.text, ArtFonts::get (label.weight, label.height), label.colour,
                        label.area.toFloat(), label.justification);
    }

    if (off && ! drawPart ({ "bypass-overlay", bypassOverlay.getPosition() }))
        return {};

    // The glare covers the editor's controls; tooltips and the credit screen lie above it.
    if (! drawPart ({ "glare", { 0, 0 } }))
        return {};

    if (editing && ! drawPart ({ "tooltip-low latency", { 726, 516 } }))
        return {};

    if (state == PreviewState::credits)
    {
        const std::vector<Placement> credits {
            { "credit-screen", { 0, 0 } }, { "pdf-button", creditPdf.getPosition(), Look::normal },
            { "update-button", creditUpdate.getPosition(), Look::over }, { "support-button", creditSupport.getPosition(), Look::normal },
            { "gui-size-xs", creditSizes[0].getPosition(), SizeButton::normal }, { "gui-size-s", creditSizes[1].getPosition(), SizeButton::normal },
            { "gui-size-default", creditSizes[2].getPosition(), SizeButton::chosen }, { "gui-size-l", creditSizes[3].getPosition(), SizeButton::normal },
            { "gui-size-xl", creditSizes[4].getPosition(), SizeButton::normal }, { "close-button", creditClose.getPosition(), Look::normal } };

        for (const auto& part : credits)
            if (! drawPart (part))
                return {};

        const juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        // As the frame sets its version label: style 2 at 16, kerned, textMid, centred at the top.
        draw::text (g, "Version 1.5.2", ArtFonts::get (Weight::regular, 16.0f).withExtraKerningFactor (0.05f),
                    palette::textMid, creditVersion.toFloat(), juce::Justification::centredTop);
    }

    return preview;
}

} // namespace artgen
