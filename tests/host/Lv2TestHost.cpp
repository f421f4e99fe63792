/*
 * Loads an LV2 bundle through lilv, answers questions about its description and runs the plug-in
 * one block at a time. The constructor fills a Lilv struct with the world, the plug-in and the
 * host features; instantiate adds the options and returns an Instance that refers back to the
 * host, so the host must outlive it. Within an Instance, set only queues a value: run writes the
 * queue into the input atom buffer, lets the plug-in process, then decodes the output buffer into
 * the heard values. Options, events and saved state share one URID map, so their numbers agree.
 */
#include "Lv2TestHost.h"

#include <juce_lv2_config.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wzero-as-null-pointer-constant", "-Wcast-align", "-Wsign-conversion",
                                     "-Wconversion", "-Wold-style-cast", "-Wuseless-cast")
extern "C"
{
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cmath>

namespace
{
// Size in bytes of each atom buffer, 65536, which the plug-in is also told as the sequence size
// option.
constexpr size_t atomBufferBytes = 1 << 16;

// Copies the node's text, so the node may be freed afterwards; a null node gives an empty string.
juce::String textOf (const LilvNode* node)
{
    return node != nullptr ? juce::String::fromUTF8 (lilv_node_as_string (node)) : juce::String();
}
} // namespace

//==============================================================================
struct Lv2TestHost::Lilv
{
    // Owned here and freed in the destructor. The plug-in pointer below is borrowed from the world
    // and is never freed by itself.
    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;

    // The features below hold the addresses of these members, so this struct has to stay where it
    // was built; the host keeps it behind a unique_ptr.
    LV2_URID_Map mapFeatureData {};
    LV2_URID_Unmap unmapFeatureData {};
    int32_t maxBlockLength = 0, sequenceSize = (int32_t) atomBufferBytes;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature { LV2_URID__map, &mapFeatureData };
    LV2_Feature unmapFeature { LV2_URID__unmap, &unmapFeatureData };
    // Its data stays null until instantiate has built the options array.
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    // Promises that no run exceeds the announced maximum block length. Instance::run keeps to this
    // by passing the same block size each time.
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // LV2 feature lists end with a null pointer, hence five slots for four features.
    const LV2_Feature* features[5] { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    ~Lilv() { lilv_world_free (world); }

    // The caller owns the returned node and must release it with lilv_node_free.
    LilvNode* uri (const juce::String& text) const { return lilv_new_uri (world, text.toRawUTF8()); }
};

Lv2TestHost::Lv2TestHost (const juce::File& bundle, const juce::String& pluginUri) : lilv (std::make_unique<Lilv>())
{
    // A lambda without captures converts to the C function pointer that LV2 expects; the host
    // itself travels as the handle.
    lilv->mapFeatureData = { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<Lv2TestHost*> (h)->map (uri); } };
    lilv->unmapFeatureData = { this, [] (LV2_URID_Unmap_Handle h, LV2_URID urid)
    {
        auto* self = static_cast<Lv2TestHost*> (h);
        const std::lock_guard<std::mutex> lock (self->mapLock);
        // The pointer is used after the lock is released. That works because entries are never
        // removed and push_back on a deque does not move existing elements. An unknown number
        // gives null.
        return urid < self->urisByUrid.size() ? self->urisByUrid[urid].c_str() : static_cast<const char*> (nullptr);
    } };

    // The trailing slash marks the URI as a folder, which lilv needs to resolve the bundle's
    // relative paths.
    auto* bundleUri = lilv_new_file_uri (lilv->world, nullptr, (bundle.getFullPathName() + "/").toRawUTF8());
    lilv_world_load_bundle (lilv->world, bundleUri);
    lilv_node_free (bundleUri);

    auto* uri = lilv->uri (pluginUri);
    lilv->plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (lilv->world), uri);

    // The parameters' descriptions are in the files the manifest points to: read them now,
    // as a host does before it lists the plug-in's controls.
    if (lilv->plugin != nullptr)
        lilv_world_load_resource (lilv->world, uri);

    lilv_node_free (uri);

    // Construction still completes without a plug-in, so getError has to be checked before the
    // parameter and preset queries, which use the plug-in pointer directly.
    if (lilv->plugin == nullptr)
        error = "no plug-in " + pluginUri + " in " + bundle.getFullPathName();
}

Lv2TestHost::~Lv2TestHost() = default;

uint32_t Lv2TestHost::map (const std::string& uri)
{
    // Held over both the search and the insertion; otherwise two threads could give the same URI
    // two numbers.
    const std::lock_guard<std::mutex> lock (mapLock);

    if (const auto found = uridsByUri.find (uri); found != uridsByUri.end())
        return found->second;

    // A URID is the index of its string in the deque. Slot 0 is taken from the start, as LV2
    // reserves 0, so the first URI mapped gets 1, the next 2, and asking for the first again
    // returns 1.
    const auto urid = (uint32_t) urisByUrid.size();
    urisByUrid.push_back (uri);
    uridsByUri.emplace (uri, urid);
    return urid;
}

