/*
 * Draws a key detector's histogram as one octave of keys and lets the user clear it. The layout
 * step computes the key rectangles, which painting and getKeyBounds then only read. Painting
 * fetches the counts, the threshold and the running class from the detector afresh, so a timed
 * repaint is enough to stay current and no change message is needed.
 */
#include "pitch/VantrelKeyDisplay.h"

#include "pitch/MusicalNotes.h"
#include "pitch/VantrelKey.h"

namespace
{
// Position of each class along the octave in sevenths: naturals take a slot each, sharps sit
// on the boundary between their neighbours.
constexpr float keyPosition[] { 0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f, 5.5f, 6.0f };
constexpr bool isSharp[] { false, true, false, true, false, false, true, false, true, false, true, false };

const juce::Colour emptyColour { 0xff2a2d34 }, fullColour { 0xff4fc3f7 };
} // namespace

VantrelKeyDisplay::VantrelKeyDisplay (VantrelKey& detector)
    : node (detector)
{
    resetButton.onClick = [this] { node.resetHistogram(); };
    addAndMakeVisible (resetButton);
    // Runs resized synchronously, so the key rectangles exist before the first paint.
    setSize (200, 100);
    startTimer (33);
}

VantrelKeyDisplay::~VantrelKeyDisplay()
{
    stopTimer();
}

juce::Rectangle<float> VantrelKeyDisplay::getKeyBounds (int pitchClass) const
{
    return juce::isPositiveAndBelow (pitchClass, 12) ? keyBounds[(size_t) pitchClass] : juce::Rectangle<float>();
}

void VantrelKeyDisplay::resized()
{
    auto area = getLocalBounds();
    // The button strip is 20 pixels high, or a quarter of the height once the view is lower than
    // 80. At the default 200 x 100 the keys keep 200 x 80, each about 28.6 wide and 40 high.
    resetButton.setBounds (area.removeFromBottom (juce::jmin (20, area.getHeight() / 4)).reduced (2));

    const auto keys = area.toFloat();
    const auto keyWidth = keys.getWidth() / 7.0f;
    const auto halfHeight = keys.getHeight() / 2.0f;

    for (int n = 0; n < 12; ++n)
    {
        const auto x = keys.getX() + keyPosition[n] * keyWidth;
        const auto y = keys.getY() + (isSharp[n] ? 0.0f : halfHeight);
        keyBounds[(size_t) n] = { x, y, keyWidth, halfHeight };
    }
}

void VantrelKeyDisplay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    const auto total = node.getHistogramTotal();
    const auto threshold = node.getThresholdParameter()->get();
    const auto current = node.getCurrentNote();

    g.setFont (10.0f);

    for (int n = 0; n < 12; ++n)
    {
        // Before the first counted sample the total is 0; each key then shows 0.0% instead of
        // dividing by zero.
        const auto share = total > 0 ? (float) node.getHistogramCount (n) / (float) total : 0.0f;
        const auto bounds = keyBounds[(size_t) n].reduced (1.0f);

        g.setColour (emptyColour.interpolatedWith (fullColour, share));
        g.fillRect (bounds);

        g.setColour (juce::Colours::white);
        g.drawText (MusicalNotes::sharpNames[(size_t) n], bounds.withTrimmedBottom (bounds.getHeight() / 2.0f),
                    juce::Justification::centred);
        g.drawText (juce::String (share * 100.0f, 1) + "%", bounds.withTrimmedTop (bounds.getHeight() / 2.0f),
                    juce::Justification::centred);

        if (share > threshold)
            g.drawRect (bounds, 1.0f);

        if (n == current)
        {
            g.setColour (juce::Colours::orange);
            g.drawRect (bounds.reduced (2.0f), 1.0f);
        }
    }
}
