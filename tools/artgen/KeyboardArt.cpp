#include "Controls.h"
#include "EditorLayout.h"
#include "PanelArt.h"

/*  The keys: a pad per key with its note name, and the speaker, add and remove buttons that
    replace the name while the pointer is over the key. A key's state (SpriteRows::Key) is in
    the scale (or forced in while detecting), out of the scale, or detected while detecting.
    Every picture keeps a 17 px margin around the pad, where the current note's glow goes.
*/
namespace artgen
{

namespace
{
    using look::State;
    namespace Key = SpriteRows::Key;

    constexpr float margin = (float) layout::keyMargin;
    constexpr float padCorner = 8.0f;

    struct PadLook
    {
        juce::Colour fill, outline, bar, label;
    };

    PadLook padLook (bool black, int state, bool hovered)
    {
        PadLook look;

        switch (state)
        {
            case Key::inScale:
                look.fill = black ? palette::blackKey : palette::whiteKey;
                look.outline = palette::rim;
                look.bar = palette::lavender;
                look.label = palette::lavender;
                break;
            case Key::outOfScale:
                look.fill = black ? palette::blackKeyOut : palette::whiteKeyOut;
                look.outline = palette::lineFaint;
                look.bar = juce::Colours::transparentBlack;
                look.label = palette::textDim;
                break;
            default:
                look.fill = (black ? palette::blackKey : palette::whiteKey).interpolatedWith (palette::lavender, 0.2f);
                look.outline = palette::lavender.withAlpha (0.75f);
                look.bar = juce::Colours::white;
                look.label = juce::Colours::white;
                break;
        }

        if (hovered)
            look.fill = look.fill.interpolatedWith (juce::Colours::white, 0.06f);

        return look;
    }

    juce::Rectangle<float> padIn (const Frame& f) { return f.bounds().reduced (margin); }

    /** Background rows: at rest and hovered, per state. */
    Painter keyPad (bool black)
    {
        return [black] (juce::Graphics& g, const Frame& f)
        {
            const auto look = padLook (black, f.row / Key::padRowsPerState, f.row % Key::padRowsPerState == 1);
            const auto pad = padIn (f);
            draw::box (g, pad, padCorner, look.fill, look.outline);

            // Light on the top edge; a bar at the foot marks a note of the scale.
            g.setColour (juce::Colours::white.withAlpha (0.06f));
            g.fillRect (pad.getX() + padCorner, pad.getY() + 1.0f, pad.getWidth() - 2.0f * padCorner, 1.0f);

            if (! look.bar.isTransparent())
            {
                g.setColour (look.bar);
                g.fillRoundedRectangle (pad.getCentreX() - 12.0f, pad.getBottom() - 8.0f, 24.0f, 3.0f, 1.5f);
            }
        };
    }

    const char* const keyNames[] { "c", "c-sharp", "d", "d-sharp", "e", "f", "f-sharp", "g", "g-sharp", "a", "a-sharp", "b" };

    /** The note's name centred in a label frame of the size. A black key carries both its
        names, the sharp and the flat ("C♯/D♭"): the key's picture does not change with the
        spelling the set-scale panel chooses, so it must agree with either. */
    void drawKeyName (juce::Graphics& g, const juce::String& name, float width, float height, juce::Colour ink)
    {
        const auto font = ArtFonts::get (Weight::semiBold, 17.0f);
        const auto baseline = std::round (height * 0.5f + draw::capHeight (font) * 0.5f);
        const auto sharp = draw::parseNoteName (name);

        if (sharp.accidental == 0)
        {
            draw::noteName (g, sharp, font, ink, (width - draw::noteNameWidth (sharp, font)) * 0.5f, baseline);
            return;
        }

        const draw::NoteName flat { juce::String::charToString ((juce::juce_wchar) (sharp.letter[0] == 'G' ? 'A' : sharp.letter[0] + 1)), -1 };
        const auto slash = ArtFonts::get (Weight::regular, 17.0f);
        const auto slashWidth = draw::textWidth (slash, "/");
        const auto gap = 1.5f;
        const auto nameWidth = draw::noteNameWidth (sharp, font) + gap + slashWidth + gap + draw::noteNameWidth (flat, font);
        auto x = (width - nameWidth) * 0.5f;

        draw::noteName (g, sharp, font, ink, x, baseline);
        x += draw::noteNameWidth (sharp, font) + gap;
        draw::textAt (g, "/", slash, ink.withMultipliedAlpha (0.55f), x, baseline);
        x += slashWidth + gap;
        draw::noteName (g, flat, font, ink, x, baseline);
    }

    /** The note's name on the pad: rows by state. */
    Painter keyLabel (const juce::String& name)
    {
        return [name] (juce::Graphics& g, const Frame& f)
        {
            drawKeyName (g, name, f.width, f.height, padLook (false, f.row, false).label);   // a row per state
        };
    }

    juce::Colour inkOn (int keyState, State state)
    {
        if (state == State::down)
            return keyState == Key::outOfScale ? palette::lavender : juce::Colours::white;

        if (state == State::over)
            return keyState == Key::inScale ? palette::lavender.interpolatedWith (juce::Colours::white, 0.6f)
                                            : keyState == Key::outOfScale ? palette::textBright : juce::Colours::white;

        return keyState == Key::inScale ? palette::lavender.withAlpha (0.8f)
                                        : keyState == Key::outOfScale ? palette::textMid : juce::Colours::white.withAlpha (0.85f);
    }

