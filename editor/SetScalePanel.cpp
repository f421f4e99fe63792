#include "editor/SetScalePanel.h"

#include "editor/EditorLayout.h"
#include "editor/ScaleEditorServices.h"
#include "processor/LumenoAudioProcessor.h"
#include "processor/ParameterEdits.h"

namespace
{
void setRadioCells (SpriteParamRadioButton& button)
{
    // Off: rows 3 / 4 / 5 (also while disabled); on: rows 0 / 1 / 2.
    for (auto toggled : { false, true })
        for (auto disabled : { false, true })
            for (auto over : { false, true })
                for (auto down : { false, true })
                {
                    const auto look = down ? 2 : (over ? 1 : 0);
                    button.frameCells[(size_t) SpriteButton::getCellIndex (toggled, disabled, over, down)] = { 0, (toggled ? 0 : 3) + look };
                }
}
} // namespace

SetScalePanel::SetScalePanel (ScaleEditorServices& owningEditor)
    : UISubComponent (owningEditor.getEditorFrame()),
      services (owningEditor)
{
    for (int note = 0; note < PackedScales::numNotes; ++note)
    {
        auto makeNoteButton = [this, note]
        {
            auto* button = ownedButtons.add (new SpriteButton());
            button->onClick = [this, note] { rootClicked (note); };
            return button;
        };

        noteButtons[(size_t) note] = makeNoteButton();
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
    setRadioCells (sharpButton);
    setRadioCells (flatButton);

    auto* reference = &services.getUndoManagerReference();
    sharpButton.setParameter (getFlatsParameter(), reference, 0.0f);
    flatButton.setParameter (getFlatsParameter(), reference, 1.0f);
}

void SetScalePanel::initUI_gen()
{
    using LayoutTable::SetScalePart;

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
    fitBoundsToChildren();

    for (auto* button : ownedButtons)
    {
        button->setFrameRow (0);

        for (int cell = 8; cell <= 14; ++cell)
            button->frameCells[(size_t) cell] = { 0, 3 };
    }

    refreshAccidentals();
    refreshSelection();

    if (! listening)
    {
        listening = true;

        flatsSwitch.follow ({ getFlatsParameter() });
        services.getProductProcessor().getScaleChangeBroadcaster().addChangeListener (this);
    }
}

//==============================================================================
void SetScalePanel::rootClicked (int root)
{
    const auto newScale = SetScaleAction::withRoot (services.getProductProcessor().getScale(), root);
    SetScaleAction::apply (services.getUndoManagerReference(), SetScaleAction::rootTransaction, newScale);
}

void SetScalePanel::typeClicked (int scaleType)
{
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
        noteButtons[(size_t) note]->setToggleState (root == note, juce::dontSendNotification);
        noteButtons[(size_t) note + 12]->setToggleState (root == note, juce::dontSendNotification);
    }

    for (int t = 0; t < (int) scaleButtons.size(); ++t)
        scaleButtons[(size_t) t]->setToggleState (type == t, juce::dontSendNotification);
}

void SetScalePanel::refreshAccidentals()
{
    auto* flatsParameter = getFlatsParameter();
    const auto flats = flatsParameter != nullptr && lumeno::isOn (*flatsParameter);

    for (int note = 0; note < PackedScales::numNotes; ++note)
    {
        if (! PackedScales::isBlackKey (note))
            continue;

        noteButtons[(size_t) note]->setVisible (! flats);
        noteButtons[(size_t) note + 12]->setVisible (flats);
    }
}

void SetScalePanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &services.getProductProcessor().getScaleChangeBroadcaster())
        refreshSelection();
}
