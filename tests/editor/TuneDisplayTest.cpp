/*
 * Checks the editor's key display against the processor's scale, the layout table and the host
 * parameters. The tests build an EditorRig and read the display's sprites, bounds and frame rows
 * directly, after changing the scale or a parameter where the case needs it. Sprite visibility and
 * the glow's fade are waited for by pumping messages, while frame rows and the button's enabled
 * state are read straight after a set. Part positions are relative to the display but the layout's
 * are not, so the display's own offset is added or subtracted in comparisons.
 */
#include "editor/EditorLayout.h"
#include "support/EditorRig.h"
#include "support/SkinOf.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using namespace lumeno::test;

struct KeyCase
{
    int root, type;
    bool flats;
    const char* note;   // null: the scale's name stands alone
    const char* scale;
};

class TuneDisplayKeys : public ::testing::TestWithParam<KeyCase>
{
};

// Goes by each sprite's own visible flag, which does not depend on the editor being on a screen.
// The result keeps the order of ownedSprites, and the sprites stay owned by the display.
std::vector<SpriteComponent*> visibleSprites (TuneDisplay& display)
{
    std::vector<SpriteComponent*> shown;

    for (auto* sprite : display.ownedSprites)
        if (sprite->isVisible())
            shown.push_back (sprite);

    return shown;
}

TEST_P (TuneDisplayKeys, ShowTheNoteThenTheScaleCentredAsAPair)
{
    const auto& c = GetParam();
    EditorRig rig;
    auto& display = rig.editor().tuneDisplay;

    // Root 1 has two spellings, and this parameter picks between them: c-sharp at 0, d-flat at 1.
    // A natural such as e is the same either way.
    rig.set (rig.parameters().paramScaleDisplayFlats, c.flats ? 1.0f : 0.0f);
    rig.processor().setScale (PackedScales::packScale (PackedScales::maskForScale (c.type, c.root, 0x001), c.root, c.type));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return display.scaleSprites[(size_t) c.type]->isVisible(); }));

    auto* scale = display.scaleSprites[(size_t) c.type];
    EXPECT_EQ (scale->spriteName, c.scale);

    // The display's centre line is the "set scale" label's.
    const auto centre = display.setScaleLabel.getX() + display.setScaleLabel.getWidth() / 2;
    EXPECT_EQ (display.centreX, centre);

    // Chromatic and custom scales show no root, so the one visible sprite is centred by its own
    // width.
    if (c.note == nullptr)
    {
        ASSERT_EQ (visibleSprites (display).size(), (size_t) 1);
        EXPECT_EQ (scale->getX(), centre - scale->getWidth() / 2);
        return;
    }

    const auto shown = visibleSprites (display);
    ASSERT_EQ (shown.size(), (size_t) 2);
    auto* note = shown[0] == scale ? shown[1] : shown[0];
    EXPECT_EQ (note->spriteName, c.note);
    // The pair is centred by its summed width: a note 20 wide and a scale 40 wide would start 30
    // left of the centre, with the scale beginning 10 left of it.
    EXPECT_EQ (note->getX(), centre - (note->getWidth() + scale->getWidth()) / 2);
    EXPECT_EQ (scale->getX(), note->getRight());
    // 175 and 179 are measured from the same origin as the display's own y, so that is taken off
    // to get positions inside it. The note's top lies 4 pixels above the scale's.
    EXPECT_EQ (note->getY(), 175 - display.getY());
    EXPECT_EQ (scale->getY(), 179 - display.getY());
}

INSTANTIATE_TEST_SUITE_P (Table, TuneDisplayKeys, ::testing::Values (
    KeyCase { 1, PackedScales::minor, false, "c-sharp", "min" },
    KeyCase { 1, PackedScales::minor, true, "d-flat", "min" },
    KeyCase { 4, PackedScales::major, true, "e", "maj" },
    KeyCase { 10, PackedScales::harmonicMinor, true, "b-flat", "harm" },
    KeyCase { 7, PackedScales::majorPentatonic, false, "g", "maj-pent" },
    KeyCase { 9, PackedScales::chromatic, false, nullptr, "chromatic" },
    KeyCase { 3, PackedScales::custom, true, nullptr, "custom" }));

