#pragma once

#include "resources/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/*  The framework's in-editor pop-up: a transparent component that always covers its whole
    parent (it follows the parent's size, not its moves), takes every mouse press that lands
    outside its visible box, and paints that box (`panel`) rounded, outlined and shadowed.
    The pop-up's content goes onto `panel`, whose bounds the owner or the layout sets.

    Nothing below the pop-up can be clicked while it shows; a press outside the panel calls
    onBackgroundClick (nothing happens when it is unset), so the owner decides whether that
    closes it. It is shown and hidden with setVisible and never enters a modal loop.

    Shown on screen, it takes the keyboard focus (unless something inside it has it), so
    that Escape reaches it: Escape calls onEscapeKey, which the owner makes do what the
    pop-up's cancel or close button does; unset, the key goes on to the parent. Hidden, it
    hands the focus back to its parent (JUCE's way).
    Message thread only.
*/
class PopUpModal : public juce::Component
{
public:
    /** Shared by every pop-up: black at alpha 0x59, radius 8, offset (7, 5). */
    static const juce::DropShadow popUpShadow;

    PopUpModal();
    ~PopUpModal() override;

    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    juce::Component panel;
    std::function<void (const juce::MouseEvent&)> onBackgroundClick;
    std::function<void()> onEscapeKey;

    // The editor frame dresses its pop-ups in the palette's panel; a bare pop-up is black.
    juce::Colour backgroundColour { 0xff000000 };
    juce::Colour outlineColour = palette::line;
    float outlineThickness = 1.0f;
    float cornerSize = 4.0f;

private:
    /** Keeps the pop-up at the size of the parent it was installed on. */
    class ParentSizeListener : public juce::ComponentListener
    {
    public:
        ParentSizeListener (PopUpModal& owner, juce::Component& parentComponent);
        ~ParentSizeListener() override;

        void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    private:
        PopUpModal& modal;
        juce::WeakReference<juce::Component> parent;
    };

    void coverParent();

    std::unique_ptr<ParentSizeListener> parentSizeListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopUpModal)
};
