#include "editor/SetScalePanel.h"

#include "editor/ScaleEditorServices.h"
#include "processor/LumenoAudioProcessor.h"
#include "processor/ParameterEdits.h"
#include "ui/OrvoAudioProcessorEditor.h"

namespace
{
/** The generated layout: name, sprite and top-left of each part, in z-order. Entries of
    the note and type buttons name them by index (-1: not such a button). */
struct PanelPart
{
    const char* name;
    const char* sprite;
    int x, y;
    int noteEntry;
    int scaleType;
};

constexpr PanelPart setScaleLayout[] = {
    { "dividers",                          "set-scale-divider-lines", 59,  124, -1, -1 },
    { "flatButton",                        "flat-set",                155, 122, -1, -1 },
    { "sharpButton",                       "sharp-set",               85,  123, -1, -1 },
    { "*noteButtons[8+12]",                "a-flat-set",              166, 256, 20, -1 },
    { "*noteButtons[9]",                   "a-set",                   57,  154, 9,  -1 },
    { "*noteButtons[10]",                  "a-sharp-set",             112, 155, 10, -1 },
    { "*noteButtons[10+12]",               "b-flat-set",              112, 155, 22, -1 },
    { "*noteButtons[11]",                  "b-set",                   166, 154, 11, -1 },
    { "*noteButtons[0]",                   "c-set",                   56,  188, 0,  -1 },
    { "*noteButtons[1]",                   "c-sharp-set",             112, 189, 1,  -1 },
    { "*noteButtons[1+12]",                "d-flat-set",              112, 189, 13, -1 },
    { "*noteButtons[2]",                   "d-set",                   166, 188, 2,  -1 },
    { "*noteButtons[3]",                   "d-sharp-set",             58,  222, 3,  -1 },
    { "*noteButtons[3+12]",                "e-flat-set",              57,  222, 15, -1 },
    { "*noteButtons[4]",                   "e-set",                   111, 221, 4,  -1 },
    { "*noteButtons[5]",                   "f-set",                   165, 222, 5,  -1 },
    { "*noteButtons[6]",                   "f-sharp-set",             58,  256, 6,  -1 },
    { "*noteButtons[6+12]",                "g-flat-set",              57,  256, 18, -1 },
    { "*noteButtons[7]",                   "g-set",                   111, 256, 7,  -1 },
    { "*noteButtons[8]",                   "g-sharp-set",             166, 256, 8,  -1 },
    { "*scaleButtons[Scale::Chromatic]",       "chromatic-set",       132, 291, -1, PackedScales::chromatic },
    { "*scaleButtons[Scale::MajorPentatonic]", "maj-pent-set",        87,  311, -1, PackedScales::majorPentatonic },
    { "*scaleButtons[Scale::Major]",           "maj-set",             58,  291, -1, PackedScales::major },
    { "*scaleButtons[Scale::MinorPentatonic]", "min-pent-set",        155, 311, -1, PackedScales::minorPentatonic },
    { "*scaleButtons[Scale::Minor]",           "min-set",             96,  291, -1, PackedScales::minor },
    { "*scaleButtons[Scale::HarmonicMinor]",   "harm-set",            44,  311, -1, PackedScales::harmonicMinor },
};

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
    for (const auto& part : setScaleLayout)
    {
        juce::Component* component = nullptr;

        if (part.noteEntry >= 0)
            component = noteButtons[(size_t) part.noteEntry];
        else if (part.scaleType >= 0)
            component = scaleButtons[(size_t) part.scaleType];
        else if (juce::String (part.name) == "dividers")
            component = &dividers;
        else
            component = juce::String (part.name) == "flatButton" ? &flatButton : &sharpButton;

        component->setName (part.name);

        if (auto* button = dynamic_cast<SpriteButton*> (component))
            button->setSpriteName (part.sprite);
        else
            dividers.setSprite (part.sprite);

        component->setTopLeftPosition (part.x, part.y);
        component->setVisible (true);
        addAndMakeVisible (component);
    }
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

        flatsSwitch.watch (services.getEditorFrame().getParameterWatcher(), { getFlatsParameter() });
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
