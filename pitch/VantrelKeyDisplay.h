#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class VantrelKey;

/*  A small inspection view of a key detector: one octave of keys, each filled by its pitch
    class's share of the histogram and labelled with it in percent, outlined when the class
    is over the threshold and again when it is the run being timed, plus a "Reset" button
    that clears the histogram. Repaints every 33 ms. Message thread only; the detector must
    outlive the view.
*/
class VantrelKeyDisplay : public juce::Component,
                          private juce::Timer
{
public:
    explicit VantrelKeyDisplay (VantrelKey& detector);
    ~VantrelKeyDisplay() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Where pitch class n (C = 0) is drawn, as of the last layout. */
    juce::Rectangle<float> getKeyBounds (int pitchClass) const;

    juce::TextButton& getResetButton() noexcept { return resetButton; }

private:
    void timerCallback() override { repaint(); }

    VantrelKey& node;
    juce::TextButton resetButton { "Reset" };
    std::array<juce::Rectangle<float>, 12> keyBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelKeyDisplay)
};
