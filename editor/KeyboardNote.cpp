/*
 * Draws one key of the keyboard and turns pointer, speaker and model events into its looks and
 * sounds. The callbacks are wired in initUI_pregen; initUI_postgen needs the parts already placed,
 * then measures the mouse area and subscribes to the broadcasters. Hover changes and changes of
 * the detector or scale all end in refresh, which recomputes the key state and repicks the frames
 * and enabled buttons. The corrector's changes touch only the overlay. The destructor undoes the
 * subscriptions and stops a note this key started.
 */
#include "editor/KeyboardNote.h"

#include "editor/ScaleEditorServices.h"
#include "pitch/NotePlayer.h"
#include "pitch/PitchCorrector.h"
#include "pitch/VantrelKey.h"
#include "processor/LumenoAudioProcessor.h"
#include "resources/SpriteRows.h"


KeyboardNote::KeyboardNote (ScaleEditorServices& owningEditor, int pitchClass)
    : noteIndex (pitchClass),
      services (owningEditor)
{
}

KeyboardNote::~KeyboardNote()
{
    // The broadcasters keep plain pointers to their listeners, so the key must leave them before
    // it is destroyed.
    stopListening();

    // The speaker's own release comes only from a state change, which never arrives once
    // the key is gone: a tone held while the editor closes would otherwise sound on.
    if (auditioning)
        releaseAudition();

    if (hoverListener != nullptr)
        removeMouseListener (hoverListener.get());

    hoverListener.reset();
}

std::array<juce::ChangeBroadcaster*, 3> KeyboardNote::getBroadcasters() const
{
    auto& processor = services.getProductProcessor();
    auto& nodes = processor.getNodes();
    // The order matters: changeListenerCallback unpacks this array by position as detector, scale,
    // corrector.
    return { nodes.vantrelKey, &processor.getScaleChangeBroadcaster(), nodes.pitchCorrector };
}

void KeyboardNote::stopListening()
{
    if (! listening)
        return;

    listening = false;

    for (auto* broadcaster : getBroadcasters())
        if (broadcaster != nullptr)
            broadcaster->removeChangeListener (this);
}

// Neighbouring backgrounds overlap, but the inset areas do not: in editor coordinates a black key
// takes y 135 to 207 and a white one 217 to 326.
bool KeyboardNote::hitTest (int x, int y)
{
    return hitBounds.contains (x, y);
}

//==============================================================================
void KeyboardNote::initUI_pregen()
{
    addButton.onClick = [this] { services.editCustomScaleNote (noteIndex, false); };
    removeButton.onClick = [this] { services.editCustomScaleNote (noteIndex, true); };
    playButton.onStateChange = [this] { playButtonStateChanged(); };
}

void KeyboardNote::initUI_postgen()
{
    fitBoundsToChildren();

    const auto b = background.getBounds();
    // A white background of 105 x 143 leaves 71 x 109. The jmax keeps a picture narrower than both
    // insets from giving a negative size.
    hitBounds = { b.getX() + hitInset, b.getY() + hitInset,
                  juce::jmax (0, b.getWidth() - 2 * hitInset), juce::jmax (0, b.getHeight() - 2 * hitInset) };

    setHovered (false);

    // Component does not own its mouse listeners, so on a repeated call the old one is detached
    // before the assignment below deletes it.
    if (hoverListener != nullptr)
        removeMouseListener (hoverListener.get());

    hoverListener = std::make_unique<HoverListener> (*this);
    // True includes events of the child buttons. Moving from the key onto a button gives an exit
    // and then an enter, so the key ends up hovered.
    addMouseListener (hoverListener.get(), true);

    currentOverlay.setVisible (false);
    refresh();

    if (! listening)
    {
        listening = true;

        for (auto* broadcaster : getBroadcasters())
            if (broadcaster != nullptr)
                broadcaster->addChangeListener (this);
    }
}

