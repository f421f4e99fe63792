/*
 * Keeps the editor's tooltips in one table, each with its place, the controls it explains and its
 * wording, and adds one picture to the catalogue for each entry. An entry's controls decide which
 * edge of the card the tail leaves and how far along it, and its name decides the accent colour.
 * The painters hold references into the table instead of copies, so its entries must stay where
 * they are for as long as a painter can still be called.
 */
#include "TooltipArt.h"

#include "ArtImage.h"
#include "EditorLayout.h"
#include "Controls.h"

namespace artgen
{

const std::vector<TooltipText>& editorTooltips()
{
    using namespace layout;
    // Built on the first call and kept until the program ends, so references to its entries stay
    // valid. Each name is written twice, as the picture's name and as the key for its place, and
    // the two must be changed together.
    static const std::vector<TooltipText> tooltips {
        { "tooltip-tune-bypass", tooltipPlace ("tooltip-tune-bypass"), { tunePower }, "Pitch Correction",
          "Switches the correction on or off. When it is off, your voice passes through untouched." },
        { "tooltip-shift-bypass", tooltipPlace ("tooltip-shift-bypass"), { shiftPower }, "Pitch Shift",
          "Switches the pitch and formant shifter on or off." },
        { "tooltip-undo-redo", tooltipPlace ("tooltip-undo-redo"), { undo, redo }, "Undo and Redo",
          "Steps back or forward through your edits." },
        { "tooltip-preset", tooltipPlace ("tooltip-preset"), { presetName, presetPrev, presetNext }, "Presets",
          "Click the name to browse the presets. The arrows load the previous or the next one. A star after the name marks changes you have not saved." },
        { "tooltip-save-new", tooltipPlace ("tooltip-save-new"), { presetSave }, "Save Preset",
          "Saves the current settings as a user preset." },
        { "tooltip-toggle", tooltipPlace ("tooltip-toggle"), { tooltipToggle }, "Help Tips",
          "Shows or hides these tips when you point at a control." },
        { "tooltip-bypass", tooltipPlace ("tooltip-bypass"), { bypass }, "Power",
          "Bypasses the whole plug-in." },
        { "tooltip-pitch-ref", tooltipPlace ("tooltip-pitch-ref"), { pitchReference }, "Pitch Reference",
          "The tuning of A4, in Hz. Drag the number or double-click to type; 440 Hz is the standard." },
        { "tooltip-vantrel-key", tooltipPlace ("tooltip-vantrel-key"), { detectKeyButton }, "Detect Key",
          "Sing or play for a while: the notes you use light up on the keyboard. Lock them in as your scale when it looks right." },
        { "tooltip-low latency", tooltipPlace ("tooltip-low latency"), { modeRealtime, modeLowLatency, modeHighQuality }, "Shift Modes",
          "Realtime: correction only, with the lowest latency.\nLow Latency: adds formant shift and mix.\nHQ: full pitch and formant shifting, with more latency." },
        { "tooltip-sustain", tooltipPlace ("tooltip-sustain"), { knobs[1].bounds }, "Sustain",
          "Lets long notes keep their natural vibrato and drift. Turn it up for a looser, more human hold, down for a tighter one." },
        { "tooltip-transition", tooltipPlace ("tooltip-transition"), { knobs[0].bounds }, "Transition",
          "How quickly the pitch glides to the target note. Fast gives the hard-tuned effect, slow sounds natural." },
        { "tooltip-group", tooltipPlace ("tooltip-group"), { groupButton (0), groupButton (1), groupButton (2), groupButton (3) }, "Instance Groups",
          "Joins this instance to a group. Every instance of a group shares the same settings and undo history." },
        { "tooltip-strength", tooltipPlace ("tooltip-strength"), { knobs[2].bounds }, "Strength",
          "How much of the correction is applied. At 100% every note lands exactly on the scale." },
        { "tooltip-shift", tooltipPlace ("tooltip-shift"), { knobs[5].bounds }, "Pitch Shift",
          "Moves the voice up or down, in semitones." },
        { "tooltip-formant", tooltipPlace ("tooltip-formant"), { knobs[3].bounds }, "Formant",
          "Changes the character of the voice without changing its pitch: lower sounds larger, higher sounds smaller." },
        { "tooltip-formant-link", tooltipPlace ("tooltip-formant-link"), { formantLink }, "Link Formant",
          "The formant follows the pitch shift, so the whole voice moves together." },
        { "tooltip-shift-fine", tooltipPlace ("tooltip-shift-fine"), { fineShift }, "Fine Steps",
          "The pitch shift moves in steps of 0.1 semitone instead of whole semitones. Hold Shift while dragging to move freely." },
        { "tooltip-mix", tooltipPlace ("tooltip-mix"), { knobs[4].bounds }, "Mix",
          "Blends the shifted voice with the dry one." },
    };
    return tooltips;
}

namespace
{
    bool isShiftControl (const TooltipText& tip)
    {
        // Matches parts of the name, so wording matters: "tooltip-low latency" is found with its
        // space, and "tooltip-formant-link" through "formant". A new name that happens to contain
        // "mix" would also take the shifter's colour.
        return juce::String (tip.name).contains ("shift") || juce::String (tip.name).contains ("formant")
               || juce::String (tip.name).contains ("low latency") || juce::String (tip.name).contains ("mix");
    }

    /** The edge that faces the controls, and where along it their middle lies. */
    std::pair<look::Edge, float> tailFor (const TooltipText& tip)
    {
        // Every entry needs at least one target, as taking the front of an empty list is
        // undefined.
        auto targets = tip.targets.front();

        // Grows to the box around all the targets, so a tip for several controls aims at the
        // middle of the group. Joining the first with itself changes nothing.
        for (const auto& target : tip.targets)
            targets = targets.getUnion (target);

        // The card is smaller than the picture by the margin on each side. The tests below compare
        // with the card, but the distances returned count from the picture's own left or top edge,
        // where the painter's coordinates begin.
        const auto card = tip.bounds.toFloat().reduced (look::tooltipMargin);
        const auto aim = targets.toFloat().getCentre();

        // Above and below are tested before the sides, so a control that is both above and to the
        // left still gets a tail on the top edge. With the picture at x 200 and the aim at 260,
        // the tail sits at 60.
        if (aim.y < card.getY())
            return { look::Edge::top, aim.x - (float) tip.bounds.getX() };

        if (aim.y > card.getBottom())
            return { look::Edge::bottom, aim.x - (float) tip.bounds.getX() };

        // The aim is level with the card here, so the tail leaves by the side nearer to it and the
        // distance runs down from the top.
        return { aim.x < card.getCentreX() ? look::Edge::left : look::Edge::right, aim.y - (float) tip.bounds.getY() };
    }
}

void addTooltipArt (Catalogue& c)
{
    for (const auto& tip : editorTooltips())
    {
        const auto [edge, at] = tailFor (tip);
        const auto accent = isShiftControl (tip) ? palette::cyan : palette::lavender;
        // The entry is captured by reference, which holds because the table is static. The edge
        // and the distance are copied under their own names, since C++17 does not let a lambda
        // capture structured bindings directly.
        c.addPlain (Table::product, tip.name, tip.bounds.getWidth(), tip.bounds.getHeight(),
                    [&tip, edge = edge, at = at, accent] (juce::Graphics& g, const Frame& f)
                    { look::tooltipCard (g, f.bounds(), tip.title, tip.body, edge, at, accent); });
    }
}

} // namespace artgen
