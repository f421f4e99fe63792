#pragma once

#include "editor/VantrelSlider.h"
#include "ui/ParameterWatcher.h"
#include "ui/SpriteButton.h"
#include "ui/SpriteComponent.h"
#include "ui/UISubComponent.h"

class ScaleEditorServices;

/*  The centre panel while key detection runs. The detector counts the sung notes and the
    keys show which it found; the user may force keys in or out. Reset starts the count
    afresh and clears the marks; lock makes the detected and forced notes a custom scale
    (one undoable "Lock vantrel scale" for the whole group), ends detection and shows the
    tune display; cancel (wired by the editor) ends detection without a change. The
    slider sets the detection amount directly (not undoable).

    The module is on while the power switch and pitch correction are both on. Lock and
    reset are enabled while it is on and there is something to lock; lock stays disabled
    when its result would have no note at all. Cancel stays enabled while detection runs,
    whatever the module does, so detection can always be left.

    Message thread. The power switch and pitch correction reach the panel through the
    editor's ParameterWatcher, at its tick, so a change on another thread never reaches
    the panel itself.
*/
class VantrelKeyPanel : public UISubComponent,
                        public juce::ChangeListener
{
public:
    explicit VantrelKeyPanel (ScaleEditorServices& owningEditor);
    ~VantrelKeyPanel() override;

    void initUI_pregen() override;
    void initUI_gen() override;
    void initUI_postgen() override;

    /** From the key detector: the detected notes changed. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** After a change of the power switch or of pitch correction. */
    void refreshEnablement();
    /** Enables lock and reset when the module is on and there is something to lock. */
    void refreshLockAndReset();

    /** The handlers of the reset and lock buttons. */
    void resetDetection();
    void lockScale();

    /** The notes a lock would take now. */
    int getLockNoteMask() const;

    SpriteComponent glow;
    SpriteComponent logo;
    SpriteComponent notesLabel;
    SpriteButton resetButton;
    SpriteButton lockButton;
    SpriteButton cancelButton;
    VantrelSlider vantrelSlider;

private:
    ScaleEditorServices& services;
    bool listening = false;
    ParameterWatcher::Reaction moduleSwitches { [this] (int) { refreshEnablement(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelKeyPanel)
};
