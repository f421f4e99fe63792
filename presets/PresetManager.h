#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

class OrvoAudioProcessor;

/*  One preset known to a PresetManager. Ids are valid only within the manager that gave
    them: 1 is the built-in "Default", files get 1000 upward, 0 means no entry. */
struct PresetEntry
{
    int id = 0;
    juce::String group;
    bool isUser = false;
    juce::String name;
    bool isBuiltIn = true;
    bool isQuickLoad = false;
    bool isFavorite = false;
    juce::String path;
    juce::String author;
    juce::StringArray tags;
};

/*  Told when the current preset, its modified flag or the preset list change; always on
    the message thread. A listener removes itself in its own destructor. */
class PresetChangeListener
{
public:
    virtual ~PresetChangeListener() = default;

    virtual void currentPresetChanged (const PresetEntry&) {}
    virtual void presetModifiedChanged (bool) {}
    virtual void presetListChanged() {}
    virtual void quickLoadChanged() {}
};

/*  The instance's preset list and current preset.

    The list starts with the built-in "Default" entry (group "Factory Presets"), which is
    current and not modified after construction. Every parameter's normalised value is kept
    as a baseline; a change that moves a parameter saved in presets more than 1e-5 from its
    baseline marks the current preset modified, once, and posts presetModifiedChanged.

    Threads: lists, ids and listeners belong to the message thread (and the constructing
    and destroying thread). audioProcessorParameterChanged runs on whatever thread changed
    the parameter, the audio thread included: it reads only atomics and allocates only on
    the change that sets the flag. setCurrentPresetWithoutChangingParameters may be called
    from the host's state-restore thread; it then posts its notification. Posted
    notifications do nothing once the manager is gone.
*/
class PresetManager : public juce::AudioProcessorListener
{
public:
    static constexpr int defaultPresetId = 1;

    explicit PresetManager (OrvoAudioProcessor& owner);
    ~PresetManager() override;

    //==============================================================================
    const juce::Array<PresetEntry>& getPresets() const noexcept { return presets; }
    const juce::StringArray& getGroupNames() const noexcept    { return groupNames; }

    int getCurrentPresetId() const noexcept { return currentPresetId.load(); }
    bool isPresetModified() const noexcept  { return presetIsModified.load(); }

    /** A copy of the entry with that id, or the empty entry (id 0). */
    PresetEntry getPresetEntry (int id) const;

    /** The first entry whose group and name equal the given ones, ignoring case; with an
        empty group, the first non-Quick-Load entry of that name. The empty entry if none. */
    PresetEntry findPreset (const juce::String& group, const juce::String& name) const;

    /** Makes a listed entry current with the given flag, without touching any parameter;
        when not modified, the current values become the baseline. Does nothing for an
        unknown id. */
    void setCurrentPresetWithoutChangingParameters (int id, bool modified);

    /** Marks the current preset modified and posts the notification, unless it already is
        or a preset is being applied. Any thread. */
    void setPresetIsModified();

    void addListener (PresetChangeListener* listener)    { listeners.add (listener); }
    void removeListener (PresetChangeListener* listener) { listeners.remove (listener); }

    //==============================================================================
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}

private:
    void retakeBaseline();
    void notifyCurrentPreset();

    OrvoAudioProcessor& processor;
    juce::Array<PresetEntry> presets;
    juce::StringArray groupNames;
    std::atomic<int> currentPresetId { defaultPresetId };
    // One slot per parameter, fixed at construction; read on the thread of each change.
    std::vector<std::atomic<float>> parameterBaseline;
    std::atomic<bool> presetIsModified { false };
    juce::Array<juce::File> ignoredFolders;
    juce::ListenerList<PresetChangeListener> listeners;
    std::atomic<bool> isLoadingPreset { false };
    int nextPresetId = 1000;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
