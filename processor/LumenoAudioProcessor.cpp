#include "processor/LumenoAudioProcessor.h"

#include "graph/DryWetMixer.h"
#include "graph/IIRFilter.h"
#include "graph/ParamMapper.h"
#include "graph/ParameterText.h"
#include "graph/XmlChildren.h"
#include "pitch/CycleAdjustPitchShifter.h"
#include "pitch/MusicalNotes.h"
#include "pitch/NotePlayer.h"
#include "pitch/PitchCorrectionSignalCombiner.h"
#include "pitch/PitchCorrector.h"
#include "pitch/PitchDetector2.h"
#include "pitch/PitchLookahead.h"
#include "pitch/PsolaShifter.h"
#include "pitch/VantrelKey.h"
#include "processor/LumenoParameterText.h"

#include <algorithm>

namespace
{
bool hasIndex (const juce::AudioProcessorParameter* parameter, int parameterIndex)
{
    return parameter != nullptr && parameter->getParameterIndex() == parameterIndex;
}

juce::AudioParameterFloatAttributes percentAttributes (juce::String (*valueToText) (float, int))
{
    return juce::AudioParameterFloatAttributes()
        .withLabel ("%")
        .withStringFromValueFunction (valueToText)
        .withValueFromStringFunction (&kelp::percentFromText);
}

bool isOn (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getValue() >= 0.5f;
}

/** Adds the node to the graph (which takes ownership), then names it. */
template <typename Node>
Node* addNode (kelp::Graph& owner, std::unique_ptr<Node> node, const char* name)
{
    auto* raw = node.release();
    owner.addProcessor (raw);
    raw->setName (name);
    return raw;
}

/** Sets a host choice or switch to an index, inside a change gesture, when it differs. */
void setHostIndex (juce::RangedAudioParameter& parameter, int index)
{
    const auto differs = [&] { return juce::roundToInt (parameter.convertFrom0to1 (parameter.getValue())) != index; };

    if (! differs())
        return;

    parameter.beginChangeGesture();

    if (differs())
        parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) index));

    parameter.endChangeGesture();
}

template <typename Parameter, typename... Args>
Parameter* appendParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout, Args&&... args)
{
    auto parameter = std::make_unique<Parameter> (std::forward<Args> (args)...);
    auto* raw = parameter.get();
    layout.add (std::move (parameter));
    return raw;
}
} // namespace

LumenoAudioProcessor::~LumenoAudioProcessor()
{
    // Before this class's members go: no timer tick or instance-group call may reach them.
    shutDown();
}

juce::AudioProcessorEditor* LumenoAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

