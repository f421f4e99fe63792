#include "editor/VantrelKeyPanel.h"

#include "editor/ModuleStates.h"
#include "editor/ScaleEditorServices.h"
#include "pitch/VantrelKey.h"
#include "processor/LumenoAudioProcessor.h"
#include "processor/ParameterEdits.h"
#include "ui/OrvoAudioProcessorEditor.h"


VantrelKeyPanel::VantrelKeyPanel (ScaleEditorServices& owningEditor)
    : UISubComponent (owningEditor.getEditorFrame()),
      services (owningEditor)
{
}

VantrelKeyPanel::~VantrelKeyPanel()
{
    moduleSwitches.stop();
    services.onDetectionMarksChanged = nullptr;

    if (! listening)
        return;

    if (auto* detector = services.getProductProcessor().getNodes().vantrelKey)
        detector->removeChangeListener (this);

    juce::Desktop::getInstance().getAnimator().cancelAnimation (&glow, false);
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
    struct Part
    {
        juce::Component& component;
        const char* name;
        const char* sprite;
        int x, y;
    };

    const Part parts[] = {
        { glow,          "glow",          "vantrel-display-glow",   5,   80 },
        { cancelButton,  "cancelButton",  "vantrel-cancel-button",  91,  300 },
        { lockButton,    "lockButton",    "vantrel-lock-button",    121, 267 },
        { resetButton,   "resetButton",   "vantrel-reset-button",   39,  268 },
        { logo,          "logo",          "vantrel-logo-lg",        109, 138 },
        { vantrelSlider, "vantrelSlider", "vantrel-note-slider-bg", 45,  216 },
        { notesLabel,    "notesLabel",    "vantrel-notes-label",    111, 244 },
    };

    for (const auto& part : parts)
    {
        part.component.setName (part.name);

        if (auto* button = dynamic_cast<SpriteButton*> (&part.component))
            button->setSpriteName (part.sprite);
        else if (auto* sprite = dynamic_cast<SpriteComponentBase*> (&part.component))
            sprite->setSprite (part.sprite);

        part.component.setTopLeftPosition (part.x, part.y);
        addAndMakeVisible (part.component);
    }
}

void VantrelKeyPanel::initUI_postgen()
{
    cancelButton.setFrameRow (1);
    cancelButton.setDisabledRow (0);

    for (auto* button : { &lockButton, &resetButton })
    {
        button->setFrameRow (2);
        button->setDisabledRow (1);
    }

    auto& processor = services.getProductProcessor();
    vantrelSlider.setParameter (processor.getHostParameters().paramVantrelAmount, nullptr);

    fitBoundsToChildren();
    refreshLockAndReset();

    if (! listening)
    {
        listening = true;

        if (auto* detector = processor.getNodes().vantrelKey)
            detector->addChangeListener (this);

        moduleSwitches.watch (services.getEditorFrame().getParameterWatcher(),
                              { processor.getGlobalEnableParameter(), processor.getHostParameters().paramPitchCorrectionOn });
    }
}

//==============================================================================
int VantrelKeyPanel::getLockNoteMask() const
{
    const auto* detector = services.getProductProcessor().getNodes().vantrelKey;
    const auto detected = detector != nullptr ? (int) detector->getDetectedNotes() : 0;
    return SetScaleAction::lockedNoteMask (services.detectionNoteStates, detected);
}

void VantrelKeyPanel::refreshLockAndReset()
{
    const auto* detector = services.getProductProcessor().getNodes().vantrelKey;
    const auto anythingDetected = detector != nullptr && detector->getDetectedNotes() != 0;
    auto anyMarked = false;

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

    logo.showFrame (0, on ? 0 : 1);
    notesLabel.showFrame (0, on ? 0 : 1);

    vantrelSlider.setEnabled (on);

    // Detection can be left whatever the module does: the panel stays until it ends.
    cancelButton.setEnabled (true);

    for (auto* button : { &resetButton, &lockButton })
        button->setDisabledRow (on ? 1 : 0);

    refreshLockAndReset();

    auto& animator = juce::Desktop::getInstance().getAnimator();

    if (on)
    {
        if (! (glow.isVisible() && juce::approximatelyEqual (glow.getAlpha(), 1.0f)))
            animator.fadeIn (&glow, glowFadeMilliseconds);
    }
    else
    {
        if (glow.isShowing())
            animator.fadeOut (&glow, glowFadeMilliseconds);

        glow.setVisible (false);
    }
}

//==============================================================================
void VantrelKeyPanel::resetDetection()
{
    if (auto* detector = services.getProductProcessor().getNodes().vantrelKey)
        detector->resetHistogram();

    services.resetDetectionNoteStates();
}

void VantrelKeyPanel::lockScale()
{
    const auto mask = getLockNoteMask();

    if (mask == 0)
        return;

    auto& processor = services.getProductProcessor();
    SetScaleAction::apply (services.getUndoManagerReference(), SetScaleAction::lockTransaction,
                           SetScaleAction::lockedScale (processor.getScale(), mask));
    services.endKeyDetection();
    services.showTuneDisplayPanel();
}

//==============================================================================
void VantrelKeyPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshLockAndReset();
}
