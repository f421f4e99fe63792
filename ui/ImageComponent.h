#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  A passive picture showing one named image of the GraphicsResource registry stretched
    over its bounds, at the resolution the display needs. It never takes the mouse: clicks
    reach whatever lies beneath it. Message thread only. */
class ImageComponent : public juce::Component
{
public:
    ImageComponent();

    /** Binds the image: the component keeps its position and takes the image's natural
        size, and repaints. The current name changes nothing, not even changed bounds. */
    void setImageName (const juce::String& name);
    const juce::String& getImageName() const noexcept { return imageName; }

    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    juce::String imageName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageComponent)
};
