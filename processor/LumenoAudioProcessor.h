#pragma once

#include "processor/OrvoAudioProcessor.h"

#include <array>
#include <atomic>
#include <optional>
#include <vector>

namespace kelp
{
class IIRFilter;
class ParamMapper;
class DryWetMixer;
} // namespace kelp

class PitchDetector2;
class PitchCorrector;
class CycleAdjustPitchShifter;
class PitchCorrectionSignalCombiner;
class PitchLookahead;
class PsolaShifter;
class VantrelKey;
class NotePlayer;

/** The packed scale word: note mask in bits 0..11 (bit n = pitch class n, C = 0; absolute,
    already rotated by the root), root 0..11 in bits 16..23, scale type 0..6 in bits 24..31
    (Major, Minor, Harmonic Minor, Major Pentatonic, Minor Pentatonic, Chromatic, Custom). */
using PackedScale = juce::uint32;

/*  The product's processor: one plug-in instance.

    Host parameters, in index order (index 0, "globalEnable", is the framework's):
      1 paramScaleDisplayFlats  2 paramPitchCorrectionOn  3 paramSpeed  4 paramStrength
      5 paramHumanize  6 paramPitchShiftOn  7 paramPitchShiftMode  8 paramPitchShift
      9 paramFormantShift  10 paramLinkPitchAndFormant  11 paramMix  12 paramPitchReference
      13 paramVantrelAmount  14..25 paramNoteEnable_0..11  26 paramScaleRoot  27 paramScaleType
    Presets hold neither the display of flats, the shift mode, the reference pitch, the key
    detection amount, the note switches nor the key and scale; an instance group keeps all
    of them equal except the display of flats, the key detection amount, the note switches
    and the key and scale.

    The graph (built once by init): the input goes through two analysis filters to the
    pitch detector, whose two period tracks drive the correction sub-graph (corrector,
    cycle-adjust shifter, signal combiner) and, through the look-ahead, the shifting
    sub-graph (PSOLA shifter); the dry/wet mixer blends corrected (dry) and shifted (wet)
    audio to the output, where the note player adds its tones; the key detector listens to
    the correction track. Five mappers turn Transition, Strength, Sustain, Mix and the key
    detection amount into node parameters; the other host parameters reach their nodes
    through parameterValueChanged. The node pointers stay null until init.

    Pitch-shift modes ("Low Latency", "High Quality", "Realtime") differ in node settings
    held in three embedded graph presets; a mode change is queued under the state-change
    fade and applies the mode's preset. Realtime reports no latency to the host.

    The scale: `scale` is what the corrector snaps to; the key, scale type and twelve note
    switches among the host parameters follow it, and editing them changes it. scaleLock
    guards every read-modify-write of the word and the sync bookkeeping, never a callout;
    the parameter writes that follow a change are repeated until no other change came in
    meanwhile, so overlapping changes from several threads end with every switch equal to
    the final scale and the sync flag back on.

    Threads: construction and init on the creating thread; the membership tests read only
    parameter indexes and may be called from any thread. parameterValueChanged runs on
    whatever thread changed a host parameter; writes into node parameters are made under
    stateLock (taken before the node parameter's own listener lock, as the audio thread
    does). setScale, setKeyDetectionActive and copyGroupStateFrom may run on any thread;
    the scale's change message arrives on the message thread. A key, scale type or note
    switch changed off the message thread (host automation) changes the scale and the
    corrector at once and brings the other switches into line from the message thread:
    only the message thread ever writes one host parameter inside another's listener call,
    so their listener locks are never taken in opposite orders.
*/
class LumenoAudioProcessor : public OrvoAudioProcessor
{
public:
    static constexpr PackedScale initialScale = 0x05000FFF;   // Chromatic, root C, all notes
    static constexpr int numNotes = 12;

    enum ScaleType
    {
        major = 0,
        minor,
        harmonicMinor,
        majorPentatonic,
        minorPentatonic,
        chromatic,
        custom,
        numScaleTypes
    };

    /** Bit i: the note i semitones above the root, for Major .. Minor Pentatonic. */
    static constexpr std::array<int, 5> scaleTemplates { 0xAB5, 0x5AD, 0x9AD, 0x295, 0x4A9 };

    static constexpr PackedScale packScale (int noteMask, int root, int scaleType) noexcept
    {
        return ((PackedScale) noteMask & 0xFFFu) | (((PackedScale) root & 0xFFu) << 16) | (((PackedScale) scaleType & 0xFFu) << 24);
    }

    static constexpr int getNoteMask (PackedScale s) noexcept  { return (int) (s & 0xFFFu); }
    static constexpr int getRoot (PackedScale s) noexcept      { return (int) ((s >> 16) & 0xFFu); }
    static constexpr int getScaleType (PackedScale s) noexcept { return (int) ((s >> 24) & 0xFFu); }

    /** The mask of a scale type at a root: the template rotated left by the root for the
        named scales, every note for Chromatic, `customMask` for Custom (and other types). */
    static int maskForScale (int scaleType, int root, int customMask) noexcept;

