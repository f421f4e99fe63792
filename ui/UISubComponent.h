#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  The base of every panel of the product editor. A panel is built in the same three steps
    as the editor, which calls them once each, in order, from its own construction sequence:
    initUI_pregen (set-up before the layout), initUI_gen (the generated layout, in the
    panel's coordinates) and initUI_postgen (set-up after it).

    A panel itself lets clicks through; its children take them. Message thread only.
*/
class UISubComponent : public juce::Component
{
public:
    UISubComponent();

    virtual void initUI_pregen() = 0;
    virtual void initUI_gen() = 0;
    virtual void initUI_postgen() = 0;

    /** Makes the panel exactly as large as the union of its children of positive size, and
        moves the children by the panel's new origin: a panel laid out at its parent's origin
        (its children placed in the parent's coordinates) keeps them where they were on
        screen. Without such children the panel gets (0, 0, 0, 0) and no child moves. */
    void fitBoundsToChildren();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UISubComponent)
};
