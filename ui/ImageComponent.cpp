/*
 * Keeps the component's size tied to its named image, looking the size up when the name changes
 * and fetching the picture afresh at each paint.
 */
#include "ui/ImageComponent.h"

#include "ui/GraphicsResource.h"

ImageComponent::ImageComponent()
{
    setInterceptsMouseClicks (false, true);
    setAccessible (false);
}

void ImageComponent::setImageName (const juce::String& name)
{
    // An unchanged name skips the lookup, the resize and the repaint.
    if (name == imageName)
        return;

    imageName = name;
    const auto size = GraphicsResource::getInstance()->getImageSize (name);
    setBounds (getX(), getY(), size.x, size.y);
    repaint();
}

void ImageComponent::paint (juce::Graphics& g)
{
    const auto& variant = GraphicsResource::getInstance()->getImage (g, imageName);
    GraphicsResource::drawStretched (g, variant.image, getLocalBounds().toFloat());
}