    void buttonPlate (juce::Graphics& g, juce::Rectangle<float> area, int keyState, State state)
    {
        if (state == State::over)
        {
            g.setColour (juce::Colours::white.withAlpha (keyState == Key::detected ? 0.1f : 0.07f));
            g.fillRoundedRectangle (area, 6.0f);
        }
        else if (state == State::down)
        {
            g.setColour ((keyState == Key::detected ? juce::Colours::white : palette::lavender).withAlpha (0.18f));
            g.fillRoundedRectangle (area, 6.0f);
        }
    }

    /** The speaker: a look per state. */
    void paintSpeaker (juce::Graphics& g, const Frame& f)
    {
        const auto keyState = f.row / SpriteRows::Look::rows;
        const auto state = look::stateInLook (f.row, Key::speakerRow (keyState));
        buttonPlate (g, f.bounds().reduced (3.0f, 3.0f), keyState, state);
        icon::speaker (g, f.bounds().withSizeKeepingCentre (16.0f, 16.0f).translated (0.0f, 1.0f), inkOn (keyState, state), 1.5f);
    }

    /** Add and remove: the look of one button on a pad of each state, and its unavailable
        picture (SpriteRows::Key::Add and Remove). */
    Painter editButton (bool add)
    {
        return [add] (juce::Graphics& g, const Frame& f)
        {
            int keyState = Key::detected;
            auto state = State::normal;

            if (f.row >= (add ? Key::Add::detected : Key::Remove::detected))
            {
                state = look::stateInLook (f.row, add ? Key::Add::detected : Key::Remove::detected);
            }
            else if (add)
            {
                const auto unavailable = f.row == Key::Add::unavailable;
                keyState = unavailable ? Key::inScale : Key::outOfScale;
                state = unavailable ? State::disabled : look::stateInLook (f.row, Key::Add::outOfScale);
            }
            else
            {
                const auto unavailable = f.row == Key::Remove::unavailable;
                keyState = unavailable ? Key::outOfScale : Key::inScale;
                state = unavailable ? State::disabled : look::stateInLook (f.row, Key::Remove::inScale);
            }

            const auto ink = state == State::disabled ? juce::Colours::white.withAlpha (0.12f) : inkOn (keyState, state);
            buttonPlate (g, f.bounds().reduced (2.0f, 3.0f), keyState, state);
            const auto box = f.bounds().withSizeKeepingCentre (11.0f, 11.0f);
            add ? icon::plus (g, box, ink, 1.8f) : icon::minus (g, box, ink, 1.8f);
        };
    }

    /** The note the corrector is snapping to: a lit outline with a glow in the margin. */
    void paintCurrent (juce::Graphics& g, const Frame& f)
    {
        const auto pad = padIn (f);
        juce::Path outline;
        outline.addRoundedRectangle (pad, padCorner);

        for (int i = 5; i >= 1; --i)
        {
            const auto spread = (float) i * 2.4f;
            g.setColour (palette::lavender.withAlpha (0.05f));
            g.fillRoundedRectangle (pad.expanded (spread), padCorner + spread);
        }

        g.setColour (palette::lavender.withAlpha (0.1f));
        g.fillPath (outline);
        g.setColour (palette::lavender);
        g.strokePath (outline, juce::PathStrokeType (2.0f));
    }
}

void paintKeyName (juce::Graphics& g, int key, juce::Colour ink)
{
    const auto place = LayoutTable::keyPartPlace (key, LayoutTable::KeyPart::label);
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::translation ((float) place.x, (float) place.y));
    drawKeyName (g, keyNames[key], (float) place.width, (float) place.height, ink);
}

void addKeyboardArt (Catalogue& c)
{
    const auto p = Table::product;

    using LayoutTable::KeyPart;

    for (const auto black : { false, true })
    {
        const juce::String prefix = black ? "black-key-" : "white-key-";
        // Each part at its size in the layout, on a key of the colour.
        const auto add = [&] (KeyPart part, const char* suffix, int rows, Painter paint)
        {
            const auto place = LayoutTable::keyPartPlace (black ? 1 : 0, part);
            c.add (p, prefix + suffix, 1, rows, place.width, place.height, std::move (paint));
        };

        add (KeyPart::background, "bg", Key::padRows, keyPad (black));
        add (KeyPart::addButton, "add", Key::Add::rows, editButton (true));
        add (KeyPart::removeButton, "remove", Key::Remove::rows, editButton (false));
        add (KeyPart::playButton, "speaker", Key::speakerRows, paintSpeaker);
        add (KeyPart::currentOverlay, "current", 1, paintCurrent);
    }

    for (int key = 0; key < 12; ++key)
    {
        const auto place = LayoutTable::keyPartPlace (key, KeyPart::label);
        c.add (p, LayoutTable::keyPartSprite (key, KeyPart::label), 1, Key::labelRows, place.width, place.height, keyLabel (keyNames[key]));
    }
}

} // namespace artgen
