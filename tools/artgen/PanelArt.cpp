#include "Controls.h"
#include "EditorLayout.h"
#include "KnobArt.h"
#include "PanelArt.h"

/*  The large pictures: the editor's background with its panels, knob sockets and labels, the
    credit screen, the glare over everything, the power-off overlay and the display glows.
*/
namespace artgen
{

namespace
{
    using namespace layout;

    juce::Rectangle<float> f (juce::Rectangle<int> r) { return r.toFloat(); }

    // Capital labels on the background; 10 px is as large as the gaps they sit in allow.
    constexpr float labelHeight = 10.0f;

    void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification j,
                juce::Colour colour = palette::textDim, float height = labelHeight)
    {
        draw::text (g, text, ArtFonts::get (Weight::medium, height), colour, area, j, look::tracking (height) * 1.4f);
    }

    /** Where the editor's value box (Poppins Regular 12, centred in its bounds, its line top
        and ascent each snapped to whole pixels) sets the baseline of "440 Hz". */
    float pitchReferenceBaseline()
    {
        const auto font = ArtFonts::get (Weight::regular, 12.0f);
        const auto top = (float) pitchReference.getY() + ((float) pitchReference.getHeight() - font.getHeight()) * 0.5f;
        return std::round (std::round (font.getAscent()) + top);
    }

    /** The band under a knob that holds its name, in the gap at the foot of the track. */
    juce::Rectangle<float> knobLabelArea (const Knob& knob)
    {
        const auto b = f (knob.bounds);
        const KnobGeometry k { b.getWidth() };
        return { b.getX(), b.getCentreY() + k.capRadius() + k.size * 0.075f, b.getWidth(), 12.0f };
    }

    juce::Rectangle<float> formantLabelArea()
    {
        const auto display = f (formantDisplay);
        return { display.getX() - 20.0f, display.getBottom() + 14.0f, display.getWidth() + 40.0f, 12.0f };
    }

    juce::Rectangle<float> pitchReferenceField() { return f (pitchReference).withTrimmedLeft (-42.0f).expanded (4.0f, 3.0f); }

    /** Where "A4 =" stands in the field: its left and the value's baseline. */
    juce::Point<float> a4LabelOrigin() { return { pitchReferenceField().getX() + 10.0f, pitchReferenceBaseline() }; }

    /** The names the background prints beside the modules' pictures, each in the ink given
        (the power-off overlay draws them again in the switched-off one): under the knobs,
        under the formant display and in the pitch reference's field. */
    void paintKnobNames (juce::Graphics& g, juce::Colour ink)
    {
        for (const auto& knob : knobs)
            label (g, knob.label, knobLabelArea (knob), juce::Justification::centred, ink);
    }

    void paintFormantName (juce::Graphics& g, juce::Colour ink)
    {
        label (g, "FORMANT", formantLabelArea(), juce::Justification::centred, ink);
    }

    void paintA4 (juce::Graphics& g, juce::Colour ink)
    {
        draw::textAt (g, "A4 =", ArtFonts::get (Weight::medium, labelHeight), ink, a4LabelOrigin().x,
                      a4LabelOrigin().y, look::tracking (labelHeight) * 1.4f);
    }

    /** The field of the mode row (its buttons' well) and the label before it. */
    juce::Rectangle<float> modeField() { return f (modeRealtime).getUnion (f (modeHighQuality)).expanded (10.0f, 8.0f); }
    juce::Rectangle<float> modeLabelArea() { return { modeField().getX() - 70.0f, modeField().getY(), 60.0f, modeField().getHeight() }; }

    constexpr float screenCorner = 10.0f;

    /** The top of the footer band, whose rule the veil of the power switched off stops at. */
    constexpr float footerTop = 640.0f;

    /** The foot of the lowest knob faces, where the hairline between the modules ends. */
    constexpr float knobFacesFoot = 582.0f;

