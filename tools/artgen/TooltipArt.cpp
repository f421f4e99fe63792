#include "TooltipArt.h"

#include "ArtImage.h"
#include "EditorLayout.h"
#include "Controls.h"

namespace artgen
{

const std::vector<TooltipText>& editorTooltips()
{
    using namespace layout;
    static const std::vector<TooltipText> tooltips {
        { "tooltip-tune-bypass", { 3, 111, 353, 107 }, { tunePower }, "Pitch Correction",
          "Switches the correction on or off. When it is off, your voice passes through untouched." },
        { "tooltip-shift-bypass", { 765, 111, 327, 107 }, { shiftPower }, "Pitch Shift",
          "Switches the pitch and formant shifter on or off." },
        { "tooltip-undo-redo", { 191, 58, 278, 86 }, { undo, redo }, "Undo and Redo",
          "Steps back or forward through your edits." },
        { "tooltip-preset", { 411, 58, 284, 197 }, { presetName, presetPrev, presetNext }, "Presets",
          "Click the name to browse the presets. The arrows load the previous or the next one. A star after the name marks changes you have not saved." },
        { "tooltip-save-new", { 617, 58, 257, 85 }, { presetSave }, "Save Preset",
          "Saves the current settings as a user preset." },
        { "tooltip-toggle", { 781, 58, 280, 105 }, { tooltipToggle }, "Help Tips",
          "Shows or hides these tips when you point at a control." },
        { "tooltip-bypass", { 863, 58, 222, 86 }, { bypass }, "Power",
          "Bypasses the whole plug-in." },
        { "tooltip-pitch-ref", { 516, 111, 327, 107 }, { pitchReference }, "Pitch Reference",
          "The tuning of A4, in Hz. Drag the number or double-click to type; 440 Hz is the standard." },
        { "tooltip-vantrel-key", { 103, 331, 353, 118 }, { detectKeyButton }, "Detect Key",
          "Sing or play for a while: the notes you use light up on the keyboard. Lock them in as your scale when it looks right." },
        { "tooltip-low latency", { 726, 516, 357, 143 }, { modeRealtime, modeLowLatency, modeHighQuality }, "Shift Modes",
          "Realtime: correction only, with the lowest latency.\nLow Latency: adds formant shift and mix.\nHQ: full pitch and formant shifting, with more latency." },
        { "tooltip-sustain", { 275, 475, 346, 118 }, { knobs[1].bounds }, "Sustain",
          "Lets long notes keep their natural vibrato and drift. Turn it up for a looser, more human hold, down for a tighter one." },
        { "tooltip-transition", { 93, 582, 335, 118 }, { knobs[0].bounds }, "Transition",
          "How quickly the pitch glides to the target note. Fast gives the hard-tuned effect, slow sounds natural." },
        { "tooltip-group", { 13, 559, 335, 110 }, { groupButton (0), groupButton (1), groupButton (2), groupButton (3) }, "Instance Groups",
          "Joins this instance to a group. Every instance of a group shares the same settings and undo history." },
        { "tooltip-strength", { 412, 599, 361, 107 }, { knobs[2].bounds }, "Strength",
          "How much of the correction is applied. At 100% every note lands exactly on the scale." },
        { "tooltip-shift", { 669, 582, 335, 107 }, { knobs[5].bounds }, "Pitch Shift",
          "Moves the voice up or down, in semitones." },
        { "tooltip-formant", { 336, 598, 354, 107 }, { knobs[3].bounds }, "Formant",
          "Changes the character of the voice without changing its pitch: lower sounds larger, higher sounds smaller." },
        { "tooltip-formant-link", { 386, 507, 354, 107 }, { formantLink }, "Link Formant",
          "The formant follows the pitch shift, so the whole voice moves together." },
        { "tooltip-shift-fine", { 696, 493, 354, 107 }, { fineShift }, "Fine Steps",
          "The pitch shift moves in steps of 0.1 semitone instead of whole semitones. Hold Shift while dragging to move freely." },
        { "tooltip-mix", { 485, 473, 339, 107 }, { knobs[4].bounds }, "Mix",
          "Blends the shifted voice with the dry one." },
    };
    return tooltips;
}

namespace
{
    bool isShiftControl (const TooltipText& tip)
    {
        return juce::String (tip.name).contains ("shift") || juce::String (tip.name).contains ("formant")
               || juce::String (tip.name).contains ("low latency") || juce::String (tip.name).contains ("mix");
    }

    /** The edge that faces the controls, and where along it their middle lies. */
    std::pair<look::Edge, float> tailFor (const TooltipText& tip)
    {
        auto targets = tip.targets.front();

        for (const auto& target : tip.targets)
            targets = targets.getUnion (target);

        const auto card = tip.bounds.toFloat().reduced (look::tooltipMargin);
        const auto aim = targets.toFloat().getCentre();

        if (aim.y < card.getY())
            return { look::Edge::top, aim.x - (float) tip.bounds.getX() };

        if (aim.y > card.getBottom())
            return { look::Edge::bottom, aim.x - (float) tip.bounds.getX() };

        return { aim.x < card.getCentreX() ? look::Edge::left : look::Edge::right, aim.y - (float) tip.bounds.getY() };
    }
}

void addTooltipArt (Catalogue& c)
{
    for (const auto& tip : editorTooltips())
    {
        const auto [edge, at] = tailFor (tip);
        const auto accent = isShiftControl (tip) ? palette::cyan : palette::lavender;
        c.addPlain (Table::product, tip.name, tip.bounds.getWidth(), tip.bounds.getHeight(),
                    [&tip, edge = edge, at = at, accent] (juce::Graphics& g, const Frame& f)
                    { look::tooltipCard (g, f.bounds(), tip.title, tip.body, edge, at, accent); });
    }
}

} // namespace artgen
