#include "resources/PaletteContrast.h"
#include "support/ContrastReading.h"
#include "support/EditorRig.h"
#include "support/MessageLoop.h"
#include "ui/GraphicsResource.h"
#include "ui/PicturesShown.h"

#include <gtest/gtest.h>

#include <functional>

/*  The power switched off, as the user reads it: every element it switches off (the modules'
    titles and switches, the displays, the keys, the names beside them, the reference pitch,
    the link and fine switches, the mode row and its label) reads as switched off in one way,
    at the contrast of the switched-off ink on its ground: at least 3:1 and no brighter; what
    keeps working (the instance groups and their label) reads as it did. Each element's text or
    glyph is read against its ground as a contrast checker reads a screenshot, in the editor at
    double resolution, where a stroke covers whole pixels and the reading is its ink's. */
namespace
{
using namespace lumeno::test;

using Region = std::function<juce::Rectangle<int> (LumenoAudioProcessorEditor&)>;

/** Where a component shows, in the editor's coordinates. */
Region placeOf (std::function<juce::Component& (LumenoAudioProcessorEditor&)> component)
{
    return [component] (LumenoAudioProcessorEditor& e)
    {
        auto& c = component (e);
        return e.getLocalArea (&c, c.getLocalBounds());
    };
}

/** A fixed region of the background's own drawing, in the editor's coordinates. */
Region fixed (juce::Rectangle<int> area)
{
    return [area] (LumenoAudioProcessorEditor&) { return area; };
}

/** The key's name as the tune display shows it: its visible note and scale pictures. */
juce::Rectangle<int> keyName (LumenoAudioProcessorEditor& e)
{
    juce::Rectangle<int> area;

    for (auto* sprite : e.tuneDisplay.ownedSprites)
        if (sprite->isVisible() && sprite != &e.tuneDisplay.setScaleLabel)
            area = area.getUnion (e.getLocalArea (sprite, sprite->getLocalBounds()));

    return area;
}

struct Element
{
    const char* name;
    Region region;
    bool switchedOff;   // by the power; else it keeps working, and its look
};

const Element elements[] {
    { "TUNE", placeOf ([] (auto& e) -> juce::Component& { return e.tuneModuleHeader; }), true },
    { "SHIFT", placeOf ([] (auto& e) -> juce::Component& { return e.shiftModuleHeader; }), true },
    { "correction's power button", placeOf ([] (auto& e) -> juce::Component& { return e.tuneModuleBypassButton; }), true },
    { "shifter's power button", placeOf ([] (auto& e) -> juce::Component& { return e.shiftModuleBypassButton; }), true },
    { "key name", keyName, true },
    { "SET SCALE", placeOf ([] (auto& e) -> juce::Component& { return e.tuneDisplay.setScaleLabel; }), true },
    { "DETECT KEY", placeOf ([] (auto& e) -> juce::Component& { return e.tuneDisplay.vantrelKeyButton; }), true },
    { "key C", placeOf ([] (auto& e) -> juce::Component& { return e.keyboardNotes[0]->label; }), true },
    { "key C#/Db", placeOf ([] (auto& e) -> juce::Component& { return e.keyboardNotes[1]->label; }), true },
    { "A4 =", fixed ({ 744, 92, 40, 18 }), true },
    { "440 Hz", placeOf ([] (auto& e) -> juce::Component& { return e.pitchReferenceValue; }), true },
    { "formant display", placeOf ([] (auto& e) -> juce::Component& { return e.formantDisplay; }), true },
    { "FORMANT under the display", fixed ({ 907, 297, 115, 14 }), true },
    { "TRANSITION", fixed ({ 37, 566, 177, 16 }), true },
    { "SUSTAIN", fixed ({ 261, 466, 95, 16 }), true },
    { "STRENGTH", fixed ({ 378, 586, 135, 16 }), true },
    { "FORMANT under its knob", fixed ({ 581, 586, 135, 16 }), true },
    { "MIX", fixed ({ 739, 466, 95, 16 }), true },
    { "PITCH", fixed ({ 881, 567, 177, 16 }), true },
    { "link", placeOf ([] (auto& e) -> juce::Component& { return e.formantLinkButton; }), true },
    { "fine steps", placeOf ([] (auto& e) -> juce::Component& { return e.fineShiftButton; }), true },
    { "REALTIME", placeOf ([] (auto& e) -> juce::Component& { return e.shiftModeButton[2]; }), true },
    { "LOW LATENCY", placeOf ([] (auto& e) -> juce::Component& { return e.shiftModeButton[0]; }), true },
    { "HQ, the selected mode", placeOf ([] (auto& e) -> juce::Component& { return e.shiftModeButton[1]; }), true },
    { "MODE", fixed ({ 800, 662, 60, 28 }), true },
    { "GROUP", fixed ({ 14, 662, 56, 28 }), false },
    { "group 1", placeOf ([] (auto& e) -> juce::Component& { return e.groupButton[0]; }), false },
};

class PowerOffLooks : public ::testing::Test
{
protected:
    /** The editor once its fades are over, at the scale, with its pictures decoded ahead at
        that scale as its window has them decoded when its scale changes: the first drawing
        of a tall sheet then decodes only the bands of the frames drawn, not the whole sheet,
        which under a sanitizer takes most of a loaded machine's minute. */
    juce::Image picture (float scale)
    {
        EXPECT_TRUE (pumpMessagesUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }));
        GraphicsResource::getInstance()->decodeAhead (picturesShownBy (e), scale);
        return e.createComponentSnapshot (e.getLocalBounds(), true, scale);
    }

    static ContrastReading read (const juce::Image& picture, const Element& element, LumenoAudioProcessorEditor& editor,
                                 float scale)
    {
        return readContrast (picture, (element.region (editor).toFloat() * scale).toNearestInt());
    }

    EditorRig rig;
    LumenoAudioProcessorEditor& e = rig.editor();
};