//==============================================================================
void LumenoAudioProcessor::createParameterLayout (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    using juce::ParameterID;
    using Bool = juce::AudioParameterBool;
    using Float = juce::AudioParameterFloat;
    using Choice = juce::AudioParameterChoice;
    using Range = juce::NormalisableRange<float>;

    const auto notAutomatableBool = juce::AudioParameterBoolAttributes().withAutomatable (false);
    const auto semitoneAttributes = juce::AudioParameterFloatAttributes()
                                        .withLabel ("semitones")
                                        .withStringFromValueFunction (&lumeno::signedSemitoneText);

    paramScaleDisplayFlats = appendParameter<Bool> (layout, ParameterID { "paramScaleDisplayFlats", 1 },
                                                 "Display flats in scale UI", false, notAutomatableBool);
    paramPitchCorrectionOn = appendParameter<Bool> (layout, ParameterID { "paramPitchCorrectionOn", 1 },
                                                 "Pitch Correction Module On", true);
    paramSpeed = appendParameter<Float> (layout, ParameterID { "paramSpeed", 1 }, "Transition", Range (0.0f, 1.0f),
                                      0.669f, percentAttributes (&kelp::percentOneDecimalText));
    paramStrength = appendParameter<Float> (layout, ParameterID { "paramStrength", 1 }, "Strength", Range (0.0f, 1.0f),
                                         1.0f, percentAttributes (&lumeno::percentIntegerText));
    paramHumanize = appendParameter<Float> (layout, ParameterID { "paramHumanize", 1 }, "Sustain", Range (-1.0f, 1.0f),
                                         0.0f, percentAttributes (&lumeno::signedPercentText));
    paramPitchShiftOn = appendParameter<Bool> (layout, ParameterID { "paramPitchShiftOn", 1 }, "Pitch Shift Module On", true);
    paramPitchShiftMode = appendParameter<Choice> (layout, ParameterID { "paramPitchShiftMode", 1 }, "Pitch Shift Mode",
                                                juce::StringArray { "Low Latency", "High Quality", "Realtime" }, 1);
    paramPitchShift = appendParameter<Float> (layout, ParameterID { "paramPitchShift", 1 }, "Pitch Shift",
                                           Range (-24.0f, 24.0f, 0.1f), 0.0f, semitoneAttributes);
    paramFormantShift = appendParameter<Float> (layout, ParameterID { "paramFormantShift", 1 }, "Formant Shift",
                                             Range (-24.0f, 24.0f, 0.1f), 0.0f, semitoneAttributes);
    paramLinkPitchAndFormant = appendParameter<Bool> (layout, ParameterID { "paramLinkPitchAndFormant", 1 },
                                                   "Link Pitch and Formant Shift", false, notAutomatableBool);
    paramMix = appendParameter<Float> (layout, ParameterID { "paramMix", 1 }, "Mix", Range (0.0f, 1.0f), 1.0f,
                                    percentAttributes (&lumeno::percentIntegerText));
    paramPitchReference = appendParameter<Float> (layout, ParameterID { "paramPitchReference", 1 }, "Pitch Reference",
                                               Range (430.0f, 450.0f, 1.0f), 440.0f,
                                               juce::AudioParameterFloatAttributes()
                                                   .withLabel ("Hz")
                                                   .withStringFromValueFunction (&kelp::integerText));
    paramVantrelAmount = appendParameter<Float> (layout, ParameterID { "paramVantrelAmount", 1 }, "Vantrel Amount",
                                              Range (-1.0f, 1.0f), 0.0f,
                                              percentAttributes (&lumeno::signedPercentText).withAutomatable (false));

    for (int n = 0; n < numNotes; ++n)
        paramNoteEnable[(size_t) n] = appendParameter<Bool> (layout, ParameterID { "paramNoteEnable_" + juce::String (n), 1 },
                                                          "Enable note " + juce::String (MusicalNotes::sharpNames[(size_t) n]), true);

    const auto meta = juce::AudioParameterChoiceAttributes().withMeta (true);

    paramScaleRoot = appendParameter<Choice> (layout, ParameterID { "paramScaleRoot", 2 }, "Key",
                                           juce::StringArray { "C", "C#/Db", "D", "D#/Eb", "E", "F",
                                                               "F#/Gb", "G", "G#/Ab", "A", "A#/Bb", "B" },
                                           0, meta);
    paramScaleType = appendParameter<Choice> (layout, ParameterID { "paramScaleType", 2 }, "Scale",
                                           juce::StringArray { "Major", "Minor", "Harmonic Minor", "Major Pentatonic",
                                                               "Minor Pentatonic", "Chromatic", "Custom" },
                                           5, meta);
}

