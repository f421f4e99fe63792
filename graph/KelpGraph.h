#pragma once

#include "graph/CompensationDelay.h"
#include "graph/KelpProcessor.h"
#include "graph/LatencyDelay.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <vector>

namespace kelp
{
/*  A node that holds other nodes in a juce::AudioProcessorGraph.

    Nodes are added with addProcessor and wired channel by channel with connect. Three
    parameters of its own:
      "mute"     outputs silence;
      "bypass"   outputs the input delayed by the inner graph's latency, so it stays in step
                 with the processed signal;
      "fadeTime" milliseconds (0..1000) over which every switch of mute or bypass
                 cross-fades; the ramp is floor(fadeTime / 1000 * sampleRate) samples.
    Latency changes of inner nodes are carried upwards: the graph re-reads the inner graph's
    latency on the message thread and reports it with setLatencySamples.

    Paths of different latency into a node are lined up as juce::AudioProcessorGraph does,
    by delaying the earlier ones to the latest, but with a CompensationDelay of its own on
    the links from one node to another (block copies instead of the graph's per-sample
    delays). The delays are hidden inner nodes, not children: they are set again whenever
    the inner graph is rebuilt for a latency change; one that is missing is added only from
    the message thread's own turn (never inside a rebuild), and until then the inner graph
    compensates that link itself, so paths stay aligned throughout.

    Locking: every operation with a body takes the parent's state lock.

    The audio thread never waits for the message thread while holding that lock. JUCE's
    graph, when asked to process offline before its deferred rebuild has run, sleeps until
    the message thread has rebuilt it; and the rebuild prepares the nodes, which need the
    state lock. So the graph counts the rebuilds it has asked the message thread for, skips
    its inner graph while one is outstanding offline, and offers waitForPendingRebuilds()
    for the owner to call before it takes its lock.
*/
class Graph : public Processor,
              private juce::AudioProcessorListener,
              private juce::AudioProcessorParameter::Listener
{
public:
    Graph (int numInputBuses, int numOutputBuses);
    ~Graph() override;

    //==============================================================================
    /** Takes ownership of the node, adds it to the inner graph, writes its nodeId and
        prepares it at the graph's current rate and block size. */
    void addProcessor (Processor* node);

    /** Connects count consecutive channel pairs, stopping at the first pair that cannot
        be made (pairs made before it stay). Use inputNode / outputNode for the graph's
        own input and output channels. */
    void connect (juce::uint32 sourceNodeId, juce::uint32 destinationNodeId,
                  int sourceChannel, int destinationChannel, int count);

    /** Stereo links from each node to the next, in order. */
    void connectSeries (std::initializer_list<juce::uint32> nodeIdsInSignalOrder);

    juce::Array<Processor*> getChildProcessors() override;

    /** Re-reads the inner graph's latency and reports it; with recursive, first updates
        every nested graph. Message thread. */
    void updateLatency (bool recursive);

    /** True while a rebuild that this graph or a nested one asked the message thread for
        has not run yet. Any thread. */
    bool hasPendingRebuild();

    /** Waits, without holding any lock, until no rebuild is outstanding or the timeout
        passes. Returns true when nothing is outstanding. For an owner that is about to
        render offline; never call it with the state lock held. */
    bool waitForPendingRebuilds (int timeoutMilliseconds);

    juce::uint32 getInputNodeId() const noexcept  { return inputNode->nodeID.uid; }
    juce::uint32 getOutputNodeId() const noexcept { return outputNode->nodeID.uid; }

    juce::AudioParameterBool* getMuteParameter() const noexcept     { return muteParameter; }
    juce::AudioParameterBool* getBypassParameter() const noexcept override { return bypassParameter; }
    juce::AudioParameterFloat* getFadeTimeParameter() const noexcept { return fadeTimeParameter; }

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    void reset() override;
    void setNonRealtime (bool isNonRealtime) noexcept override;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails& details) override;

    int computeFadeSamples() const;
    float dryTarget() const;
    float wetTarget() const;

    /** After a change to the inner graph: JUCE rebuilds at once on the message thread and
        defers the rebuild otherwise; a deferred one is counted until it has run. */
    void noteInnerGraphChanged();
    /** Asks the message thread to rebuild the inner graph (and then update the latency),
        counting the request until it has run. */
    void postRebuild (bool thenUpdateLatency);
    /** Sets the compensation delays, then rebuilds. With mayRestructure, also adds missing
        delays; without it (inside a rebuild) posts a rebuild that will. Message thread. */
    void rebuildInnerGraphNow (bool mayRestructure);

    /** A link as connect() made it; the inner graph may carry it through a delay. */
    struct Link
    {
        juce::uint32 source;
        int sourceChannel;
        juce::uint32 destination;
        int destinationChannel;
    };

    /** The delay on the links from one node to another, and the source channels it carries
        (its channel k carries channels[k]). */
    struct Compensation
    {
        juce::uint32 source, destination, delayNodeId;
        std::vector<int> channels;
        CompensationDelay* delay;
    };

    /** Sets each compensation delay to what the current latencies ask for and, with
        mayRestructure (message thread, outside any rebuild), adds the delays that are missing
        and routes the links through them; those edits rebuild the inner graph. Returns true
        when a delay changed that no edit has rebuilt for yet. A missing delay it may not add
        is left to the inner graph and sets restructurePending. Under the state lock. */
    bool compensateLatencies (bool mayRestructure);
    /** compensateLatencies (true) and the rebuild it asks for, on the message thread; elsewhere
        the rebuild already posted does it. */
    void compensateLatenciesOnMessageThread();
    void rebuildInnerGraphSynchronously();
    /** Makes the inner graph's connections carry every link, through its delay if it has one.
        Returns true when it changed a connection. */
    bool routeLinks();

    void runPreroll (int numChannels);
    void processInnerGraph (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    juce::AudioParameterBool* muteParameter = nullptr;
    juce::AudioParameterBool* bypassParameter = nullptr;
    juce::AudioParameterFloat* fadeTimeParameter = nullptr;

    double sampleRate = 44100.0;
    int blockSize = 1024;
    int innerLatency = 0;
    bool prerollPending = false;

    juce::SmoothedValue<float> dryGain, wetGain;
    LatencyDelay dryDelay;
    juce::AudioBuffer<float> dryBuffer;
    // Sized whenever the latency or the channel count changes, so a switch back to the wet
    // path replays recent input without allocating on the audio thread.
    juce::AudioBuffer<float> prerollBuffer;

    std::atomic<int> pendingRebuilds { 0 };

    juce::AudioProcessorGraph innerGraph;
    juce::AudioProcessorGraph::Node::Ptr inputNode, outputNode;

    bool anyChildGraphHasPendingRebuild();

    juce::Array<Graph*> childGraphs;   // the nodes that are graphs, owned by innerGraph
    std::vector<Link> links;
    std::vector<Compensation> compensations;
    bool restructurePending = false;
    juce::int64 nextControlOutputId = 1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Graph)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Graph)
};
} // namespace kelp