std::string Lv2TestHost::unmap (uint32_t urid)
{
    const std::lock_guard<std::mutex> lock (mapLock);
    // Returns a copy, unlike the plug-in's unmap callback, and an empty string for an unknown
    // number.
    return urid < urisByUrid.size() ? urisByUrid[urid] : std::string();
}

juce::StringArray Lv2TestHost::getParameterUris() const
{
    juce::StringArray uris;
    auto* writable = lilv->uri (LV2_PATCH__writable);
    auto* nodes = lilv_plugin_get_value (lilv->plugin, writable);

    LILV_FOREACH (nodes, i, nodes)
        uris.add (textOf (lilv_nodes_get (nodes, i)));

    lilv_nodes_free (nodes);
    lilv_node_free (writable);
    return uris;
}

std::optional<float> Lv2TestHost::getNumber (const juce::String& subjectUri, const juce::String& predicateUri) const
{
    auto* subject = lilv->uri (subjectUri);
    auto* predicate = lilv->uri (predicateUri);
    // The null object is a wildcard: lilv returns a value that matches subject and predicate, or
    // null.
    auto* value = lilv_world_get (lilv->world, subject, predicate, nullptr);
    std::optional<float> result;

    // Whole numbers in Turtle are integer nodes, so a default written as 1 must pass here too and
    // comes back as 1.0f. Text, URIs and missing values give an empty optional, which keeps them
    // apart from a real 0.
    if (value != nullptr && (lilv_node_is_float (value) || lilv_node_is_int (value)))
        result = lilv_node_as_float (value);

    lilv_node_free (value);
    lilv_node_free (predicate);
    lilv_node_free (subject);
    return result;
}

juce::StringArray Lv2TestHost::getPresetUris() const
{
    juce::StringArray uris;
    auto* presetClass = lilv->uri (LV2_PRESETS__Preset);
    // Finds the presets that declare they apply to this plug-in. Their contents are not read here;
    // loadPreset does that.
    auto* presets = lilv_plugin_get_related (lilv->plugin, presetClass);

    LILV_FOREACH (nodes, i, presets)
        uris.add (textOf (lilv_nodes_get (presets, i)));

    lilv_nodes_free (presets);
    lilv_node_free (presetClass);
    return uris;
}

std::vector<Lv2TestHost::ScalePoint> Lv2TestHost::getScalePoints (const juce::String& parameterUri) const
{
    std::vector<ScalePoint> points;
    auto* subject = lilv->uri (parameterUri);
    auto* scalePoint = lilv->uri (LV2_CORE__scalePoint);
    auto* label = lilv->uri (LILV_NS_RDFS "label");
    auto* value = lilv->uri (LILV_NS_RDF "value");
    auto* nodes = lilv_world_find_nodes (lilv->world, subject, scalePoint, nullptr);

    LILV_FOREACH (nodes, i, nodes)
    {
        const auto* point = lilv_nodes_get (nodes, i);
        auto* labelNode = lilv_world_get (lilv->world, point, label, nullptr);
        auto* valueNode = lilv_world_get (lilv->world, point, value, nullptr);
        // A point without a value gets -1.0e9 instead of 0, so it cannot pass for a real point at
        // 0. A missing label becomes empty text.
        points.push_back ({ textOf (labelNode), valueNode != nullptr ? lilv_node_as_float (valueNode) : -1.0e9f });
        lilv_node_free (labelNode);
        lilv_node_free (valueNode);
    }

    // Freed only after the loop, because each point is borrowed from this collection.
    lilv_nodes_free (nodes);
    lilv_node_free (value);
    lilv_node_free (label);
    lilv_node_free (scalePoint);
    lilv_node_free (subject);
    return points;
}

std::unique_ptr<Lv2TestHost::Instance> Lv2TestHost::instantiate (double sampleRate, int blockSize)
{
    if (lilv->plugin == nullptr)
        return nullptr;

    // The options carry pointers, not values, so the block length is kept in the Lilv struct
    // rather than in a local variable. Another call overwrites it.
    lilv->maxBlockLength = blockSize;
    const auto intType = map (LV2_ATOM__Int);
    lilv->options = {
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &lilv->maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), intType, &lilv->sequenceSize },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
    };
    // Set after the assignment above, which may move the vector's storage. The zeroed last entry
    // ends the list for the plug-in.
    lilv->optionsFeature.data = lilv->options.data();

    auto* instance = lilv_plugin_instantiate (lilv->plugin, sampleRate, lilv->features);

    if (instance == nullptr)
    {
        error = "the plug-in refused to instantiate";
        return nullptr;
    }

    // The constructor is private and open to this class as a friend; std::make_unique could not
    // call it.
    return std::unique_ptr<Instance> (new Instance (*this, instance, blockSize));
}

