#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

/*  A small LV2 host on lilv (the copy inside JUCE's hosting module), for what JUCE's own
    LV2 host hides: it reads the bundle's description as any lilv host does, and hears the
    plug-in's parameter values only from the patch:Set events that the plug-in writes on its
    output atom port, starting from nothing, as a host that keeps no values of its own.
    Single-threaded apart from the URID map, which the plug-in may call from its own
    threads. */
class Lv2TestHost
{
public:
    /** Loads the bundle folder and finds the plug-in with that URI. */
    Lv2TestHost (const juce::File& bundle, const juce::String& pluginUri);
    ~Lv2TestHost();

    /** Empty when the plug-in was found. */
    juce::String getError() const { return error; }

    /** The plug-in's patch:writable parameters, as URIs. */
    juce::StringArray getParameterUris() const;

    /** A number the description gives the subject for the predicate (lv2:default ...). */
    std::optional<float> getNumber (const juce::String& subjectUri, const juce::String& predicateUri) const;

    struct ScalePoint
    {
        juce::String label;
        float value;
    };

    /** The URIs of the bundle's presets for the plug-in. */
    juce::StringArray getPresetUris() const;

    /** The parameter's lv2:scalePoint entries, in no particular order. */
    std::vector<ScalePoint> getScalePoints (const juce::String& parameterUri) const;

    class Instance;

    /** Instantiates the plug-in; null (with getError set) when it refuses. */
    std::unique_ptr<Instance> instantiate (double sampleRate, int blockSize);

    uint32_t map (const std::string& uri);
    std::string unmap (uint32_t urid);

private:
    struct Lilv;
    std::unique_ptr<Lilv> lilv;
    juce::String error;

    std::mutex mapLock;
    std::unordered_map<std::string, uint32_t> uridsByUri;
    std::deque<std::string> urisByUrid { "" };   // a deque: unmapped strings stay where they are
};

/** One instance with its ports connected: silence in, the output events read after each
    run. */
class Lv2TestHost::Instance
{
public:
    ~Instance();

    void activate();
    void deactivate();

    /** Sends a patch:Set with the next run, as a host's control does. */
    void set (const juce::String& parameterUri, float value);

    /** Runs one block; returns how many patch:Set events the plug-in wrote in it. */
    int run();

    /** Every value heard so far, by parameter URI: the last one heard for each. */
    const std::map<juce::String, float>& getHeardValues() const { return heard; }
    void forgetHeardValues() { heard.clear(); }

    /** The whole state, as a host writes it into a session file (lilv's Turtle). */
    std::string saveState();
    /** Restores a state that saveState wrote. */
    bool restoreState (const std::string& saved);
    /** Loads one of the bundle's presets, as a host's preset menu does. */
    bool loadPreset (const juce::String& presetUri);

private:
    friend class Lv2TestHost;
    Instance (Lv2TestHost& owner, void* lilvInstance, int blockSize);

    void connectPorts();
    void writeInput();
    int readOutput();

    Lv2TestHost& host;
    void* instance;
    const int blockSize;

    std::vector<std::vector<float>> audio;
    std::vector<float> controls;
    std::vector<uint64_t> atomIn, atomOut;   // 64-bit aligned, as atoms are
    std::map<juce::String, float> pendingSets;
    std::map<juce::String, float> heard;
};
