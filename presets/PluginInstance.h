#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class PresetManager;

/** Which form of the state document createStateXml writes and loadStateXml reads. */
enum class StateXmlMode : int
{
    hostState = 0, // the host's saved state: with "PRESET", "INSTANCEGROUP" and the product's own elements
    preset = 1     // preset file bodies, preset loads and the undo snapshots of preset loads
};

/*  One plug-in instance as the preset manager, the instance groups and the undoable
    actions reach it: its parameters, its state document in both forms, its rules for
    presets and groups, and its faded state changes. The framework processor implements
    it, so this folder never depends on the processor's own.

    A parameter is named by its index in getAudioProcessor().getParameters(). Unless a
    function says otherwise it is called on the message thread (or the host's state
    thread). The instance can be weakly referenced; the reference reads null from the
    start of its teardown on.
*/
class PluginInstance
{
public:
    virtual ~PluginInstance() = default;

    /** The processor itself: its parameter list, in index order, and its listeners. */
    virtual juce::AudioProcessor& getAudioProcessor() noexcept = 0;

    /** The instance's preset manager; null before the instance is initialised. */
    virtual PresetManager* getPresetManager() noexcept = 0;

    //==============================================================================
    /** The parameter state as a document of the given form. */
    virtual std::unique_ptr<juce::XmlElement> createStateXml (StateXmlMode mode) = 0;

    /** Applies a document of the given form. In preset form, parameters that presets do
        not load keep their current values; in host form the preset selection and the
        instance group follow the document as well. */
    virtual void loadStateXml (const juce::XmlElement& xml, StateXmlMode mode) = 0;

    /** Sets every parameter that presets load back to its default, notifying listeners. */
    virtual void resetParametersToDefaults() = 0;

    /** Whether presets store the parameter with that index. Any thread; reads no values. */
    virtual bool isParameterSavedInPreset (int parameterIndex) const = 0;

    /** Whether a preset load applies the parameter. Any thread. */
    virtual bool isParameterLoadedFromPreset (int parameterIndex) const = 0;

    /** Whether preset loads (and their undo) run as faded state changes. */
    virtual bool shouldFadeOnPresetLoad() const = 0;

    /** Folders whose preset files the preset manager ignores. */
    virtual juce::StringArray getIgnoredPresetFolders() const = 0;

    //==============================================================================
    /** Whether the parameter stays equal across the instance's group. Any thread. */
    virtual bool isParameterLinkedInGroup (int parameterIndex) const = 0;

    /** Takes the group state (beyond parameters) of the group member being joined. Must
        not take the other instance's state lock: see InstanceGroupManager. */
    virtual void copyGroupStateFrom (PluginInstance& other) = 0;

    //==============================================================================
    /** Queues a change of the processing state to run on the message thread while the
        output is faded out (at once there when no audio runs). Any thread. */
    virtual void enqueueStateChangeWithFade (std::function<void()> change) = 0;

protected:
    /** Makes every weak reference to the instance read null; called first thing in the
        implementation's teardown. */
    void detachWeakReferences() noexcept { masterReference.clear(); }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginInstance)
};
