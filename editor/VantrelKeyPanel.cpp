/*
 * Connects the detection panel's buttons and slider to the key detector, the user's key marks and
 * the module switches. Handlers are set in initUI_pregen, and initUI_postgen sets the button rows
 * and then subscribes to the detector and the switches. Detector messages and mark changes lead to
 * refreshLockAndReset; a switch change goes through refreshEnablement, which ends in the same
 * call. The enabling of lock and the lock itself both ask getLockNoteMask, so they follow one
 * rule.
 */
#include "editor/VantrelKeyPanel.h"

#include "editor/EditorLayout.h"
#include "editor/ModuleStates.h"
#include "editor/ScaleEditorServices.h"
#include "pitch/VantrelKey.h"
#include "processor/LumenoAudioProcessor.h"
#include "processor/ParameterEdits.h"
#include "resources/SpriteRows.h"
#include "ui/Fades.h"
#include "ui/ParameterWatcher.h"


VantrelKeyPanel::VantrelKeyPanel (ScaleEditorServices& owningEditor)
    : services (owningEditor)
{
}

VantrelKeyPanel::~VantrelKeyPanel()
{
    // Both callbacks capture this, so they are detached first. The marks callback is set in
    // initUI_pregen, before listening can become true, and so must be cleared ahead of the early
    // return.
    moduleSwitches.stop();
    services.onDetectionMarksChanged = nullptr;

    if (! listening)
        return;

    if (auto* detector = services.getProductProcessor().getNodes().vantrelKey)
        detector->removeChangeListener (this);

    // Stopped while glow, a member of this panel, still exists.
    Fades::stop (glow);
}

//==============================================================================
void VantrelKeyPanel::initUI_pregen()
{
    resetButton.onClick = [this] { resetDetection(); };
    lockButton.onClick = [this] { lockScale(); };
    services.onDetectionMarksChanged = [this] { refreshLockAndReset(); };
}

void VantrelKeyPanel::initUI_gen()
{
    using LayoutTable::VantrelKeyPart;

    EditorLayout::placePanelRows (*this, LayoutTable::vantrelKeyRows, [this] (VantrelKeyPart part, int) -> juce::Component&
    {
        switch (part)
        {
            case VantrelKeyPart::glow:          return glow;
            case VantrelKeyPart::cancelButton:  return cancelButton;
            case VantrelKeyPart::lockButton:    return lockButton;
            case VantrelKeyPart::resetButton:   return resetButton;
            case VantrelKeyPart::logo:          return logo;
            case VantrelKeyPart::vantrelSlider: return vantrelSlider;
            case VantrelKeyPart::notesLabel:    return notesLabel;
        }

        jassertfalse;
        return *this;
    });
}

void VantrelKeyPanel::initUI_postgen()
{
    cancelButton.setFrameRow (SpriteRows::CancelDetection::normal);
    cancelButton.setDisabledRow (SpriteRows::CancelDetection::disabled);

    for (auto* button : { &lockButton, &resetButton })
    {
        // Lock and reset share one set of rows. The disabled row set here means "nothing to act
        // on"; refreshEnablement exchanges it when the module goes off.
        button->setFrameRow (SpriteRows::DetectionButton::normal);
        button->setDisabledRow (SpriteRows::DetectionButton::unavailable);
    }

    auto& processor = services.getProductProcessor();
    vantrelSlider.setParameter (processor.getHostParameters().paramVantrelAmount, nullptr);

    fitBoundsToChildren();
    refreshLockAndReset();

    // A repeated call renews the rows, bounds and enablement but does not subscribe a second time.
    if (! listening)
    {
        listening = true;

        // The detector node may be absent; the panel then follows the marks and the switches
        // alone.
        if (auto* detector = processor.getNodes().vantrelKey)
            detector->addChangeListener (this);

        moduleSwitches.watch (services.getParameterWatcher(),
                              { processor.getGlobalEnableParameter(), processor.getHostParameters().paramPitchCorrectionOn });
    }
}

//==============================================================================
int VantrelKeyPanel::getLockNoteMask() const
{
    // Without a detector the detected mask is 0, so only the user's marks can contribute notes.
    const auto* detector = services.getProductProcessor().getNodes().vantrelKey;
    const auto detected = detector != nullptr ? (int) detector->getDetectedNotes() : 0;
    return SetScaleAction::lockedNoteMask (services.detectionNoteStates, detected);
}

void VantrelKeyPanel::refreshLockAndReset()
{
    const auto* detector = services.getProductProcessor().getNodes().vantrelKey;
    const auto anythingDetected = detector != nullptr && detector->getDetectedNotes() != 0;
    auto anyMarked = false;

    // Any mark counts here, also one that forces a key out: with nothing detected and one key
    // forced out, reset is still enabled because there is a mark to clear.
    for (auto mark : services.detectionNoteStates)
        anyMarked = anyMarked || mark != SetScaleAction::followsDetector;

    const auto on = ModuleStates::isTuneModuleActive (services.getProductProcessor());
    resetButton.setEnabled (on && (anythingDetected || anyMarked));

    // A lock without notes would give a custom scale that lights no key while the
    // corrector snaps to every semitone.
    lockButton.setEnabled (on && getLockNoteMask() != 0);
}

void VantrelKeyPanel::refreshEnablement()
{
    const auto on = ModuleStates::isTuneModuleActive (services.getProductProcessor());

    const auto row = on ? SpriteRows::Dimmable::active : SpriteRows::Dimmable::dimmed;
    logo.showFrame (0, row);
    notesLabel.showFrame (0, row);

    vantrelSlider.setEnabled (on);

    // Detection can be left whatever the module does: the panel stays until it ends.
    cancelButton.setEnabled (true);

    // The disabled row tells the user why a button is disabled: nothing to lock or reset while the
    // module is on, or the module itself being off. It is chosen before refreshLockAndReset
    // decides whether the buttons are enabled.
    for (auto* button : { &resetButton, &lockButton })
        button->setDisabledRow (on ? SpriteRows::DetectionButton::unavailable : SpriteRows::DetectionButton::moduleOff);

    refreshLockAndReset();

    if (on)
        Fades::fadeIn (glow);
    else
        Fades::fadeOutAndHide (glow);
}

//==============================================================================
void VantrelKeyPanel::resetDetection()
{
    // The note count lives in the detector and the marks in the editor's services, so a fresh
    // start has to clear both. The marks are cleared even when there is no detector.
    if (auto* detector = services.getProductProcessor().getNodes().vantrelKey)
        detector->resetHistogram();

    services.resetDetectionNoteStates();
}

void VantrelKeyPanel::lockScale()
{
    // The mask is computed again at the click instead of relying on the button's state, since this
    // method is public and the notes may have changed. An empty mask leaves the scale, the undo
    // history and the running detection alone.
    const auto mask = getLockNoteMask();

    if (mask == 0)
        return;

    auto& processor = services.getProductProcessor();
    // The scale is applied before detection ends, so the lock uses the notes and marks as they
    // stood at the click.
    SetScaleAction::apply (services.getUndoManagerReference(), SetScaleAction::lockTransaction,
                           SetScaleAction::lockedScale (processor.getScale(), mask));
    services.endKeyDetection();
    services.showTuneDisplayPanel();
}

//==============================================================================
void VantrelKeyPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The source is not examined because the panel registers with the detector alone.
    refreshLockAndReset();
}
