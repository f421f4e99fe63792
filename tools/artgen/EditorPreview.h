#pragma once

#include "ArtImage.h"

namespace artgen
{

/** Which state of the editor the preview shows. */
enum class PreviewState
{
    playing,        // correction to D minor, the tune display, a hovered key, the current note lit
    editing,        // the set-scale panel open, a tooltip shown, low-latency mode
    credits,        // the credit screen over the editor
    bypassed        // the power switched off: modules dimmed, knobs hidden, the overlay shown
};

/** The editor drawn from the generated PNGs at their places, as the host would show it; the few
    texts the editor draws itself (preset name, values) are set in the same fonts. */
juce::Image composeEditorPreview (const Catalogue& catalogue, const juce::File& artFolder, int scale,
                                  PreviewState state, juce::String& error);

} // namespace artgen
