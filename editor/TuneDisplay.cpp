#include "editor/TuneDisplay.h"

#include "editor/ModuleStates.h"
#include "processor/LumenoAudioProcessor.h"
#include "processor/ParameterEdits.h"
#include "resources/SpriteRows.h"
#include "ui/Fades.h"
#include "ui/GeneratedLayout.h"

using lumeno::isOn;


TuneDisplay::TuneDisplay (LumenoAudioProcessor& productProcessor)
    : lumenoProcessor (productProcessor)
{
    for (int note = 0; note < 12; ++note)
    {
        noteSprites[(size_t) note] = ownedSprites.add (new SpriteComponent());
        noteSprites[(size_t) note + 12] = PackedScales::isBlackKey (note) ? ownedSprites.add (new SpriteComponent())
                                                            : noteSprites[(size_t) note];
    }

    for (auto& sprite : scaleSprites)
        sprite = ownedSprites.add (new SpriteComponent());
}

TuneDisplay::~TuneDisplay()
{
    if (listening)
        lumenoProcessor.getScaleChangeBroadcaster().removeChangeListener (this);
}

void TuneDisplay::initUI_gen()
{
    using GeneratedLayout::placeRow;
    auto& panel = *this;
    auto& notes = noteSprites;
    auto& scales = scaleSprites;

    placeRow (panel, glow, "glow", "display-glow", 14, 90);
    placeRow (panel, vantrelKeyButton, "vantrelKeyButton", "vantrel-key-button", 70, 305);
    placeRow (panel, setScaleLabel, "setScaleLabel", "set-scale", 99, 226);
    placeRow (panel, *notes[8 + 12], "*noteSprites[8+12]", "a-flat", 0, 175);
    placeRow (panel, *notes[9], "*noteSprites[9]", "a", 0, 175);
    placeRow (panel, *notes[10], "*noteSprites[10]", "a-sharp", 0, 175);
    placeRow (panel, *notes[10 + 12], "*noteSprites[10+12]", "b-flat", 0, 175);
    placeRow (panel, *notes[11], "*noteSprites[11]", "b", 0, 175);
    placeRow (panel, *notes[0], "*noteSprites[0]", "c", 0, 175);
    placeRow (panel, *notes[1], "*noteSprites[1]", "c-sharp", 0, 175);
    placeRow (panel, *notes[1 + 12], "*noteSprites[1+12]", "d-flat", 0, 175);
    placeRow (panel, *notes[2], "*noteSprites[2]", "d", 0, 175);
    placeRow (panel, *notes[3], "*noteSprites[3]", "d-sharp", 0, 175);
    placeRow (panel, *notes[3 + 12], "*noteSprites[3+12]", "e-flat", 0, 175);
    placeRow (panel, *notes[4], "*noteSprites[4]", "e", 0, 175);
    placeRow (panel, *notes[5], "*noteSprites[5]", "f", 0, 175);
    placeRow (panel, *notes[6], "*noteSprites[6]", "f-sharp", 0, 175);
    placeRow (panel, *notes[6 + 12], "*noteSprites[6+12]", "g-flat", 0, 175);
    placeRow (panel, *notes[7], "*noteSprites[7]", "g", 0, 175);
    placeRow (panel, *notes[8], "*noteSprites[8]", "g-sharp", 0, 175);
    placeRow (panel, *scales[PackedScales::chromatic], "*scaleSprites[Scale::Chromatic]", "chromatic", 0, 179);
    placeRow (panel, *scales[PackedScales::custom], "*scaleSprites[Scale::Custom]", "custom", 0, 179);
    placeRow (panel, *scales[PackedScales::majorPentatonic], "*scaleSprites[Scale::MajorPentatonic]", "maj-pent", 0, 179);
    placeRow (panel, *scales[PackedScales::major], "*scaleSprites[Scale::Major]", "maj", 0, 179);
    placeRow (panel, *scales[PackedScales::minorPentatonic], "*scaleSprites[Scale::MinorPentatonic]", "min-pent", 0, 179);
    placeRow (panel, *scales[PackedScales::minor], "*scaleSprites[Scale::Minor]", "min", 0, 179);
    placeRow (panel, *scales[PackedScales::harmonicMinor], "*scaleSprites[Scale::HarmonicMinor]", "harm", 0, 179);
}

void TuneDisplay::initUI_postgen()
{
    // While the module is off it must not look as if it could start a detection.
    vantrelKeyButton.setDisabledRow (SpriteRows::PlainButton::disabled);

    const auto labelX = setScaleLabel.getX();

    for (auto* sprite : ownedSprites)
        sprite->setTopLeftPosition (labelX, sprite->getY());

    refreshEnablement();
    refreshKey();
    fitBoundsToChildren();
    centreX = setScaleLabel.getX() + setScaleLabel.getWidth() / 2;
    refreshKey();   // again: the centre line is known only now

    lumenoProcessor.getScaleChangeBroadcaster().addChangeListener (this);
    listening = true;
}

void TuneDisplay::parameterChanged (int parameterIndex)
{
    const auto& p = lumenoProcessor.getHostParameters();

    if (parameterIndex == lumenoProcessor.getGlobalEnableParameter()->getParameterIndex()
        || parameterIndex == p.paramPitchCorrectionOn->getParameterIndex())
        refreshEnablement();
    else if (parameterIndex == p.paramScaleDisplayFlats->getParameterIndex())
        refreshKey();
}

void TuneDisplay::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &lumenoProcessor.getScaleChangeBroadcaster())
        refreshKey();
}

void TuneDisplay::refreshKey()
{
    for (auto* sprite : ownedSprites)
        sprite->setVisible (false);

    const auto flats = isOn (*lumenoProcessor.getHostParameters().paramScaleDisplayFlats);
    const auto scale = lumenoProcessor.getScale();
    const auto root = juce::jlimit (0, 11, PackedScales::getRoot (scale));
    const auto type = juce::jlimit (0, (int) scaleSprites.size() - 1, PackedScales::getScaleType (scale));

    auto& scaleName = *scaleSprites[(size_t) type];
    scaleName.setVisible (true);

    if (type == PackedScales::chromatic || type == PackedScales::custom)
    {
        scaleName.setTopLeftPosition (centreX - scaleName.getWidth() / 2, scaleName.getY());
        return;
    }

    auto& noteName = *noteSprites[(size_t) (flats ? root + 12 : root)];
    noteName.setVisible (true);
    const auto x = centreX - (noteName.getWidth() + scaleName.getWidth()) / 2;
    noteName.setTopLeftPosition (x, noteName.getY());
    scaleName.setTopLeftPosition (x + noteName.getWidth(), scaleName.getY());
}

void TuneDisplay::refreshEnablement()
{
    const auto on = ModuleStates::isTuneModuleActive (lumenoProcessor);
    const auto row = on ? SpriteRows::Dimmable::active : SpriteRows::Dimmable::dimmed;

    setScaleLabel.showFrame (0, row);

    for (auto* sprite : ownedSprites)
        sprite->showFrame (0, row);

    vantrelKeyButton.setEnabled (on);

    if (on)
        Fades::fadeIn (glow);
    else
        Fades::fadeOutAndHide (glow);
}