void LumenoAudioProcessor::buildGraph()
{
    // init() has parked the message thread already, when called off it.
    const juce::ScopedLock sl (getStateLock());

    graph.setName ("graph");

    // Nodes, each named right after it is added: the mappers take their parameter ids from
    // their targets' names, and the graph presets address the nodes by name.
    pitchPreLPF = addNode (graph, std::make_unique<kelp::IIRFilter>(), "pitchPreLPF");
    pitchPreHPF = addNode (graph, std::make_unique<kelp::IIRFilter>(), "pitchPreHPF");
    pitchDetector = addNode (graph, std::make_unique<PitchDetector2>(), "pitchDetector");
    pitchCorrectionBypasser = addNode (graph, std::make_unique<kelp::Graph> (2, 2), "pitchCorrectionBypasser");
    pitchCorrector = addNode (*pitchCorrectionBypasser, std::make_unique<PitchCorrector>(), "pitchCorrector");
    cycleAdjustPitchShifter = addNode (*pitchCorrectionBypasser, std::make_unique<CycleAdjustPitchShifter>(),
                                       "cycleAdjustPitchShifter");
    pitchCorrectionSignalCombiner = addNode (*pitchCorrectionBypasser, std::make_unique<PitchCorrectionSignalCombiner>(),
                                             "pitchCorrectionSignalCombiner");
    pitchShiftBypasser = addNode (graph, std::make_unique<kelp::Graph> (2, 2), "pitchShiftBypasser");
    psolaShifter = addNode (*pitchShiftBypasser, std::make_unique<PsolaShifter>(), "psolaShifter");
    pitchLookahead = addNode (graph, std::make_unique<PitchLookahead>(), "pitchLookahead");
    dryWetMixer = addNode (graph, std::make_unique<kelp::DryWetMixer>(), "dryWetMixer");
    vantrelKey = addNode (graph, std::make_unique<VantrelKey>(), "vantrelKey");
    notePlayer = addNode (graph, std::make_unique<NotePlayer>(), "notePlayer");

    const auto addMapper = [this] (juce::RangedAudioParameter* source, kelp::Processor* targetNode,
                                   juce::RangedAudioParameter* targetParameter, juce::int32 flags, const char* name)
    {
        juce::Array<kelp::ParamMapper::TargetParam> targets;
        targets.add ({ targetNode, targetParameter, flags });
        return addNode (graph, std::make_unique<kelp::ParamMapper> (source, targets), name);
    };

    mapperSpeed = addMapper (paramSpeed, pitchCorrector, pitchCorrector->getSpeedParameter(), 0, "mapperSpeed");
    mapperStrength = addMapper (paramStrength, pitchCorrector, pitchCorrector->getStrengthParameter(), 0, "mapperStrength");
    mapperHumanize = addMapper (paramHumanize, pitchCorrector, pitchCorrector->getHumanizeAmountParameter(),
                                kelp::ParamMapper::bipolarSkew, "mapperHumanize");
    mapperMix = addMapper (paramMix, dryWetMixer, dryWetMixer->getWetMixParameter(), 0, "mapperMix");
    mapperVantrelAmount = addMapper (paramVantrelAmount, vantrelKey, vantrelKey->getThresholdParameter(), 0,
                                     "mapperVantrelAmount");

    // Channels: audio on 0/1 everywhere; the detector's period tracks (0 correction, 1
    // shifting) enter the correction stage on 2/3, which hands the corrected shifting
    // period out on 3 to the look-ahead, whose output is the shifting stage's period on 2.
    auto& correction = *pitchCorrectionBypasser;
    auto& shifting = *pitchShiftBypasser;
    const auto in = graph.getInputNodeId();
    const auto out = graph.getOutputNodeId();

    graph.connectSeries ({ in, pitchPreLPF->nodeId, pitchPreHPF->nodeId, pitchDetector->nodeId });
    graph.connect (pitchDetector->nodeId, vantrelKey->nodeId, 0, 0, 1);
    graph.connectSeries ({ in, correction.nodeId, shifting.nodeId });
    graph.connect (pitchDetector->nodeId, correction.nodeId, 0, 2, 2);
    graph.connect (correction.nodeId, pitchLookahead->nodeId, 3, 0, 1);
    graph.connect (pitchLookahead->nodeId, shifting.nodeId, 0, 2, 1);

    correction.connect (correction.getInputNodeId(), cycleAdjustPitchShifter->nodeId, 0, 0, 2);
    correction.connect (correction.getInputNodeId(), pitchCorrector->nodeId, 2, 0, 1);
    correction.connect (pitchCorrector->nodeId, cycleAdjustPitchShifter->nodeId, 0, 2, 2);
    correction.connect (cycleAdjustPitchShifter->nodeId, correction.getOutputNodeId(), 0, 0, 2);
    correction.connect (correction.getInputNodeId(), pitchCorrectionSignalCombiner->nodeId, 3, 0, 1);
    correction.connect (pitchCorrector->nodeId, pitchCorrectionSignalCombiner->nodeId, 1, 1, 1);
    correction.connect (pitchCorrectionSignalCombiner->nodeId, correction.getOutputNodeId(), 0, 3, 1);

    shifting.connectSeries ({ shifting.getInputNodeId(), psolaShifter->nodeId, shifting.getOutputNodeId() });
    shifting.connect (shifting.getInputNodeId(), psolaShifter->nodeId, 2, 2, 1);

    graph.connect (correction.nodeId, dryWetMixer->nodeId, 0, 0, 2);
    graph.connect (shifting.nodeId, dryWetMixer->nodeId, 0, 2, 2);
    graph.connect (dryWetMixer->nodeId, out, 0, 0, 2);
    graph.connect (notePlayer->nodeId, out, 0, 0, 2);

    graph.setPresetTag ("Global");

    // Bring the nodes into line with the host parameters. The note switches, key and scale
    // type follow the scale, which setScale pushes last. The mode's reaction only queues
    // the mode change: it runs on the message thread once init has returned.
    const auto& parameters = getParameters();

    for (int index = 0; index < parameters.size(); ++index)
        if (! isNoteEnableIndex (index) && index != paramScaleRoot->getParameterIndex()
            && index != paramScaleType->getParameterIndex())
            parameterValueChanged (index, -1.0f);

    setScale (scale.load());
}

