/*
 * Lets the user pick the root, the scale type and the sharp or flat spelling of the black keys. A
 * click computes a new scale from the processor's present one and applies it through
 * SetScaleAction; the buttons are lit later, when the processor's change message reaches
 * refreshSelection. The spelling is a separate parameter that only changes which note buttons are
 * visible. The init methods run in the order pregen, gen, postgen, and the panel starts listening
 * in the last.
 */
#include "editor/SetScalePanel.h"

#include "editor/EditorLayout.h"
#include "editor/ScaleEditorServices.h"
#include "processor/LumenoAudioProcessor.h"
#include "processor/ParameterEdits.h"
#include "resources/SpriteRows.h"
#include "ui/ButtonLooks.h"
#include "ui/ParameterWatcher.h"

namespace
{
/** The accidentals: the chosen one lit, also while disabled. */
constexpr auto accidentalLooks = ButtonLooks::toggling (ButtonLook::from (SpriteRows::AccidentalButton::notChosen),
                                                        ButtonLook::from (SpriteRows::AccidentalButton::chosen));

/** The note and type buttons: a selected one shows its selected row whatever the mouse does. */
constexpr auto gridLooks = ButtonLooks::toggling (ButtonLook::from (SpriteRows::GridButton::normal),
                                                  ButtonLook::fixed (SpriteRows::GridButton::selected));
} // namespace

SetScalePanel::SetScalePanel (ScaleEditorServices& owningEditor)
    : services (owningEditor)
{
    // noteButtons has two slots per note: 0 to 11 for the sharp spelling, 12 to 23 for the flat
    // one. ownedButtons holds each button once, while the slots are plain pointers into it.
    for (int note = 0; note < PackedScales::numNotes; ++note)
    {
        auto makeNoteButton = [this, note]
        {
            auto* button = ownedButtons.add (new SpriteButton());
            button->onClick = [this, note] { rootClicked (note); };
            return button;
        };

        noteButtons[(size_t) note] = makeNoteButton();
        // A black key gets a second button, so note 1 has separate ones in slots 1 and 13. A white
        // key has one spelling, so note 0 has the same button in slots 0 and 12. Both buttons of a
        // black key pick the same root.
        noteButtons[(size_t) note + 12] = PackedScales::isBlackKey (note) ? makeNoteButton() : noteButtons[(size_t) note];
    }

    for (int type = PackedScales::major; type <= PackedScales::chromatic; ++type)
    {
        auto* button = ownedButtons.add (new SpriteButton());
        button->onClick = [this, type] { typeClicked (type); };
        scaleButtons[(size_t) type] = button;
    }
}

SetScalePanel::~SetScalePanel()
{
    flatsSwitch.stop();

    // Registration happens only in initUI_postgen, so a panel that never got that far has nothing
    // to remove. The services and their processor must still exist here.
    if (listening)
        services.getProductProcessor().getScaleChangeBroadcaster().removeChangeListener (this);
}

juce::AudioParameterBool* SetScalePanel::getFlatsParameter() const
{
    return services.getProductProcessor().getHostParameters().paramScaleDisplayFlats;
}

//==============================================================================
void SetScalePanel::initUI_pregen()
{
    accidentalLooks.applyTo (sharpButton);
    accidentalLooks.applyTo (flatButton);

    auto* reference = &services.getUndoManagerReference();
    // Both buttons edit the one flats parameter, 0 standing for sharps and 1 for flats, the same
    // reading that refreshAccidentals uses.
    sharpButton.setParameter (getFlatsParameter(), reference, 0.0f);
    flatButton.setParameter (getFlatsParameter(), reference, 1.0f);
}

void SetScalePanel::initUI_gen()
{
    using LayoutTable::SetScalePart;

    // The layout names a part and, for the two button arrays, an element; this maps the pair to
    // the component to place. Elements n and n + 12 of a white key lead to the same button.
    EditorLayout::placePanelRows (*this, LayoutTable::setScaleRows, [this] (SetScalePart part, int element) -> juce::Component&
    {
        switch (part)
        {
            case SetScalePart::dividers:     return dividers;
            case SetScalePart::flatButton:   return flatButton;
            case SetScalePart::sharpButton:  return sharpButton;
            case SetScalePart::noteButtons:  return *noteButtons[(size_t) element];
            case SetScalePart::scaleButtons: return *scaleButtons[(size_t) element];
        }

        jassertfalse;
        return *this;
    });
}

void SetScalePanel::initUI_postgen()
{
    // Needs the children already placed by initUI_gen.
    fitBoundsToChildren();

    // Goes through the owned buttons rather than the slots, so a shared white key is handled once.
    for (auto* button : ownedButtons)
        gridLooks.applyTo (*button);

    // The listeners report only later changes, so the present state has to be read once here.
    refreshAccidentals();
    refreshSelection();

    // Keeps a second call from registering again, and tells the destructor that there is a
    // listener to remove.
    if (! listening)
    {
        listening = true;

        flatsSwitch.watch (services.getParameterWatcher(), { getFlatsParameter() });
        services.getProductProcessor().getScaleChangeBroadcaster().addChangeListener (this);
    }
}

//==============================================================================
void SetScalePanel::rootClicked (int root)
{
    // No button is lit here. If the edit changes nothing, no message follows and the selection
    // stays as it is.
    const auto newScale = SetScaleAction::withRoot (services.getProductProcessor().getScale(), root);
    SetScaleAction::apply (services.getUndoManagerReference(), SetScaleAction::rootTransaction, newScale);
}

void SetScalePanel::typeClicked (int scaleType)
{
    // Picking a type while the scale is Custom replaces its notes with the type's own at the same
    // root; undo brings them back.
    const auto newScale = SetScaleAction::withType (services.getProductProcessor().getScale(), scaleType);
    SetScaleAction::apply (services.getUndoManagerReference(), SetScaleAction::typeTransaction, newScale);
}

void SetScalePanel::refreshSelection()
{
    const auto scale = services.getProductProcessor().getScale();
    const auto root = PackedScales::getRoot (scale);
    const auto type = PackedScales::getScaleType (scale);

    for (int note = 0; note < PackedScales::numNotes; ++note)
    {
        // Both spellings are kept in step, the hidden one included, so refreshAccidentals can swap
        // them without touching the selection. The change is silent because a notification would
        // run onClick and make a new edit.
        noteButtons[(size_t) note]->setToggleState (root == note, juce::dontSendNotification);
        noteButtons[(size_t) note + 12]->setToggleState (root == note, juce::dontSendNotification);
    }

    // A type without a button, such as Custom, leaves them all unlit.
    for (int t = 0; t < (int) scaleButtons.size(); ++t)
        scaleButtons[(size_t) t]->setToggleState (type == t, juce::dontSendNotification);
}

void SetScalePanel::refreshAccidentals()
{
    auto* flatsParameter = getFlatsParameter();
    // Without the parameter the sharp spelling is shown.
    const auto flats = flatsParameter != nullptr && lumeno::isOn (*flatsParameter);

    for (int note = 0; note < PackedScales::numNotes; ++note)
    {
        // White keys must be skipped: their two slots are one button, and the second call below
        // would hide it whenever sharps are chosen.
        if (! PackedScales::isBlackKey (note))
            continue;

        noteButtons[(size_t) note]->setVisible (! flats);
        noteButtons[(size_t) note + 12]->setVisible (flats);
    }
}

void SetScalePanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Edits made elsewhere, such as a key's or an undo, arrive here as well, so the selection
    // follows the scale whoever changed it.
    if (source == &services.getProductProcessor().getScaleChangeBroadcaster())
        refreshSelection();
}