TEST (TuneDisplay, ItsLayoutNamesSkinsPlacesAndStacksEveryPart)
{
    using LayoutTable::TuneDisplayPart;
    EditorRig rig;
    auto& display = rig.editor().tuneDisplay;
    const auto& rows = LayoutTable::tuneDisplayRows;
    // Comes first because the loop uses one index for both rows and children; a child that has no
    // row in the table fails here instead of going unnoticed.
    ASSERT_EQ (display.getNumChildComponents(), (int) std::size (rows));

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.name);
        juce::Component* part = nullptr;

        switch (row.part)
        {
            case TuneDisplayPart::glow:             part = &display.glow; break;
            case TuneDisplayPart::vantrelKeyButton: part = &display.vantrelKeyButton; break;
            case TuneDisplayPart::setScaleLabel:    part = &display.setScaleLabel; break;
            case TuneDisplayPart::noteSprites:      part = display.noteSprites[(size_t) row.element]; break;
            case TuneDisplayPart::scaleSprites:     part = display.scaleSprites[(size_t) row.element]; break;
        }

        // JUCE paints children in index order with later ones on top, so matching indices prove
        // the stacking.
        EXPECT_EQ (display.getChildComponent ((int) i), part) << "stacked in the layout's order";
        EXPECT_EQ (part->getName(), row.name);
        EXPECT_EQ (skinOf (*part), juce::String (row.sprite));
        EXPECT_EQ (part->getWidth(), row.place.width) << "one frame of the sprite";
        EXPECT_EQ (part->getHeight(), row.place.height);
        EXPECT_EQ (part->getY() + display.getY(), row.place.y);

        // The key's names move along their line to the centre; everything else stays put.
        if (row.part != TuneDisplayPart::noteSprites && row.part != TuneDisplayPart::scaleSprites)
        {
            EXPECT_EQ (part->getX() + display.getX(), row.place.x);
        }
    }

    EXPECT_EQ (display.centreX + display.getX(), LayoutTable::tuneDisplayCentreX());
}

TEST (TuneDisplay, DimsAndDisablesWhileCorrectionIsOffAndFadesItsGlow)
{
    EditorRig rig;
    auto& display = rig.editor().tuneDisplay;
    auto& animator = juce::Desktop::getInstance().getAnimator();

    const auto picture = [&] { return display.vantrelKeyButton.createComponentSnapshot (display.vantrelKeyButton.getLocalBounds()); };
    const auto enabledLook = picture();

    rig.set (rig.parameters().paramPitchCorrectionOn, 0.0f);
    EXPECT_EQ (display.setScaleLabel.frameRow, 1);

    // The button's sheet has a disabled look, and a disabled button shows it.
    const auto disabledLook = picture();
    auto differs = false;

    // Both loops stop at the first differing pixel, as one is enough to tell the looks apart.
    for (int y = 0; y < enabledLook.getHeight() && ! differs; ++y)
        for (int x = 0; x < enabledLook.getWidth() && ! differs; ++x)
            differs = enabledLook.getPixelAt (x, y) != disabledLook.getPixelAt (x, y);

    EXPECT_TRUE (differs);

    // Takes in the hidden sprites too, so that one shown by a later key change has the dimmed row
    // already.
    for (auto* sprite : display.ownedSprites)
        EXPECT_EQ (sprite->frameRow, 1);

    EXPECT_FALSE (display.vantrelKeyButton.isEnabled());
    // Both conditions are needed: an idle animator alone could also mean that the fade has not
    // begun.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! animator.isAnimating (&display.glow) && ! display.glow.isVisible(); }));

    rig.set (rig.parameters().paramPitchCorrectionOn, 1.0f);
    EXPECT_EQ (display.setScaleLabel.frameRow, 0);
    EXPECT_TRUE (display.vantrelKeyButton.isEnabled());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! animator.isAnimating (&display.glow) && display.glow.getAlpha() == 1.0f; }));
    EXPECT_TRUE (display.glow.isVisible());
}

TEST (TuneDisplay, FollowsAScaleChangeMadeElsewhere)
{
    EditorRig rig;
    auto& display = rig.editor().tuneDisplay;

    // The host's key and scale parameters, as another group member's edit or an undo sets them.
    rig.set (rig.parameters().paramScaleType, (float) PackedScales::minor);
    // The root is set last and the wait is for its note, so the scale type set before it is
    // expected to show by then as well.
    rig.set (rig.parameters().paramScaleRoot, 2.0f);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return display.noteSprites[2]->isVisible(); }));
    EXPECT_TRUE (display.scaleSprites[PackedScales::minor]->isVisible());
}
} // namespace
