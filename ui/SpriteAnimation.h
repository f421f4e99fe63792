#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  Steps through the frames of the first column of a sprite sheet, one about every 16 ms,
    while it is visible; hidden, it costs nothing and resumes where it stopped. The owner
    sets spriteName and the bounds directly. Message thread only. */
class SpriteAnimation : public juce::Component,
                        private juce::Timer
{
public:
    static constexpr int frameIntervalMilliseconds = 16;

    SpriteAnimation() = default;

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    juce::String spriteName;
    int frameIndex = 0;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpriteAnimation)
};
