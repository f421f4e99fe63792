/*
 * Builds the key display's pictures, lays them out and keeps them in step with the scale, the
 * flats choice and the module's state. The constructor creates every picture up front, and
 * refreshKey then chooses by visibility which ones are seen. Scale messages and the flats
 * parameter lead to refreshKey, the power and pitch correction parameters to refreshEnablement.
 * The two refreshes are independent: one sets visibility and position, the other the sheet row.
 */
#include "editor/TuneDisplay.h"

#include "editor/EditorLayout.h"
#include "editor/ModuleStates.h"
#include "processor/LumenoAudioProcessor.h"
#include "processor/ParameterEdits.h"
#include "resources/SpriteRows.h"
#include "ui/Fades.h"

using lumeno::isOn;


TuneDisplay::TuneDisplay (LumenoAudioProcessor& productProcessor)
    : lumenoProcessor (productProcessor)
{
    for (int note = 0; note < 12; ++note)
    {
        noteSprites[(size_t) note] = ownedSprites.add (new SpriteComponent());
        // A white key has one name, so its flat slot points at the sharp slot's sprite: slots 0
        // and 12 are the same object, slots 1 and 13 are two. Loops that must touch each picture
        // once therefore run over ownedSprites, not noteSprites.
        noteSprites[(size_t) note + 12] = PackedScales::isBlackKey (note) ? ownedSprites.add (new SpriteComponent())
                                                            : noteSprites[(size_t) note];
    }

    for (auto& sprite : scaleSprites)
        sprite = ownedSprites.add (new SpriteComponent());
}

TuneDisplay::~TuneDisplay()
{
    // Registration happens in initUI_postgen, so a display destroyed before that step has nothing
    // to remove.
    if (listening)
        lumenoProcessor.getScaleChangeBroadcaster().removeChangeListener (this);
}

void TuneDisplay::initUI_gen()
{
    using LayoutTable::TuneDisplayPart;

    EditorLayout::placePanelRows (*this, LayoutTable::tuneDisplayRows,
                                  [this] (TuneDisplayPart part, int element) -> juce::Component&
                                  {
                                      switch (part)
                                      {
                                          case TuneDisplayPart::glow:             return glow;
                                          case TuneDisplayPart::vantrelKeyButton: return vantrelKeyButton;
                                          case TuneDisplayPart::setScaleLabel:    return setScaleLabel;
                                          case TuneDisplayPart::noteSprites:      return *noteSprites[(size_t) element];
                                          case TuneDisplayPart::scaleSprites:     return *scaleSprites[(size_t) element];
                                      }

                                      jassertfalse;
                                      return *this;
                                  });
}

void TuneDisplay::initUI_postgen()
{
    // While the module is off it must not look as if it could start a detection.
    vantrelKeyButton.setDisabledRow (SpriteRows::PlainButton::disabled);

    // All pictures start from the label's left edge and keep their own y; refreshKey later moves
    // horizontally just the ones it shows.
    const auto labelX = setScaleLabel.getX();

    for (auto* sprite : ownedSprites)
        sprite->setTopLeftPosition (labelX, sprite->getY());

    // This first refreshKey still centres on the initial centreX of 129. The real centre is read
    // from the label after the fit, which is why the order of these calls matters.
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

    // Parameters are told apart by host index; an index that matches none of the three is ignored.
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
    // Both values index the sprite arrays below, so they are clamped to 0..11 and 0..6 whatever
    // the packed scale holds.
    const auto root = juce::jlimit (0, 11, PackedScales::getRoot (scale));
    const auto type = juce::jlimit (0, (int) scaleSprites.size() - 1, PackedScales::getScaleType (scale));

    auto& scaleName = *scaleSprites[(size_t) type];
    scaleName.setVisible (true);

    // These two types have no root to name. The note sprites were all hidden above, so returning
    // here leaves the scale name alone on the centre line.
    if (type == PackedScales::chromatic || type == PackedScales::custom)
    {
        scaleName.setTopLeftPosition (centreX - scaleName.getWidth() / 2, scaleName.getY());
        return;
    }

    auto& noteName = *noteSprites[(size_t) (flats ? root + 12 : root)];
    noteName.setVisible (true);
    // The pair is centred by its joint width. With centreX 129, a note 20 wide and a scale name 60
    // wide, x is 129 - 40 = 89; the scale name starts at 109 and ends at 169.
    const auto x = centreX - (noteName.getWidth() + scaleName.getWidth()) / 2;
    noteName.setTopLeftPosition (x, noteName.getY());
    scaleName.setTopLeftPosition (x + noteName.getWidth(), scaleName.getY());
}

void TuneDisplay::refreshEnablement()
{
    const auto on = ModuleStates::isTuneModuleActive (lumenoProcessor);
    const auto row = on ? SpriteRows::Dimmable::active : SpriteRows::Dimmable::dimmed;

    setScaleLabel.showFrame (0, row);

    // Hidden sprites get the row too, so a later refreshKey can show any of them without setting
    // its row again.
    for (auto* sprite : ownedSprites)
        sprite->showFrame (0, row);

    vantrelKeyButton.setEnabled (on);

    if (on)
        Fades::fadeIn (glow);
    else
        Fades::fadeOutAndHide (glow);
}
