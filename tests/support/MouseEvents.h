#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumeno::test
{
/** A left-button press at the point of the component, as its own event (eventComponent and
    originalComponent are the component), for handlers called directly, without a display. */
inline juce::MouseEvent pressOn (juce::Component& component, juce::Point<float> local = {})
{
    return { juce::Desktop::getInstance().getMainMouseSource(), local, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, juce::Time::getCurrentTime(), local,
             juce::Time::getCurrentTime(), 1, false };
}
} // namespace lumeno::test