//==============================================================================
int LumenoAudioProcessor::maskForScale (int scaleType, int root, int customMask) noexcept
{
    if (scaleType == chromatic)
        return 0xFFF;

    if (! juce::isPositiveAndBelow (scaleType, (int) scaleTemplates.size()) || ! juce::isPositiveAndBelow (root, numNotes))
        return customMask & 0xFFF;

    const auto pattern = scaleTemplates[(size_t) scaleType];
    return ((pattern << root) | (pattern >> (numNotes - root))) & 0xFFF;
}

int LumenoAudioProcessor::getPitchShiftMode() const
{
    return paramPitchShiftMode->getIndex();
}

void LumenoAudioProcessor::setNodeSwitch (juce::AudioProcessorParameter& parameter, bool on)
{
    if (isOn (parameter) != on)
        parameter.setValueNotifyingHost (on ? 1.0f : 0.0f);
}

void LumenoAudioProcessor::setNodeNumber (juce::RangedAudioParameter& parameter, float plainValue)
{
    const auto& range = parameter.getNormalisableRange();
    const auto normalised = parameter.convertTo0to1 (juce::jlimit (range.start, range.end, plainValue));

    if (! juce::approximatelyEqual (parameter.getValue(), normalised))
        parameter.setValueNotifyingHost (normalised);
}

