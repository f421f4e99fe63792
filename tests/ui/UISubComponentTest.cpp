/*
 * Checks that a UISubComponent passes clicks through to its children, and that
 * fitBoundsToChildren() shrinks it around them while they keep their place on screen.
 */
#include "ui/UISubComponent.h"

#include <gtest/gtest.h>

namespace
{
// Fills in the three init hooks with nothing so that the class can be created; neither test needs
// them.
struct Panel : UISubComponent
{
    void initUI_pregen() override {}
    void initUI_gen() override {}
    void initUI_postgen() override {}
};

TEST (UISubComponent, LetsClicksThroughToItsChildren)
{
    Panel panel;

    // Both start as the opposite of what is expected, so the checks pass only if the call really
    // sets them.
    bool clicks = true, childClicks = false;
    panel.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_TRUE (childClicks);
}

TEST (UISubComponent, FitsItsBoundsToItsChildrenOfPositiveSizeWithoutMovingThemOnScreen)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        const char* what;
        std::vector<R> children;
        R panel;
        std::vector<R> after;   // the children in the panel's new coordinates
    };

    // In the first case the union runs from (110, 205) to (160, 260), hence 50 x 55, and each
    // child moves back by that corner: 220 - 205 = 15. Empty children do not widen the union but
    // are shifted all the same, 500 - 30 = 470. If no child has a size, nothing moves.
    const Case cases[] = {
        { "two children", { { 110, 220, 30, 40 }, { 150, 205, 10, 10 } }, { 110, 205, 50, 55 }, { { 0, 15, 30, 40 }, { 40, 0, 10, 10 } } },
        { "empty children are left out", { { 0, 0, 0, 50 }, { 30, 40, 5, 5 }, { 500, 500, 10, 0 } }, { 30, 40, 5, 5 },
          { { -30, -40, 0, 50 }, { 0, 0, 5, 5 }, { 470, 460, 10, 0 } } },
        { "only empty children", { { 10, 10, 0, 5 }, { 20, 20, 5, 0 } }, { 0, 0, 0, 0 }, { { 10, 10, 0, 5 }, { 20, 20, 5, 0 } } },
        { "no children", {}, { 0, 0, 0, 0 }, {} },
    };

    for (const auto& c : cases)
    {
        // A panel laid out over the whole editor, its children in the editor's coordinates.
        Panel panel;
        panel.setBounds (0, 0, 1094, 700);
        // Owns the children, as the panel only refers to them. Declared after the panel, so they
        // are deleted first.
        juce::OwnedArray<juce::Component> children;

        for (const auto& bounds : c.children)
        {
            auto* child = children.add (std::make_unique<juce::Component>());
            child->setBounds (bounds);
            panel.addAndMakeVisible (child);
        }

        panel.fitBoundsToChildren();
        EXPECT_EQ (panel.getBounds(), c.panel) << c.what;

        for (int i = 0; i < children.size(); ++i)
            EXPECT_EQ (children[i]->getBounds(), c.after[(size_t) i]) << c.what << ", child " << i;
    }
}
} // namespace
