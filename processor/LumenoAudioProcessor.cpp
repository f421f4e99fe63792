#include "processor/LumenoAudioProcessor.h"

#include "graph/DryWetMixer.h"
#include "graph/ParameterText.h"
#include "graph/XmlChildren.h"
#include "pitch/NotePlayer.h"
#include "pitch/PitchCorrector.h"
#include "pitch/PsolaShifter.h"
#include "pitch/VantrelKey.h"
#include "processor/ParameterEdits.h"

using Scales = PackedScales;
using lumeno::isOn;
using lumeno::setNodeNumber;
using lumeno::setNodeSwitch;

LumenoAudioProcessor::~LumenoAudioProcessor()
{
    // Before this class's members go: no timer tick or instance-group call may reach them.
    shutDown();
}

//==============================================================================
void LumenoAudioProcessor::createParameterLayout (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    hostParameters.createIn (layout);
}

bool LumenoAudioProcessor::isParameterSavedInPreset (int parameterIndex) const
{
    return hostParameters.isSavedInPreset (parameterIndex);
}

bool LumenoAudioProcessor::isParameterLinkedInGroup (int parameterIndex) const
{
    return hostParameters.isLinkedInGroup (parameterIndex);
}

void LumenoAudioProcessor::buildGraph()
{
    // init() has parked the message thread already, when called off it.
    const juce::ScopedLock sl (getStateLock());

    nodes = LumenoNodes::build (graph, hostParameters);
    scaleSynchroniser.setCorrector (nodes.pitchCorrector);

    // Bring the nodes into line with the host parameters. The note switches, key and scale
    // type follow the scale, which setScale pushes last. The mode's reaction only queues
    // the mode change: it runs on the message thread once init has returned.
    const auto& parameters = getParameters();

    for (int index = 0; index < parameters.size(); ++index)
        if (! hostParameters.isNoteEnableIndex (index) && index != hostParameters.paramScaleRoot->getParameterIndex()
            && index != hostParameters.paramScaleType->getParameterIndex())
            parameterValueChanged (index, -1.0f);

    setScale (getScale());
}

//==============================================================================
void LumenoAudioProcessor::parameterValueChanged (int parameterIndex, float)
{
    if (nodes.pitchCorrector == nullptr)   // before the graph exists
        return;

    const auto& p = hostParameters;
    const auto is = [parameterIndex] (const juce::AudioProcessorParameter* parameter)
    {
        return parameter->getParameterIndex() == parameterIndex;
    };

    if (is (p.paramPitchCorrectionOn))
    {
        const juce::ScopedLock sl (getStateLock());
        setNodeSwitch (*nodes.pitchCorrectionBypasser->getBypassParameter(), ! isOn (*p.paramPitchCorrectionOn));
    }
    else if (is (p.paramPitchShiftOn))
    {
        const juce::ScopedLock sl (getStateLock());
        setNodeSwitch (*nodes.pitchShiftBypasser->getBypassParameter(),
                       isOn (*p.paramPitchShiftOn) ? p.getPitchShiftMode() == PitchShiftMode::realtime : true);
    }
    else if (is (p.paramPitchShift) || is (p.paramFormantShift) || is (p.paramLinkPitchAndFormant))
    {
        const juce::ScopedLock sl (getStateLock());
        const auto shifts = getAppliedShifts();

        if (is (p.paramPitchShift))
            setNodeNumber (*nodes.psolaShifter->getPitchShiftParameter(), shifts.pitch);

        setNodeNumber (*nodes.psolaShifter->getFormantShiftParameter(), shifts.formant);
    }
    else if (is (p.paramPitchReference))
    {
        const juce::ScopedLock sl (getStateLock());
        const auto hz = (double) p.paramPitchReference->get();
        nodes.pitchCorrector->setReferencePitch (hz);
        nodes.vantrelKey->setReferencePitch (hz);
        nodes.notePlayer->setReferencePitch (hz);
    }
    else if (is (p.paramPitchShiftMode))
    {
        // Only queued: a mode change moves no other value, so that a restored state, an
        // undo or a group's values come back exactly whatever order they are applied in.
        const auto mode = p.getPitchShiftMode();
        enqueueStateChangeWithFade ([this, mode] { applyPitchShiftMode (mode); });
    }
    else if (is (p.paramScaleRoot) || is (p.paramScaleType))
    {
        scaleSynchroniser.rootOrTypeChanged();
    }
    else if (p.isNoteEnableIndex (parameterIndex))
    {
        scaleSynchroniser.noteSwitchChanged (parameterIndex - p.paramNoteEnable.front()->getParameterIndex());
    }
}