void LumenoAudioProcessor::parameterValueChanged (int parameterIndex, float)
{
    if (pitchCorrector == nullptr)   // before the graph exists
        return;

    const auto is = [parameterIndex] (const juce::AudioProcessorParameter* p) { return p->getParameterIndex() == parameterIndex; };
    const auto linked = isOn (*paramLinkPitchAndFormant);

    if (is (paramPitchCorrectionOn))
    {
        const juce::ScopedLock sl (getStateLock());
        setNodeSwitch (*pitchCorrectionBypasser->getBypassParameter(), ! isOn (*paramPitchCorrectionOn));
    }
    else if (is (paramPitchShiftOn))
    {
        const juce::ScopedLock sl (getStateLock());
        setNodeSwitch (*pitchShiftBypasser->getBypassParameter(),
                       isOn (*paramPitchShiftOn) ? getPitchShiftMode() == 2 : true);
    }
    else if (is (paramPitchShift))
    {
        // Only High Quality shifts the pitch; the other modes keep the shifter at 0, as a
        // mode change sets it.
        const juce::ScopedLock sl (getStateLock());
        setNodeNumber (*psolaShifter->getPitchShiftParameter(), getPitchShiftMode() == 1 ? paramPitchShift->get() : 0.0f);

        if (linked)
            setNodeNumber (*psolaShifter->getFormantShiftParameter(), paramPitchShift->get());
    }
    else if (is (paramFormantShift))
    {
        if (! linked)
        {
            const juce::ScopedLock sl (getStateLock());
            setNodeNumber (*psolaShifter->getFormantShiftParameter(), paramFormantShift->get());
        }
    }
    else if (is (paramLinkPitchAndFormant))
    {
        const juce::ScopedLock sl (getStateLock());
        setNodeNumber (*psolaShifter->getFormantShiftParameter(), linked ? paramPitchShift->get() : paramFormantShift->get());
    }
    else if (is (paramPitchReference))
    {
        const juce::ScopedLock sl (getStateLock());
        const auto hz = (double) paramPitchReference->get();
        pitchCorrector->setReferencePitch (hz);
        vantrelKey->setReferencePitch (hz);
        notePlayer->setReferencePitch (hz);
    }
    else if (is (paramPitchShiftMode))
    {
        const auto mode = getPitchShiftMode();
        enqueueStateChangeWithFade ([this, mode] { applyPitchShiftMode (mode); });
    }
    else if (is (paramScaleRoot) || is (paramScaleType))
    {
        changeScale (deferredPushOffTheMessageThread(), [this] (PackedScale current) -> std::optional<PackedScale>
        {
            if (! isScaleSyncOnForThisThread())
                return std::nullopt;

            const auto root = paramScaleRoot->getIndex();
            const auto type = paramScaleType->getIndex();
            return packScale (maskForScale (type, root, getNoteMask (current)), root, type);
        });
    }
    else if (isNoteEnableIndex (parameterIndex))
    {
        const auto note = parameterIndex - paramNoteEnable.front()->getParameterIndex();
        const auto on = isOn (*paramNoteEnable[(size_t) note]);

        changeScale (deferredPushOffTheMessageThread(), [this, note, on] (PackedScale current) -> std::optional<PackedScale>
        {
            const auto mask = getNoteMask (current);

            if (! isScaleSyncOnForThisThread() || (((mask >> note) & 1) != 0) == on)
                return std::nullopt;

            return packScale (mask ^ (1 << note), getRoot (current), custom);
        });
    }
}

//==============================================================================
class LumenoAudioProcessor::ScopedScaleSyncSuppression
{
public:
    explicit ScopedScaleSyncSuppression (LumenoAudioProcessor& p) : processor (p)
    {
        const juce::ScopedLock sl (processor.scaleLock);
        processor.beginScaleSyncSuppression();
    }

    ~ScopedScaleSyncSuppression()
    {
        const juce::ScopedLock sl (processor.scaleLock);
        processor.endScaleSyncSuppression();
    }

private:
    LumenoAudioProcessor& processor;
    JUCE_DECLARE_NON_COPYABLE (ScopedScaleSyncSuppression)
};

void LumenoAudioProcessor::beginScaleSyncSuppression()
{
    scaleSyncSuppressors.push_back (juce::Thread::getCurrentThreadId());
}

void LumenoAudioProcessor::endScaleSyncSuppression()
{
    const auto found = std::find (scaleSyncSuppressors.begin(), scaleSyncSuppressors.end(), juce::Thread::getCurrentThreadId());

    if (found != scaleSyncSuppressors.end())
        scaleSyncSuppressors.erase (found);
}

bool LumenoAudioProcessor::isScaleSyncOnForThisThread() const
{
    return scaleSyncFromParameters.load()
           && std::find (scaleSyncSuppressors.begin(), scaleSyncSuppressors.end(), juce::Thread::getCurrentThreadId())
                  == scaleSyncSuppressors.end();
}

LumenoAudioProcessor::ScalePush LumenoAudioProcessor::deferredPushOffTheMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread() ? ScalePush::now : ScalePush::deferred;
}