    void knobSockets (juce::Graphics& g)
    {
        for (const auto& knob : knobs)
        {
            const auto b = f (knob.bounds);
            const auto centre = b.getCentre();
            const KnobGeometry k { b.getWidth() };
            paintKnobBase (g, centre, k.size);

            // Marks just outside the track near its ends (and at the top of a bipolar knob),
            // drawn in a little from the ends so that the lower knobs' marks stay above the
            // power-off veil's foot with the rest of their faces.
            g.setColour (palette::line);
            const auto markRadius = k.arcRadius() + k.arcWidth() * 0.5f + 3.5f;
            constexpr auto markInset = 0.07f;
            std::vector<float> marks { KnobGeometry::startAngle + markInset, KnobGeometry::endAngle - markInset };

            if (knob.bipolar)
                marks.push_back (0.0f);

            for (const auto angle : marks)
                g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f).withCentre (centre.getPointOnCircumference (markRadius, angle)));

        }
    }

    void paintBackground (juce::Graphics& g, const Frame& frame)
    {
        g.fillAll (palette::surface);

        // Header.
        g.setColour (palette::band);
        g.fillRect (0.0f, 0.0f, frame.width, 70.0f);
        g.setColour (palette::hairline);
        g.fillRect (0.0f, 70.0f, frame.width, 1.0f);

        // The preset field: the name, then the two arrows, in one recessed box.
        const auto field = f (presetName).getUnion (f (presetNext)).withTrimmedTop (1.0f).withTrimmedBottom (0.0f);
        draw::box (g, field, 8.0f, palette::well, palette::wellOutline);
        g.setColour (palette::wellOutline);
        g.fillRect ((float) presetPrev.getX(), field.getY() + 9.0f, 1.0f, field.getHeight() - 18.0f);
        g.fillRect ((float) presetNext.getX(), field.getY() + 9.0f, 1.0f, field.getHeight() - 18.0f);

        // The three top panels: the two displays are recessed wells, the keyboard a raised card.
        draw::box (g, f (tuneScreen), screenCorner, palette::well, palette::hairline);
        draw::box (g, f (keyboardCard), screenCorner, palette::keyboardCard, palette::hairline);
        draw::box (g, f (shiftScreen), screenCorner, palette::well, palette::hairline);

        paintFormantScale (g, f (formantDisplay));

        // The pitch reference: a small recessed field around the value the editor writes, its
        // label on the value's baseline.
        const auto reference = pitchReferenceField();
        draw::box (g, reference, reference.getHeight() * 0.5f, palette::well, palette::wellOutline);


        knobSockets (g);
        paintKnobNames (g, palette::textDim);
        paintFormantName (g, palette::textMid);
        paintA4 (g, palette::textDim);

        // A hairline between the correction's knobs and the shifter's, down to the foot of
        // the lowest knob faces.
        g.setColour (palette::hairline);
        g.fillRect (editorWidth * 0.5f - 0.5f, 392.0f, 1.0f, knobFacesFoot - 2.0f - 392.0f);

        // Footer: instance groups on the left, the shift mode on the right.
        g.setColour (palette::band);
        g.fillRect (0.0f, footerTop, frame.width, frame.height - footerTop);
        g.setColour (palette::hairline);
        g.fillRect (0.0f, footerTop, frame.width, 1.0f);
        const auto groups = f (groupButton (0)).getUnion (f (groupButton (3)));
        label (g, "GROUP", { 14.0f, groups.getY(), groups.getX() - 20.0f, groups.getHeight() }, juce::Justification::centredRight);

        const auto modes = modeField();
        draw::box (g, modes, modes.getHeight() * 0.5f, palette::well, palette::wellOutline);
        label (g, "MODE", modeLabelArea(), juce::Justification::centredRight);

        // A faint mark, as light as a hovered surface.
        draw::text (g, "lumeno", ArtFonts::get (Weight::semiBold, 15.0f), palette::raisedHover,
                    { 0.0f, 640.0f, frame.width, 60.0f }, juce::Justification::centred, 0.6f);
    }

    void paintCreditScreen (juce::Graphics& g, const Frame& frame)
    {
        g.fillAll (palette::surface);
        const auto centreX = frame.width * 0.5f;

        // Top bar: close on the left, the interface sizes in the middle.
        g.setColour (palette::band);
        g.fillRect (0.0f, 0.0f, frame.width, 76.0f);
        g.setColour (palette::hairline);
        g.fillRect (0.0f, 76.0f, frame.width, 1.0f);
        const auto sizes = f (creditSizes.front()).getUnion (f (creditSizes.back()));
        label (g, "INTERFACE SIZE", { sizes.getX() - 160.0f, sizes.getY(), 136.0f, sizes.getHeight() }, juce::Justification::centredRight);

        for (size_t i = 0; i + 1 < creditSizes.size(); ++i)
        {
            const auto x = (float) (creditSizes[i].getRight() + creditSizes[i + 1].getX()) * 0.5f;
            g.setColour (palette::line);
            g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f).withCentre ({ x, sizes.getCentreY() }));
        }

        // The mark and the name above the version line, which the editor writes.
        icon::mark (g, juce::Rectangle<float> (84.0f, 84.0f).withCentre ({ centreX, 136.0f }), palette::line, palette::lavender, 2.6f);
        draw::text (g, "lumeno", ArtFonts::get (Weight::semiBold, 46.0f), palette::textBright,
                    { 0.0f, 190.0f, frame.width, 40.0f }, juce::Justification::centred, 1.0f);

        draw::text (g, "Real-time vocal pitch correction and pitch shifting", ArtFonts::get (Weight::light, 18.0f),
                    palette::textMid, { 0.0f, 300.0f, frame.width, 24.0f }, juce::Justification::centred);

        g.setColour (palette::hairline);
        g.fillRect (centreX - 160.0f, 350.0f, 320.0f, 1.0f);

        const juce::StringArray credits { "Made by Vesk Audio",
                                          "Set in Poppins (Indian Type Foundry) and Electrolize (Cyreal), SIL Open Font License 1.1",
                                          "Built with JUCE" };
        auto y = 386.0f;

        for (const auto& line : credits)
        {
            draw::text (g, line, ArtFonts::get (Weight::regular, 13.0f), palette::textDim, { 0.0f, y, frame.width, 16.0f },
                        juce::Justification::centred);
            y += 28.0f;
        }

        label (g, "HELP AND UPDATES", { 0.0f, 510.0f, frame.width, 12.0f }, juce::Justification::centred);
        draw::text (g, "Vesk Audio", ArtFonts::get (Weight::medium, 11.0f), palette::textDim, { 0.0f, 650.0f, frame.width, 14.0f },
                    juce::Justification::centred, 1.5f);
    }

    void paintGlare (juce::Graphics& g, const Frame& frame)
    {
        // Light from above: a faint sheen on the header and a lit top edge on each panel.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.035f), 0.0f, 0.0f,
                                                 juce::Colours::white.withAlpha (0.0f), 0.0f, 34.0f, false));
        g.fillRect (0.0f, 0.0f, frame.width, 34.0f);

        for (const auto& card : { tuneScreen, keyboardCard, shiftScreen })
        {
            const auto top = f (card);
            juce::ColourGradient edge (juce::Colours::white.withAlpha (0.0f), top.getX() + 8.0f, 0.0f,
                                       juce::Colours::white.withAlpha (0.0f), top.getRight() - 8.0f, 0.0f, false);
            edge.addColour (0.5, juce::Colours::white.withAlpha (0.07f));
            g.setGradientFill (edge);
            g.fillRect (top.getX() + 8.0f, top.getY(), top.getWidth() - 16.0f, 1.0f);
        }
    }

    void paintBypassOverlay (juce::Graphics& g, const Frame&)
    {
        // Power off: everything the power switches off reads as switched off, once, in the
        // switched-off ink. What has a switched-off look of its own shows it: the modules'
        // headers and power buttons and the reference pitch's value above the panels, and
        // through holes in the veil the two displays and the link and fine switches. The
        // keyboard and the knobs' sockets lie under one even veil from the panels down to the
        // footer's rule, and the names come again over it in that ink. The instance groups
        // keep working, and keep their look.
        const juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::translation (-bypassOverlay.getPosition().toFloat()));

        // The holes follow the outlines of what shows through, so no edge of the veil shows.
        juce::Path veil;
        veil.addRectangle (0.0f, (float) tuneScreen.getY(), (float) editorWidth, footerTop - (float) tuneScreen.getY());

        for (const auto& screen : { tuneScreen, shiftScreen })
            veil.addRoundedRectangle (f (screen), screenCorner);

        for (const auto& smallSwitch : { formantLink, fineShift })
            veil.addRoundedRectangle (smallSwitchPlate (smallSwitch), smallSwitchCorner);

        veil.setUsingNonZeroWinding (false);
        g.setColour (palette::surface.withAlpha (0.84f));
        g.fillPath (veil);

        // The reference pitch's field as the background draws it, round its value.
        {
            const juce::Graphics::ScopedSaveState field (g);
            g.excludeClipRegion (pitchReference);
            const auto reference = pitchReferenceField();
            draw::box (g, reference, reference.getHeight() * 0.5f, palette::well, palette::wellOutline);
        }

        paintA4 (g, palette::textOff);
        paintKnobNames (g, palette::textOff);

        for (int key = 0; key < 12; ++key)
            paintKeyName (g, key, palette::textOff);

        // Inside the shift display, which shows through: the name's own ground first.
        g.setColour (palette::well);
        g.fillRect (formantLabelArea());
        paintFormantName (g, palette::textOff);

        // The mode row's label, on the footer's band; the groups' stays.
        g.setColour (palette::band);
        g.fillRect (modeLabelArea());
        label (g, "MODE", modeLabelArea(), juce::Justification::centredRight, palette::textOff);

        // Over the keyboard, where the eye goes first.
        const auto centre = f (keyboardCard).getCentre();
        icon::power (g, juce::Rectangle<float> (22.0f, 22.0f).withCentre (centre.translated (0.0f, -16.0f)), palette::textDim, 2.0f);
        label (g, "BYPASSED", juce::Rectangle<float> (200.0f, 14.0f).withCentre (centre.translated (0.0f, 14.0f)),
               juce::Justification::centred, palette::textMid, 11.0f);
    }

    /** A soft round light: the colour fades to nothing at the edge of the picture. */
    Painter glow (juce::Colour colour, float strength)
    {
        return [colour, strength] (juce::Graphics& g, const Frame& frame)
        {
            juce::ColourGradient light (colour.withAlpha (strength), frame.width * 0.5f, frame.height * 0.5f,
                                        colour.withAlpha (0.0f), frame.width * 0.5f, 0.0f, true);
            light.addColour (0.55, colour.withAlpha (strength * 0.35f));
            const auto radius = juce::jmin (frame.width, frame.height) * 0.5f;
            light.point2 = { frame.width * 0.5f, frame.height * 0.5f - radius };
            g.setGradientFill (light);
            g.fillEllipse (frame.bounds().withSizeKeepingCentre (radius * 2.0f, radius * 2.0f));
        };
    }
}

