#pragma once

#include "presets/InstanceGroupManager.h"
#include "presets/PresetManager.h"
#include "processor/LumenoAudioProcessor.h"

#include <vector>

/*  Tells a fuzz harness (state, preset folders) whether anything that goes into the processor's saved state may have
    changed since it last looked: the parameters' state tree (its listener hears every change
    below it, and its replacement), the parameter values (which reach the tree only later),
    the scale, the current preset with its modified flag, and the instance group. Saving the
    state and parsing it back is most of an input's time, while most inputs are refused and
    change nothing; an unchanged state would save the same bytes.

    Message thread, like the harness. */
class SavedStateChangeDetector : private juce::ValueTree::Listener
{
public:
    explicit SavedStateChangeDetector (LumenoAudioProcessor& p) : processor (p)
    {
        processor.getParameterState()->state.addListener (this);
    }

    ~SavedStateChangeDetector() override { processor.getParameterState()->state.removeListener (this); }

    /** Whether anything may have changed since the last call (true the first time). */
    bool hasChanged()
    {
        auto now = capture();
        const auto changed = treeChanged || now != last;
        last = std::move (now);
        treeChanged = false;
        return changed;
    }

private:
    struct Capture
    {
        std::vector<float> values;
        juce::uint32 scale = 0;
        int presetId = 0, group = -1;
        bool modified = false;

        bool operator!= (const Capture& other) const
        {
            return values != other.values || scale != other.scale || presetId != other.presetId
                   || group != other.group || modified != other.modified;
        }
    };

    Capture capture() const
    {
        Capture c;

        for (auto* parameter : processor.getParameters())
            c.values.push_back (parameter->getValue());

        c.scale = processor.getScale();
        c.group = InstanceGroupManager::getInstance()->getGroupIndex (&processor);

        if (processor.getPresetManager() != nullptr)
        {
            c.presetId = processor.getPresetManager()->getCurrentPresetId();
            c.modified = processor.getPresetManager()->isPresetModified();
        }

        return c;
    }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { treeChanged = true; }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { treeChanged = true; }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { treeChanged = true; }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { treeChanged = true; }
    void valueTreeParentChanged (juce::ValueTree&) override { treeChanged = true; }
    void valueTreeRedirected (juce::ValueTree&) override { treeChanged = true; }

    LumenoAudioProcessor& processor;
    Capture last;
    bool treeChanged = true;
};
