#pragma once

#include "ui/ParameterWatcher.h"
#include "ui/SpriteButton.h"
#include "ui/SpriteComponent.h"
#include "ui/SpriteParamRadioButton.h"
#include "ui/UISubComponent.h"

#include <array>

class ScaleEditorServices;

/*  The centre panel in which the user picks the key: twelve root-note buttons (the five
    black keys twice, named with sharps and with flats, one of each pair visible at a time),
    six scale-type buttons (Major .. Chromatic; none is lit for a custom scale) and the
    sharps/flats choice, the host parameter paramScaleDisplayFlats.

    A root or type click is one undoable SetScaleAction on the editor's history; a click of
    the selected root or type of a named scale changes nothing and leaves no step. A custom
    scale keeps its notes where they are when the root moves. The buttons follow the
    processor's scale and the flats switch whoever changes them.

    Message thread. The flats switch reaches the panel through the editor's
    ParameterWatcher, at its tick, so a change on another thread never reaches the panel
    itself.
*/
class SetScalePanel : public UISubComponent,
                      public juce::ChangeListener
{
public:
    explicit SetScalePanel (ScaleEditorServices& owningEditor);
    ~SetScalePanel() override;

    void initUI_pregen() override;
    void initUI_gen() override;
    void initUI_postgen() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Lights the current root (both twins of a black key) and the current type. */
    void refreshSelection();
    /** Shows the sharp or the flat twin of each black key. */
    void refreshAccidentals();

    /** The handlers of the note and type buttons. */
    void rootClicked (int root);
    void typeClicked (int scaleType);

    SpriteComponent dividers;
    SpriteParamRadioButton flatButton;
    SpriteParamRadioButton sharpButton;
    std::array<SpriteButton*, 24> noteButtons {};
    std::array<SpriteButton*, 6> scaleButtons {};
    juce::OwnedArray<SpriteButton> ownedButtons;

private:
    juce::AudioParameterBool* getFlatsParameter() const;

    ScaleEditorServices& services;
    bool listening = false;
    ParameterWatcher::Reaction flatsSwitch { [this] (int) { refreshAccidentals(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetScalePanel)
};