//==============================================================================
Lv2TestHost::Instance::Instance (Lv2TestHost& owner, void* lilvInstance, int size)
    : host (owner), instance (lilvInstance), blockSize (size)
{
    connectPorts();
}

Lv2TestHost::Instance::~Instance()
{
    lilv_instance_free (static_cast<LilvInstance*> (instance));
}

void Lv2TestHost::Instance::connectPorts()
{
    auto& l = *host.lilv;
    const auto numPorts = lilv_plugin_get_num_ports (l.plugin);
    auto* audioClass = l.uri (LV2_CORE__AudioPort);
    auto* controlClass = l.uri (LV2_CORE__ControlPort);
    auto* atomClass = l.uri (LV2_ATOM__AtomPort);
    auto* inputClass = l.uri (LV2_CORE__InputPort);

    // All buffers get their final size before any address is handed to the plug-in; resizing one
    // later would leave the plug-in with a dangling pointer. Entries are indexed by port number,
    // so those of non-audio ports stay empty.
    audio.resize (numPorts);
    controls.resize (numPorts, 0.0f);
    // Counted in 64-bit words: 65536 / 8 = 8192 elements.
    atomIn.assign (atomBufferBytes / sizeof (uint64_t), 0);
    atomOut.assign (atomBufferBytes / sizeof (uint64_t), 0);

    std::vector<float> defaults (numPorts, 0.0f);
    lilv_plugin_get_port_ranges_float (l.plugin, nullptr, nullptr, defaults.data());

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (l.plugin, index);
        auto* lilvInstance = static_cast<LilvInstance*> (instance);

        if (lilv_port_is_a (l.plugin, port, audioClass))
        {
            audio[index].assign ((size_t) blockSize, 0.0f);
            lilv_instance_connect_port (lilvInstance, index, audio[index].data());
        }
        else if (lilv_port_is_a (l.plugin, port, controlClass))
        {
            // lilv reports NaN for a port that declares no default; such a port starts at 0.
            controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
            lilv_instance_connect_port (lilvInstance, index, &controls[index]);
        }
        else if (lilv_port_is_a (l.plugin, port, atomClass))
        {
            // There is one buffer per direction, so atom ports of the same direction would share
            // it.
            lilv_instance_connect_port (lilvInstance, index,
                                        lilv_port_is_a (l.plugin, port, inputClass) ? atomIn.data() : atomOut.data());
        }
    }

    for (auto* node : { audioClass, controlClass, atomClass, inputClass })
        lilv_node_free (node);
}

void Lv2TestHost::Instance::activate()   { lilv_instance_activate (static_cast<LilvInstance*> (instance)); }
void Lv2TestHost::Instance::deactivate() { lilv_instance_deactivate (static_cast<LilvInstance*> (instance)); }

void Lv2TestHost::Instance::set (const juce::String& parameterUri, float value)
{
    // Setting a parameter twice before a run sends only the last value: 0.2 then 0.7 becomes one
    // event with 0.7. Events go out in the map's URI order, not in the order of the calls.
    pendingSets[parameterUri] = value;
}

void Lv2TestHost::Instance::writeInput()
{
    LV2_Atom_Forge forge;
    LV2_URID_Map* map = &host.lilv->mapFeatureData;
    lv2_atom_forge_init (&forge, map);
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atomIn.data()), atomBufferBytes);

    LV2_Atom_Forge_Frame sequence;
    // Written even when nothing is queued, so that the plug-in sees an empty sequence instead of
    // the previous block's events.
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);

    for (const auto& [uri, value] : pendingSets)
    {
        LV2_Atom_Forge_Frame object;
        // Each queued change is stamped at frame 0, the start of the block.
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, host.map (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, host.map (LV2_PATCH__property));
        lv2_atom_forge_urid (&forge, host.map (uri.toStdString()));
        lv2_atom_forge_key (&forge, host.map (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &object);
    }

    // Frames close from the inside out: each object is popped in the loop, the sequence that
    // encloses them last.
    lv2_atom_forge_pop (&forge, &sequence);
    // Each queued value is sent once; later runs do not repeat it.
    pendingSets.clear();

    // The output port's capacity, as a host announces it before each run.
    auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
    out->atom.type = host.map (LV2_ATOM__Chunk);
    // An atom's size leaves out its own 8-byte header: 65536 - 8 = 65528. This overwrites the
    // header of the previous output, so that must have been read already.
    out->atom.size = (uint32_t) (atomBufferBytes - sizeof (LV2_Atom));
}