void paintFormantScale (juce::Graphics& g, juce::Rectangle<float> display)
{
    // A frame, a dashed centre line (no offset) and dotted lines at the quarters.
    draw::box (g, display, 6.0f, palette::displayWell, palette::displayRim);
    g.setColour (palette::scaleMark);

    for (int i = 1; i < 4; ++i)
    {
        const auto y = display.getY() + display.getHeight() * (float) i / 4.0f;
        const auto centre = i == 2;

        for (auto x = display.getX() + 6.0f; x < display.getRight() - 6.0f; x += centre ? 4.0f : 8.0f)
            g.fillRect (x, y - 0.5f, centre ? 2.0f : 1.0f, 1.0f);
    }
}

void addPanelArt (Catalogue& c)
{
    c.add (Table::product, "background", 1, 1, editorWidth, editorHeight, paintBackground);
    c.add (Table::product, "credit-screen", 1, 1, editorWidth, editorHeight, paintCreditScreen);
    c.add (Table::product, "glare", 1, 1, editorWidth, editorHeight, paintGlare);
    c.add (Table::product, "bypass-overlay", 1, 1, bypassOverlay.getWidth(), bypassOverlay.getHeight(), paintBypassOverlay);
    c.add (Table::product, "shift-glow", 1, 1, shiftGlow.getWidth(), shiftGlow.getHeight(), glow (palette::cyan, palette::shiftGlowStrength));
    c.add (Table::product, "display-glow", 1, 1, displayGlow.getWidth(), displayGlow.getHeight(), glow (palette::lavender, palette::tuneGlowStrength));
    c.add (Table::product, "vantrel-display-glow", 1, 1, detectGlow.getWidth(), detectGlow.getHeight(), glow (palette::lavender, 0.22f));
}

} // namespace artgen
