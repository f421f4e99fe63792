#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  The names of the GraphicsResource pictures that a component tree draws as it is: those
    of its sprite pictures, sliders, buttons, images and animations that are visible, not
    fully transparent and not empty, along with every parent up to the root (the root itself
    need not be). What a first paint of the tree asks the registry for, known before any
    paint. Message thread. */
juce::StringArray picturesShownBy (juce::Component& root);
