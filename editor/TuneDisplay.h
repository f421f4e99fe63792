#pragma once

#include "ui/SpriteButton.h"
#include "ui/SpriteComponent.h"
#include "ui/UISubComponent.h"

#include <array>

class LumenoAudioProcessor;

/*  The centre panel the tune module shows by default: the current key as two pictures, the
    note name then the scale name, centred as a pair on the panel's centre line (Chromatic and
    Custom by their name alone), with flat names for the black keys when the user chose flats;
    the "set scale" label above it, a glow behind it, and the button that starts key
    detection (its click handler is the editor's).

    Everything dims (sheet row 1), the button is disabled and the glow fades out while the
    module is off (power or pitch correction off).

    It follows the processor's scale change message itself; the editor forwards the host
    parameter changes (parameterChanged), already brought to the message thread.
    Message thread only.
*/
class TuneDisplay : public UISubComponent,
                    private juce::ChangeListener
{
public:
    static constexpr int numNoteSprites = 24;   // 12 sharp names, then the flat names of the black keys

    explicit TuneDisplay (LumenoAudioProcessor& productProcessor);
    ~TuneDisplay() override;

    void initUI_pregen() override {}
    void initUI_gen() override;
    void initUI_postgen() override;

    /** A host parameter changed (message thread). */
    void parameterChanged (int parameterIndex);

    /** Shows the processor's current key. */
    void refreshKey();

    /** Shows the module's on or off state. */
    void refreshEnablement();


    SpriteComponent glow;
    SpriteComponent setScaleLabel;
    std::array<SpriteComponent*, numNoteSprites> noteSprites {};
    std::array<SpriteComponent*, 7> scaleSprites {};
    juce::OwnedArray<SpriteComponent> ownedSprites;
    SpriteButton vantrelKeyButton;
    int centreX = 129;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    LumenoAudioProcessor& lumenoProcessor;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TuneDisplay)
};