int Lv2TestHost::Instance::readOutput()
{
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (atomOut.data());

    // writeInput left the type as Chunk, so a plug-in that wrote no sequence is recognised here
    // and nothing old is counted.
    if (sequence->atom.type != host.map (LV2_ATOM__Sequence))
        return 0;

    const auto objectType = host.map (LV2_ATOM__Object);
    const auto setType = host.map (LV2_PATCH__Set);
    const auto propertyKey = host.map (LV2_PATCH__property);
    const auto valueKey = host.map (LV2_PATCH__value);
    const auto uridType = host.map (LV2_ATOM__URID);
    const auto floatType = host.map (LV2_ATOM__Float);
    int sets = 0;

    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        if (event->body.type != objectType)
            continue;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

        if (object->body.otype != setType)
            continue;

        // Both start as null because the lookup fills in only the keys it finds; the check after
        // it depends on that.
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get (object, propertyKey, &property, valueKey, &value, 0);

        // Only float values are heard. A Set carrying another type is neither stored nor counted.
        if (property == nullptr || value == nullptr || property->type != uridType || value->type != floatType)
            continue;

        const auto uri = host.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
        // Two events for one parameter in a block leave a single entry with the later value, yet
        // both count in the returned number.
        heard[juce::String (uri)] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        ++sets;
    }

    return sets;
}

int Lv2TestHost::Instance::run()
{
    // Clears input and output ports alike, so the input is silence again even if the plug-in wrote
    // into a buffer.
    for (auto& buffer : audio)
        std::fill (buffer.begin(), buffer.end(), 0.0f);

    writeInput();
    lilv_instance_run (static_cast<LilvInstance*> (instance), (uint32_t) blockSize);
    return readOutput();
}

std::string Lv2TestHost::Instance::saveState()
{
    auto& l = *host.lilv;
    // Parameters come from the plug-in's own save function, control port values from the callback
    // below. The four nulls mean that no directories are offered for files belonging to the state.
    auto* state = lilv_state_new_from_instance (
        l.plugin, static_cast<LilvInstance*> (instance), &l.mapFeatureData, nullptr, nullptr, nullptr, nullptr,
        [] (const char* symbol, void* user, uint32_t* size, uint32_t* type) -> const void*
        {
            // The control input ports (free-wheeling, enabled) are saved with the state.
            auto& self = *static_cast<Instance*> (user);
            auto& hostLilv = *self.host.lilv;
            auto* symbolNode = lilv_new_string (hostLilv.world, symbol);
            const auto* port = lilv_plugin_get_port_by_symbol (hostLilv.plugin, symbolNode);
            lilv_node_free (symbolNode);

            if (port == nullptr)
                return nullptr;

            *size = sizeof (float);
            *type = self.host.map (LV2_ATOM__Float);
            // Points straight into the connected control values, whose storage does not move after
            // connectPorts.
            return &self.controls[lilv_port_get_index (hostLilv.plugin, port)];
        },
        this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, l.features);

    if (state == nullptr)
        return {};

    auto* text = lilv_state_to_string (l.world, &l.mapFeatureData, &l.unmapFeatureData, state,
                                       "urn:lumeno:test-session", nullptr);
    // Copied before lilv's text is freed. A failed conversion gives an empty string, as does a
    // failed save above.
    std::string result (text != nullptr ? text : "");
    lilv_free (text);
    lilv_state_free (state);
    return result;
}

bool Lv2TestHost::Instance::restoreState (const std::string& saved)
{
    auto& l = *host.lilv;
    auto* state = lilv_state_new_from_string (l.world, &l.mapFeatureData, saved.c_str());

    if (state == nullptr)
        return false;

    // Without a callback for port values, the control ports keep what they hold and only the
    // plug-in's own state is restored. The true below means that the text was parsed, not that the
    // plug-in accepted it.
    lilv_state_restore (state, static_cast<LilvInstance*> (instance), nullptr, nullptr, 0, l.features);
    lilv_state_free (state);
    return true;
}

bool Lv2TestHost::Instance::loadPreset (const juce::String& presetUri)
{
    auto& l = *host.lilv;
    auto* uri = l.uri (presetUri);
    // The preset's own data must be loaded into the world first, since the state is then built
    // from what the world holds.
    lilv_world_load_resource (l.world, uri);
    auto* state = lilv_state_new_from_world (l.world, &l.mapFeatureData, uri);
    lilv_node_free (uri);

    if (state == nullptr)
        return false;

    // As in restoreState, control port values in the preset are not applied.
    lilv_state_restore (state, static_cast<LilvInstance*> (instance), nullptr, nullptr, 0, l.features);
    lilv_state_free (state);
    return true;
}