void LumenoAudioProcessor::applyPitchShiftMode (PitchShiftMode mode)
{
    // Held for the whole change, as the audio thread holds it before it touches a node
    // parameter: the nodes' reactions take it inside their parameters' listener locks.
    // The audio thread is silent and away from the graph while a faded change runs.
    const juce::ScopedLock sl (getStateLock());
    auto& latency = getLatencyReporter();

    switch (mode)
    {
        case PitchShiftMode::lowLatency:
        case PitchShiftMode::highQuality:
            applyBackgroundPreset (mode == PitchShiftMode::lowLatency ? "Lumeno-LowLatency" : "Lumeno-HQ");

            if (! latency.isReportingGraphLatency())
            {
                latency.setReportingGraphLatency (true);
                updateLatency (false);
            }
            break;

        case PitchShiftMode::realtime:
            if (latency.isReportingGraphLatency())
            {
                latency.setReportingGraphLatency (false);
                updateLatency (false);
            }

            applyBackgroundPreset ("Lumeno-Realtime");
            break;

        default:
            break;
    }

    const auto& p = hostParameters;
    setNodeNumber (*nodes.psolaShifter->getPitchShiftParameter(), getAppliedShifts (mode).pitch);
    setNodeSwitch (*nodes.pitchShiftBypasser->getBypassParameter(),
                   isOn (*p.paramPitchShiftOn) ? mode == PitchShiftMode::realtime : true);
}

AppliedShifts LumenoAudioProcessor::getAppliedShifts (PitchShiftMode mode) const
{
    const auto& p = hostParameters;
    return AppliedShifts::get (p.paramPitchShift->get(), p.paramFormantShift->get(), isOn (*p.paramLinkPitchAndFormant),
                               mode);
}

//==============================================================================
void LumenoAudioProcessor::setScale (const PackedScale& newScale)
{
    scaleSynchroniser.setScale (newScale);
}

void LumenoAudioProcessor::setKeyDetectionActive (bool active)
{
    scaleSynchroniser.setKeyDetectionActive (active);

    if (active)
    {
        if (nodes.vantrelKey != nullptr)
            nodes.vantrelKey->resetHistogram();

        if (auto* amount = hostParameters.paramVantrelAmount)
        {
            const auto& range = amount->getNormalisableRange();
            const auto zero = amount->convertTo0to1 (juce::jlimit (range.start, range.end, 0.0f));

            if (! juce::approximatelyEqual (static_cast<juce::AudioProcessorParameter*> (amount)->getValue(), zero))
                amount->setValueNotifyingHost (zero);
        }
    }

    setScale (getScale());
}

void LumenoAudioProcessor::copyGroupStateFrom (PluginInstance& other)
{
    if (auto* lumeno = dynamic_cast<LumenoAudioProcessor*> (&other))
        setScale (lumeno->getScale());
}

//==============================================================================
std::unique_ptr<juce::XmlElement> LumenoAudioProcessor::createStateXml (StateXmlMode mode)
{
    auto xml = OrvoAudioProcessor::createStateXml (mode);

    if (mode == StateXmlMode::hostState)
    {
        const auto current = getScale();
        kelp::removeChildrenIgnoringCase (*xml, "Scale");

        auto* element = xml->createNewChildElement ("Scale");
        element->setAttribute ("root", Scales::getRoot (current));
        element->setAttribute ("type", Scales::getScaleType (current));

        if (Scales::getScaleType (current) == Scales::custom)
            element->setAttribute ("notes", Scales::getNoteMask (current));
    }

    return xml;
}

void LumenoAudioProcessor::loadStateXml (const juce::XmlElement& xml, StateXmlMode mode)
{
    {
        // The key, scale type and note switches restored here describe the scale of the
        // state; let none of them rebuild the scale on its own (edits that other threads
        // make meanwhile still do).
        const ScaleSynchroniser::ScopedSuppression suppression (scaleSynchroniser);
        OrvoAudioProcessor::loadStateXml (xml, mode);
    }

    if (mode == StateXmlMode::preset)
        return;

    const auto* element = kelp::findChildIgnoringCase (xml, "Scale");

    if (element == nullptr)
    {
        // Older or foreign states: the restored switches are all there is.
        setScale (scaleSynchroniser.scaleFromParameters());
        return;
    }

    auto root = (int) (juce::uint8) kelp::atoiSaturating (element->getStringAttribute ("root"));
    auto type = (int) (juce::uint8) kelp::atoiSaturating (element->getStringAttribute ("type"));

    if (root >= Scales::numNotes)
        root = 0;

    if (type >= Scales::numScaleTypes)
        type = Scales::chromatic;

    const auto notes = kelp::atoiSaturating (element->getStringAttribute ("notes")) & 0xFFF;
    setScale (Scales::packScale (Scales::maskForScale (type, root, notes), root, type));
}