//==============================================================================
int KeyboardNote::getKeyState() const
{
    namespace Key = SpriteRows::Key;
    auto& processor = services.getProductProcessor();
    // Both note masks hold one bit per pitch class: noteIndex 9 tests bit 512.
    const auto bit = 1 << noteIndex;

    if (! services.isKeyDetectionPanelShown())
        return (PackedScales::getNoteMask (processor.getScale()) & bit) != 0 ? Key::inScale : Key::outOfScale;

    // The user's marks are checked before the detector, so a forced note keeps its state whatever
    // is detected.
    const auto mark = services.detectionNoteStates[(size_t) noteIndex];

    if (mark == SetScaleAction::forcedIn)
        return Key::inScale;

    if (mark == SetScaleAction::forcedOut)
        return Key::outOfScale;

    const auto* detector = processor.getNodes().vantrelKey;
    return detector != nullptr && (detector->getDetectedNotes() & bit) != 0 ? Key::detected : Key::outOfScale;
}

void KeyboardNote::refresh()
{
    const auto state = getKeyState();

    namespace Key = SpriteRows::Key;

    // The pad's row depends on the hover as well as the state, so setHovered stores the flag
    // before it calls refresh.
    background.showFrame (0, Key::padRow (state, hovered));
    label.showFrame (0, Key::labelRow (state));
    playButton.setFrameRow (Key::speakerRow (state));

    // Adjoining buttons overlap by a pixel: on a white key remove covers x 17 to 53 while add
    // starts at 52. The toFront calls therefore put the usable button on top; false leaves the
    // keyboard focus alone.
    switch (state)
    {
        case Key::inScale:
            addButton.setDisabledRow (Key::Add::unavailable);
            addButton.setEnabled (false);
            removeButton.setFrameRow (Key::Remove::inScale);
            removeButton.setEnabled (true);
            playButton.toFront (false);
            removeButton.toFront (false);
            break;

        case Key::outOfScale:
            addButton.setFrameRow (Key::Add::outOfScale);
            addButton.setEnabled (true);
            removeButton.setDisabledRow (Key::Remove::unavailable);
            removeButton.setEnabled (false);
            playButton.toFront (false);
            addButton.toFront (false);
            break;

        default:
            addButton.setFrameRow (Key::Add::detected);
            addButton.setEnabled (true);
            removeButton.setFrameRow (Key::Remove::detected);
            playButton.toFront (false);
            removeButton.setEnabled (true);
            break;
    }
}

void KeyboardNote::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    const auto [detector, scale, corrector] = getBroadcasters();

    // A node that is not built is null in the array, so a null source would match it and the
    // corrector branch would dereference null.
    if (source == nullptr)
        return;

    if (source == corrector)
        showCurrentNote (services.getProductProcessor().getNodes().pitchCorrector->getCurrentNote());
    else if (source == detector || source == scale)
        refresh();
}

// The octave is dropped: 57 and 69 both leave 9 and light the A key.
void KeyboardNote::showCurrentNote (int noteNumber)
{
    // A negative number (no note) matches no key: the remainder keeps the sign.
    currentOverlay.setVisible (noteNumber % 12 == noteIndex);
}

//==============================================================================
void KeyboardNote::setHovered (bool isHovered)
{
    hovered = isHovered;
    label.setVisible (! hovered);
    addButton.setVisible (hovered);
    removeButton.setVisible (hovered);
    playButton.setVisible (hovered);
    refresh();
}

void KeyboardNote::HoverListener::mouseEnter (const juce::MouseEvent&)
{
    key.setHovered (true);
}

void KeyboardNote::HoverListener::mouseExit (const juce::MouseEvent&)
{
    key.setHovered (false);
}

//==============================================================================
void KeyboardNote::playButtonStateChanged()
{
    if (playButton.getState() == juce::Button::buttonDown)
        startAudition();
    else
        releaseAudition();
}

void KeyboardNote::startAudition()
{
    if (auto* player = services.getProductProcessor().getNodes().notePlayer)
    {
        // Returning here leaves auditioning false, so the destructor will not release voices that
        // other keys hold.
        if (player->getSampleRate() <= 0.0)
            return;

        player->startNote (noteIndex);
        auditioning = true;
    }
}

void KeyboardNote::releaseAudition()
{
    // Any state change other than a press releases every held voice, whichever key
    // started it.
    if (auto* player = services.getProductProcessor().getNodes().notePlayer)
        player->releaseNotes();

    auditioning = false;
}
