#pragma once

#include "editor/LayoutTable.h"
#include "ui/SpriteButton.h"
#include "ui/SpriteComponent.h"
#include "ui/UISubComponent.h"

#include <array>
#include <memory>

class ScaleEditorServices;

/*  One key of the editor's one-octave keyboard, for pitch class `noteIndex` (0 = C).

    Its looks follow the key state: in the scale view 0 = in the scale, 1 = out of it; in
    the key-detection view (while the key-detection panel is shown) 0 = forced in, 1 =
    forced out or not detected, 2 = detected and following the detector. While the pointer
    is over the key its add, remove and speaker buttons replace the note label; add and
    remove go to the editor's editCustomScaleNote. The current-note overlay lights while
    the corrector snaps to the key's note.

    Audition: pressing the speaker sounds the note through the graph's note player; any
    other state of the button (released, the pointer gone) releases every held voice. A
    voice this key started is released as well when the key goes away (the editor closing
    or the host hiding it), so no tone is left playing.

    The editor's layout places the parts in editor coordinates; initUI_postgen fits the key
    around them. The key takes the mouse only inside its background less 17 pixels on
    every side. Message thread only.
*/
class KeyboardNote : public UISubComponent,
                     public juce::ChangeListener
{
public:
    /** Inset of the area that takes the mouse, on every side of the background. */
    static constexpr int hitInset = LayoutTable::keyPadMargin;

    KeyboardNote (ScaleEditorServices& owningEditor, int pitchClass);
    ~KeyboardNote() override;

    bool hitTest (int x, int y) override;

    void initUI_pregen() override;
    /** Empty: the editor's layout places the parts, in editor coordinates. */
    void initUI_gen() override {}
    void initUI_postgen() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Shows the current-note overlay when the corrector's note number (69 = A; negative:
        none) is this key's pitch class. */
    void showCurrentNote (int noteNumber);

    /** Brings the six parts in line with the key state. */
    void refresh();

    /** The key state (see above), computed afresh. */
    int getKeyState() const;

    /** Whether this key's speaker holds a voice that it has not yet released. */
    bool isAuditioning() const noexcept { return auditioning; }

    //==============================================================================
    SpriteComponent background;
    SpriteComponent label;
    SpriteComponent currentOverlay;
    SpriteButton addButton;
    SpriteButton removeButton;
    SpriteButton playButton;
    const int noteIndex;
    juce::Rectangle<int> hitBounds;

    class HoverListener : public juce::MouseListener
    {
    public:
        explicit HoverListener (KeyboardNote& keyToServe) : key (keyToServe) {}
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;

    private:
        KeyboardNote& key;
    };

    std::unique_ptr<HoverListener> hoverListener;
    bool hovered = false;

    ScaleEditorServices& services;

private:
    void setHovered (bool isHovered);
    void playButtonStateChanged();
    void startAudition();
    void releaseAudition();
    void stopListening();
    /** The key detector, the processor's scale and the pitch corrector (null: not built). */
    std::array<juce::ChangeBroadcaster*, 3> getBroadcasters() const;

    bool auditioning = false;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardNote)
};
