#pragma once

#include "processor/AppliedShifts.h"
#include "processor/LumenoNodes.h"
#include "processor/LumenoParameters.h"
#include "processor/OrvoAudioProcessor.h"
#include "processor/PackedScale.h"
#include "processor/ScaleSynchroniser.h"

/*  The product's processor: one plug-in instance.

    Its parts: the host parameters (LumenoParameters, which says which of them presets
    hold and groups link), the graph (LumenoNodes, built once by init), the scale and the
    switches that follow it (ScaleSynchroniser). This class routes the host parameters to
    the nodes: five mappers turn Transition, Strength, Sustain, Mix and the key detection
    amount into node parameters on their own; the other host parameters reach their nodes
    through parameterValueChanged.

    Pitch-shift modes (PitchShiftMode) differ in node settings held in three embedded
    graph presets; a mode change is queued under the state-change fade and applies the
    mode's preset. Realtime reports no latency to the host.

    Threads: construction and init on the creating thread; the membership tests read only
    parameter indexes and may be called from any thread. parameterValueChanged runs on
    whatever thread changed a host parameter; writes into node parameters are made under
    the state lock (taken before the node parameter's own listener lock, as the audio
    thread does). setScale, setKeyDetectionActive and copyGroupStateFrom may run on any
    thread; the scale's change message arrives on the message thread.
*/
class LumenoAudioProcessor : public OrvoAudioProcessor
{
public:
    LumenoAudioProcessor() = default;
    ~LumenoAudioProcessor() override;

    /** A ResizableEditor around the product's editor, its creation sequence run. Defined
        with the editor (editor/), the folder above this one. Message thread. */
    juce::AudioProcessorEditor* createEditor() override;

    void createParameterLayout (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override;
    void buildGraph() override;

    bool isParameterSavedInPreset (int parameterIndex) const override;
    bool isParameterLinkedInGroup (int parameterIndex) const override;

    /** Routes a host parameter change to the nodes; the value passed is not used. */
    void parameterValueChanged (int parameterIndex, float newValue) override;

    /** Copies the other processor's scale when it is a LumenoAudioProcessor. */
    void copyGroupStateFrom (PluginInstance& other) override;

    /** Adds the "Scale" element in the host's form. */
    std::unique_ptr<juce::XmlElement> createStateXml (StateXmlMode mode) override;

    /** Restores parameters without letting them rebuild the scale, then, in the host's
        form, the scale from its "Scale" element (or, without one, from the restored key,
        scale type and note switches). */
    void loadStateXml (const juce::XmlElement& xml, StateXmlMode mode) override;

    /** Makes newScale the current scale, brings the key, scale type and note switches (of
        the host and of the corrector) into line and sends the change message. Root 0..11
        and type 0..6 only. Any thread. */
    void setScale (const PackedScale& newScale);

    /** Starts or ends key detection: while it runs the corrector corrects to all twelve
        notes; starting it clears the detector's histogram and the detection amount. */
    void setKeyDetectionActive (bool active);

    //==============================================================================
    /** The host parameters 1 to 27; set by init. */
    const LumenoParameters& getHostParameters() const noexcept { return hostParameters; }

    /** The graph's nodes; set by init. */
    const LumenoNodes& getNodes() const noexcept { return nodes; }

    /** The pitch and formant shifts the shifter takes in a mode, from the host parameters
        as they stand (AppliedShifts). Any thread. */
    AppliedShifts getAppliedShifts (PitchShiftMode mode) const;
    AppliedShifts getAppliedShifts() const { return getAppliedShifts (hostParameters.getPitchShiftMode()); }

    PackedScale getScale() const noexcept { return scaleSynchroniser.getScale(); }
    bool isKeyDetectionActive() const noexcept { return scaleSynchroniser.isKeyDetectionActive(); }
    bool isScaleSyncFromParameters() const noexcept { return scaleSynchroniser.isSyncingFromParameters(); }

    /** Sends a change message after every change of the scale, on the message thread. */
    juce::ChangeBroadcaster& getScaleChangeBroadcaster() noexcept { return scaleChangeBroadcaster; }

private:
    /** The mode change queued by a change of the pitch-shift mode: applies the mode's
        graph preset, the latency reporting, the shifter's pitch and the shifting stage's
        bypass. Message thread, under the state lock. */
    void applyPitchShiftMode (PitchShiftMode mode);

    juce::ChangeBroadcaster scaleChangeBroadcaster;
    LumenoParameters hostParameters;
    LumenoNodes nodes;
    ScaleSynchroniser scaleSynchroniser { hostParameters, scaleChangeBroadcaster };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumenoAudioProcessor)
};