template <typename Compute>
void LumenoAudioProcessor::changeScale (ScalePush push, Compute&& compute)
{
    {
        const juce::ScopedLock sl (scaleLock);
        const std::optional<PackedScale> next = compute (scale.load());

        if (! next.has_value())
            return;

        scale = *next;
        ++scaleGeneration;

        if (push == ScalePush::now)
            beginScaleSyncSuppression();
    }

    if (push == ScalePush::deferred)
    {
        // Called inside the listener call of a key, scale type or note switch that another
        // thread changed (host automation): writing the other switches from here would take
        // their listener locks inside this one's, while the message thread may take them
        // the other way round. The corrector follows at once; the switches, from the
        // message thread.
        pushScaleToCorrector (scale.load());
        deferredScalePush.triggerAsyncUpdate();
        return;
    }

    // The writes below set off the parameters' reactions on this thread, which must not
    // rebuild the scale from a half-written set of switches: they are ignored until the
    // writes are done. Another thread's edits meanwhile still count.
    pushScaleToParameters();

    {
        const juce::ScopedLock sl (scaleLock);
        endScaleSyncSuppression();
    }

    scaleChangeBroadcaster.sendChangeMessage();
}

void LumenoAudioProcessor::pushDeferredScale()
{
    {
        const juce::ScopedLock sl (scaleLock);
        beginScaleSyncSuppression();
    }

    pushScaleToParameters();

    {
        const juce::ScopedLock sl (scaleLock);
        endScaleSyncSuppression();
    }

    scaleChangeBroadcaster.sendChangeMessage();
}

void LumenoAudioProcessor::pushScaleToCorrector (PackedScale target)
{
    if (pitchCorrector == nullptr)
        return;

    for (int n = 0; n < numNotes; ++n)
        setNodeSwitch (*pitchCorrector->getNoteEnableParameter (n),
                       keyDetectionActive.load() || ((getNoteMask (target) >> n) & 1) != 0);
}

void LumenoAudioProcessor::pushScaleToParameters()
{
    if (paramScaleRoot == nullptr || pitchCorrector == nullptr)   // before init
        return;

    for (;;)
    {
        PackedScale target;
        juce::uint32 generation;

        {
            const juce::ScopedLock sl (scaleLock);
            target = scale.load();
            generation = scaleGeneration;
        }

        setHostIndex (*paramScaleRoot, getRoot (target));
        setHostIndex (*paramScaleType, getScaleType (target));
        pushScaleToCorrector (target);

        for (int n = 0; n < numNotes; ++n)
            setHostIndex (*paramNoteEnable[(size_t) n], ((getNoteMask (target) >> n) & 1) != 0 ? 1 : 0);

        // Another thread that changed the scale meanwhile may have had its writes
        // overtaken by these: write the newest scale again.
        const juce::ScopedLock sl (scaleLock);

        if (generation == scaleGeneration)
            return;
    }
}

void LumenoAudioProcessor::setScale (const PackedScale& newScale)
{
    changeScale (ScalePush::now, [newScale] (PackedScale) -> std::optional<PackedScale> { return newScale; });
}

PackedScale LumenoAudioProcessor::scaleFromParameters() const
{
    const auto root = paramScaleRoot->getIndex();
    const auto type = paramScaleType->getIndex();
    int switches = 0;

    for (int n = 0; n < numNotes; ++n)
        if (isOn (*paramNoteEnable[(size_t) n]))
            switches |= 1 << n;

    return packScale (maskForScale (type, root, switches), root, type);
}

void LumenoAudioProcessor::setKeyDetectionActive (bool active)
{
    keyDetectionActive = active;

    if (active)
    {
        if (vantrelKey != nullptr)
            vantrelKey->resetHistogram();

        if (paramVantrelAmount != nullptr)
        {
            const auto& range = paramVantrelAmount->getNormalisableRange();
            const auto zero = paramVantrelAmount->convertTo0to1 (juce::jlimit (range.start, range.end, 0.0f));

            if (! juce::approximatelyEqual (static_cast<juce::AudioProcessorParameter*> (paramVantrelAmount)->getValue(), zero))
                paramVantrelAmount->setValueNotifyingHost (zero);
        }
    }

    setScale (scale.load());
}

void LumenoAudioProcessor::copyGroupStateFrom (PluginInstance& other)
{
    if (auto* lumeno = dynamic_cast<LumenoAudioProcessor*> (&other))
        setScale (lumeno->scale.load());
}

