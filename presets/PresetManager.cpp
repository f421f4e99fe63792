#include "presets/PresetManager.h"

#include "graph/AsyncSafe.h"
#include "processor/OrvoAudioProcessor.h"

#include <cmath>

namespace
{
bool isMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

PresetEntry makeDefaultEntry()
{
    PresetEntry entry;
    entry.id = PresetManager::defaultPresetId;
    entry.group = "Factory Presets";
    entry.name = "Default";
    entry.isBuiltIn = true;
    entry.author = "Vesk Audio";
    return entry;
}
} // namespace

PresetManager::PresetManager (OrvoAudioProcessor& owner)
    : processor (owner),
      parameterBaseline ((size_t) owner.getParameters().size())
{
    for (const auto& folder : processor.getIgnoredPresetFolders())
        ignoredFolders.add (juce::File (folder));

    presets.add (makeDefaultEntry());
    groupNames.add ("Factory Presets");
    groupNames.add ("User Presets");

    currentPresetId = defaultPresetId;
    presetIsModified = false;
    retakeBaseline();

    processor.addListener (this);
}

PresetManager::~PresetManager()
{
    processor.removeListener (this);
    masterReference.clear();
}

//==============================================================================
PresetEntry PresetManager::getPresetEntry (int id) const
{
    for (const auto& entry : presets)
        if (entry.id == id)
            return entry;

    return {};
}

PresetEntry PresetManager::findPreset (const juce::String& group, const juce::String& name) const
{
    for (const auto& entry : presets)
    {
        if (group.isEmpty() ? (! entry.isQuickLoad && entry.name.equalsIgnoreCase (name))
                            : (entry.group.equalsIgnoreCase (group) && entry.name.equalsIgnoreCase (name)))
            return entry;
    }

    return {};
}

void PresetManager::setCurrentPresetWithoutChangingParameters (int id, bool modified)
{
    if (getPresetEntry (id).id == 0)
        return;

    currentPresetId = id;
    presetIsModified = modified;

    if (! modified)
        retakeBaseline();

    if (isMessageThread())
        notifyCurrentPreset();
    else
        kelp::callAsyncSafe (this, [] (PresetManager* manager) { manager->notifyCurrentPreset(); });
}

void PresetManager::setPresetIsModified()
{
    if (isLoadingPreset.load() || presetIsModified.exchange (true))
        return;

    kelp::callAsyncSafe (this, [] (PresetManager* manager)
    {
        manager->listeners.call ([] (PresetChangeListener& l) { l.presetModifiedChanged (true); });
    });
}

//==============================================================================
void PresetManager::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    if (isLoadingPreset.load() || presetIsModified.load())
        return;

    if (! processor.isParameterSavedInPreset (parameterIndex))
        return;

    const auto baseline = juce::isPositiveAndBelow (parameterIndex, (int) parameterBaseline.size())
                              ? parameterBaseline[(size_t) parameterIndex].load()
                              : 0.0f;

    if (std::abs (newValue - baseline) <= 1.0e-5f)
        return;

    setPresetIsModified();
}

void PresetManager::retakeBaseline()
{
    const auto& parameters = processor.getParameters();

    for (size_t i = 0; i < parameterBaseline.size(); ++i)
        parameterBaseline[i] = (int) i < parameters.size() ? parameters.getUnchecked ((int) i)->getValue() : 0.0f;
}

void PresetManager::notifyCurrentPreset()
{
    const auto entry = getPresetEntry (currentPresetId.load());
    const auto modified = presetIsModified.load();

    listeners.call ([&entry] (PresetChangeListener& l) { l.currentPresetChanged (entry); });
    listeners.call ([modified] (PresetChangeListener& l) { l.presetModifiedChanged (modified); });
}
