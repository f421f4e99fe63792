/*
 * Stretches a component over its parent, draws a box behind the panel and passes background
 * presses and Escape to optional callbacks. On gaining a parent it takes that parent's size at
 * once, then hangs a listener on it for later resizes; losing the parent drops the listener.
 */
#include "ui/PopUpModal.h"

const juce::DropShadow PopUpModal::popUpShadow { juce::Colours::black.withAlpha ((juce::uint8) 0x59), 8, { 7, 5 } };

PopUpModal::PopUpModal()
{
    addAndMakeVisible (panel);
    // The pop-up itself takes the presses that miss the panel; JUCE still routes presses
    // on the panel to it and its children.
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (true);
}

PopUpModal::~PopUpModal()
{
    parentSizeListener.reset();
}

void PopUpModal::coverParent()
{
    if (auto* parent = getParentComponent())
        setBounds (0, 0, parent->getWidth(), parent->getHeight());
}

void PopUpModal::parentHierarchyChanged()
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
    {
        parentSizeListener.reset();
        return;
    }

    coverParent();
    // A change further up the hierarchy lands here too, so the listener may be rebuilt on the same
    // parent. The new one registers before the assignment destroys the old one, which removes only
    // itself.
    parentSizeListener = std::make_unique<ParentSizeListener> (*this, *parent);
}

void PopUpModal::visibilityChanged()
{
    // The focus stays in the editor beneath otherwise, and Escape would never get here.
    if (isShowing() && ! hasKeyboardFocus (true))
        grabKeyboardFocus();
}

bool PopUpModal::keyPressed (const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::escapeKey) || onEscapeKey == nullptr)
        return false;

    onEscapeKey();
    return true;
}

void PopUpModal::mouseDown (const juce::MouseEvent& e)
{
    if (onBackgroundClick)
        onBackgroundClick (e);
}

void PopUpModal::paint (juce::Graphics& g)
{
    const auto t = outlineThickness;
    const auto box = panel.getBounds().toFloat();
    juce::Path path;
    // A stroke is centred on its path, so the path is inset by half the thickness to keep the
    // outline inside the panel: at thickness 1, a panel 418 wide gives a path 417 wide, starting
    // 0.5 in. A panel thinner than the outline gives zero, not a negative size.
    path.addRoundedRectangle (box.getX() + t / 2.0f, box.getY() + t / 2.0f, juce::jmax (0.0f, box.getWidth() - t),
                              juce::jmax (0.0f, box.getHeight() - t), cornerSize, cornerSize, true, true, true, true);

    popUpShadow.drawForPath (g, path);
    g.setColour (backgroundColour);
    g.fillPath (path);
    g.setColour (outlineColour);
    g.strokePath (path, juce::PathStrokeType (t));
}

//==============================================================================
PopUpModal::ParentSizeListener::ParentSizeListener (PopUpModal& owner, juce::Component& parentComponent)
    : modal (owner), parent (&parentComponent)
{
    parentComponent.addComponentListener (this);
}

PopUpModal::ParentSizeListener::~ParentSizeListener()
{
    // The weak reference reads null once the parent has been deleted, and there is then nothing to
    // unregister from.
    if (auto* component = parent.get())
        component->removeComponentListener (this);
}

void PopUpModal::ParentSizeListener::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (wasResized && &component == parent.get())
        modal.setBounds (0, 0, component.getWidth(), component.getHeight());
}