//==============================================================================
void LumenoAudioProcessor::applyPitchShiftMode (int mode)
{
    // Held for the whole change, as the audio thread holds it before it touches a node
    // parameter: the nodes' reactions take it inside their parameters' listener locks.
    // The audio thread is silent and away from the graph while a faded change runs.
    const juce::ScopedLock sl (getStateLock());

    switch (mode)
    {
        case 0:
        case 1:
            applyBackgroundPreset (mode == 0 ? "Lumeno-LowLatency" : "Lumeno-HQ");

            if (! getLatencyReporter().isReportingGraphLatency())
            {
                getLatencyReporter().setReportingGraphLatency (true);
                updateLatency (false);
            }
            break;

        case 2:
            if (getLatencyReporter().isReportingGraphLatency())
            {
                getLatencyReporter().setReportingGraphLatency (false);
                updateLatency (false);
            }

            applyBackgroundPreset ("Lumeno-Realtime");
            break;

        default:
            break;
    }

    setNodeNumber (*psolaShifter->getPitchShiftParameter(), mode == 1 ? paramPitchShift->get() : 0.0f);
    setNodeSwitch (*pitchShiftBypasser->getBypassParameter(), isOn (*paramPitchShiftOn) ? mode == 2 : true);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> LumenoAudioProcessor::createStateXml (StateXmlMode mode)
{
    auto xml = OrvoAudioProcessor::createStateXml (mode);

    if (mode == StateXmlMode::hostState)
    {
        const auto current = scale.load();
        kelp::removeChildrenIgnoringCase (*xml, "Scale");

        auto* element = xml->createNewChildElement ("Scale");
        element->setAttribute ("root", getRoot (current));
        element->setAttribute ("type", getScaleType (current));

        if (getScaleType (current) == custom)
            element->setAttribute ("notes", getNoteMask (current));
    }

    return xml;
}

void LumenoAudioProcessor::loadStateXml (const juce::XmlElement& xml, StateXmlMode mode)
{
    {
        // The key, scale type and note switches restored here describe the scale of the
        // state; let none of them rebuild the scale on its own (edits that other threads
        // make meanwhile still do).
        const ScopedScaleSyncSuppression suppression (*this);
        OrvoAudioProcessor::loadStateXml (xml, mode);
    }

    if (mode == StateXmlMode::preset)
        return;

    const auto* element = kelp::findChildIgnoringCase (xml, "Scale");

    if (element == nullptr)
    {
        // Older or foreign states: the restored switches are all there is.
        setScale (scaleFromParameters());
        return;
    }

    auto root = (int) (juce::uint8) kelp::atoiSaturating (element->getStringAttribute ("root"));
    auto type = (int) (juce::uint8) kelp::atoiSaturating (element->getStringAttribute ("type"));

    if (root >= numNotes)
        root = 0;

    if (type >= numScaleTypes)
        type = chromatic;

    const auto notes = kelp::atoiSaturating (element->getStringAttribute ("notes")) & 0xFFF;
    setScale (packScale (maskForScale (type, root, notes), root, type));
}

//==============================================================================
bool LumenoAudioProcessor::isNoteEnableIndex (int parameterIndex) const
{
    const auto* first = paramNoteEnable.front();
    const auto* last = paramNoteEnable.back();

    return first != nullptr && last != nullptr
           && parameterIndex >= first->getParameterIndex()
           && parameterIndex <= last->getParameterIndex();
}

bool LumenoAudioProcessor::isParameterSavedInPreset (int parameterIndex) const
{
    const std::initializer_list<const juce::AudioProcessorParameter*> notInPresets {
        paramScaleDisplayFlats, paramPitchShiftMode, paramPitchReference,
        paramVantrelAmount, paramScaleRoot, paramScaleType
    };

    for (const auto* p : notInPresets)
        if (hasIndex (p, parameterIndex))
            return false;

    return ! isNoteEnableIndex (parameterIndex);
}

bool LumenoAudioProcessor::isParameterLinkedInGroup (int parameterIndex) const
{
    const std::initializer_list<const juce::AudioProcessorParameter*> notLinked {
        paramScaleDisplayFlats, paramVantrelAmount, paramScaleRoot, paramScaleType
    };

    for (const auto* p : notLinked)
        if (hasIndex (p, parameterIndex))
            return false;

    return ! isNoteEnableIndex (parameterIndex);
}