    LumenoAudioProcessor() { scaleSyncSuppressors.reserve (8); }
    ~LumenoAudioProcessor() override;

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
    juce::ChangeBroadcaster scaleChangeBroadcaster;

    kelp::IIRFilter* pitchPreLPF = nullptr;
    kelp::IIRFilter* pitchPreHPF = nullptr;
    PitchDetector2* pitchDetector = nullptr;
    PitchCorrector* pitchCorrector = nullptr;
    CycleAdjustPitchShifter* cycleAdjustPitchShifter = nullptr;
    PitchCorrectionSignalCombiner* pitchCorrectionSignalCombiner = nullptr;
    PitchLookahead* pitchLookahead = nullptr;
    PsolaShifter* psolaShifter = nullptr;
    VantrelKey* vantrelKey = nullptr;
    kelp::Graph* pitchCorrectionBypasser = nullptr;
    kelp::Graph* pitchShiftBypasser = nullptr;
    NotePlayer* notePlayer = nullptr;
    kelp::DryWetMixer* dryWetMixer = nullptr;

    kelp::ParamMapper* mapperSpeed = nullptr;
    kelp::ParamMapper* mapperStrength = nullptr;
    kelp::ParamMapper* mapperHumanize = nullptr;
    kelp::ParamMapper* mapperMix = nullptr;
    kelp::ParamMapper* mapperVantrelAmount = nullptr;

    juce::AudioParameterBool* paramScaleDisplayFlats = nullptr;
    juce::AudioParameterBool* paramPitchCorrectionOn = nullptr;
    juce::AudioParameterFloat* paramSpeed = nullptr;
    juce::AudioParameterFloat* paramStrength = nullptr;
    juce::AudioParameterFloat* paramHumanize = nullptr;
    juce::AudioParameterBool* paramPitchShiftOn = nullptr;
    juce::AudioParameterChoice* paramPitchShiftMode = nullptr;
    juce::AudioParameterFloat* paramPitchShift = nullptr;
    juce::AudioParameterFloat* paramFormantShift = nullptr;
    juce::AudioParameterBool* paramLinkPitchAndFormant = nullptr;
    juce::AudioParameterFloat* paramMix = nullptr;
    juce::AudioParameterFloat* paramPitchReference = nullptr;
    juce::AudioParameterFloat* paramVantrelAmount = nullptr;
    std::array<juce::AudioParameterBool*, numNotes> paramNoteEnable {};
    juce::AudioParameterChoice* paramScaleRoot = nullptr;
    juce::AudioParameterChoice* paramScaleType = nullptr;

    std::atomic<PackedScale> scale { initialScale };
    /** While on, editing the key, scale type or a note switch rebuilds the scale. The
        processor's own writes of those switches are kept from doing so per thread (see
        beginScaleSyncSuppression), so nothing here turns it off. */
    std::atomic<bool> scaleSyncFromParameters { true };
    std::atomic<bool> keyDetectionActive { false };

private:
    /** Whether the index is one of the twelve note switches. */
    bool isNoteEnableIndex (int parameterIndex) const;

    /** The mode change queued by a change of the pitch-shift mode: applies the mode's
        graph preset, the latency reporting, the shifter's pitch and the shifting stage's
        bypass. Message thread, under stateLock. */
    void applyPitchShiftMode (int mode);

    int getPitchShiftMode() const;

    /** The scale that the key, scale type and note switches describe. */
    PackedScale scaleFromParameters() const;

    enum class ScalePush { now, deferred };

    /** `deferred` when called off the message thread: see changeScale. */
    static ScalePush deferredPushOffTheMessageThread();

    /** Under scaleLock, computes the next scale from the current one (no value: leave it);
        then brings the parameters into line and sends the change message, at once or, for
        a deferred push, the corrector at once and the rest from the message thread. */
    template <typename Compute>
    void changeScale (ScalePush push, Compute&& compute);

    void pushScaleToParameters();
    void pushScaleToCorrector (PackedScale target);
    void pushDeferredScale();

    /** While a thread writes the switches itself (a push, a state restore), their reactions
        on that thread must not rebuild the scale; edits made by other threads meanwhile
        must. So the suppression is held per thread, not in the shared flag, which a
        suppression on one thread would turn off for all. Under scaleLock. */
    void beginScaleSyncSuppression();
    void endScaleSyncSuppression();
    bool isScaleSyncOnForThisThread() const;

    class ScopedScaleSyncSuppression;

    /** A node's switch and number, written only when they differ. */
    static void setNodeSwitch (juce::AudioProcessorParameter& parameter, bool on);
    static void setNodeNumber (juce::RangedAudioParameter& parameter, float plainValue);

    juce::CriticalSection scaleLock;
    std::vector<juce::Thread::ThreadID> scaleSyncSuppressors;   // under scaleLock; a thread per hold
    juce::uint32 scaleGeneration = 0;     // under scaleLock

    struct DeferredScalePush : juce::AsyncUpdater
    {
        explicit DeferredScalePush (LumenoAudioProcessor& p) : processor (p) {}
        ~DeferredScalePush() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { processor.pushDeferredScale(); }
        LumenoAudioProcessor& processor;
    };

    DeferredScalePush deferredScalePush { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumenoAudioProcessor)
};