TEST_F (PowerOffLooks, EverythingThePowerSwitchesOffReadsAtTheSwitchedOffContrastAndTheRestAsBefore)
{
    constexpr float scale = 2.0f;
    const auto on = picture (scale);
    rig.setPower (false);
    const auto off = picture (scale);

    for (const auto& element : elements)
    {
        const auto before = read (on, element, e, scale), after = read (off, element, e, scale);
        SCOPED_TRACE (testing::Message() << element.name << ": on " << testing::PrintToString (before) << ", off "
                                         << testing::PrintToString (after));

        if (! element.switchedOff)
        {
            EXPECT_EQ (after.text, before.text);
            EXPECT_EQ (after.ground, before.ground);
            continue;
        }

        // Legible as switched off, and no brighter than switched-off text on the same ground
        // (the ink's own ratio, less than a tenth for the art's antialiasing).
        EXPECT_GE (after.ratio, palette::readableOff);
        EXPECT_LE (after.ratio, palette::contrastRatio (palette::textOff, after.ground) + 0.1);
        EXPECT_GT (before.ratio, after.ratio + 1.0) << "it dims";
    }
}

TEST_F (PowerOffLooks, TheSelectedModeReadsAsTheOthersAtEverySize)
{
    // Small capitals at single resolution: a stem thinner than a pixel never covers one
    // whole, so the readings part a little; the switched-off ink leaves no room for the
    // selected mode to fall far below its neighbours, or under 3:1.
    rig.setPower (false);

    for (const auto scale : { 1.0f, 1.5f, 2.0f })
    {
        const auto off = picture (scale);
        const auto ratioOf = [&] (int mode)
        {
            auto& button = e.shiftModeButton[(size_t) mode];
            return readContrast (off, (e.getLocalArea (&button, button.getLocalBounds()).toFloat() * scale).toNearestInt()).ratio;
        };

        const auto selected = ratioOf (1), lowLatency = ratioOf (0), realtime = ratioOf (2);
        SCOPED_TRACE (testing::Message() << "scale " << scale << ": HQ " << selected << ", low latency " << lowLatency
                                         << ", realtime " << realtime);
        EXPECT_GE (selected, palette::readableOff);
        EXPECT_GE (selected, 0.85 * juce::jmax (lowLatency, realtime));
    }
}
} // namespace
