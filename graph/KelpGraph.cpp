#include "graph/KelpGraph.h"

#include "graph/ParameterText.h"

#include <algorithm>
#include <functional>
#include <map>

namespace kelp
{
Graph::Graph (int numIn, int numOut)
    : Processor (numIn, numOut)
{
    innerGraph.setPlayConfigDetails (getNumNodeInputChannels(), getNumNodeOutputChannels(), sampleRate, blockSize);

    using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
    inputNode = innerGraph.addNode (std::make_unique<IO> (IO::audioInputNode));
    outputNode = innerGraph.addNode (std::make_unique<IO> (IO::audioOutputNode));
    noteInnerGraphChanged();

    auto mute = std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "mute", 1 }, "Mute", false);
    auto bypass = std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false);
    auto fadeTime = std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "fadeTime", 1 }, "Mute/Bypass Fade Time",
        juce::NormalisableRange<float> (0.0f, 1000.0f, 0.0f, 0.30103f), // 100 ms at mid-travel
        10.0f,
        kelp::floatAttributes().withLabel ("ms").withStringFromValueFunction (&oneDecimalText));

    muteParameter = mute.get();
    bypassParameter = bypass.get();
    fadeTimeParameter = fadeTime.get();

    for (auto* p : std::initializer_list<juce::RangedAudioParameter*> { mute.get(), bypass.get(), fadeTime.get() })
        p->addListener (this);

    addParameter (mute.release());
    addParameter (bypass.release());
    addParameter (fadeTime.release());
}

Graph::~Graph()
{
    masterReference.clear();

    for (auto* p : getParameters())
        p->removeListener (this);
}

//==============================================================================
void Graph::addProcessor (Processor* node)
{
    const ScopedParentLock sl (*this);

    auto added = innerGraph.addNode (std::unique_ptr<juce::AudioProcessor> (node));
    noteInnerGraphChanged();

    if (added == nullptr)
        return;

    node->nodeId = added->nodeID.uid;

    if (auto* childGraph = dynamic_cast<Graph*> (node))
        childGraphs.add (childGraph);

    node->addListener (static_cast<juce::AudioProcessorListener*> (this));
    node->prepareToPlay (sampleRate, blockSize);

    for (int i = 0; i < node->getNumControlOutputs(); ++i)
        node->setOutputConnection (i, nextControlOutputId++);
}

void Graph::connect (juce::uint32 sourceNodeId, juce::uint32 destinationNodeId,
                     int sourceChannel, int destinationChannel, int count)
{
    const ScopedParentLock sl (*this);

    using NodeID = juce::AudioProcessorGraph::NodeID;

    auto added = false;

    for (int i = 0; count <= 0 || i < count; ++i)
    {
        const Link link { sourceNodeId, sourceChannel + i, destinationNodeId, destinationChannel + i };

        // A link carried through a delay is not a direct connection the inner graph would
        // refuse as a duplicate.
        const auto known = std::any_of (links.begin(), links.end(), [&link] (const Link& l)
        {
            return l.source == link.source && l.sourceChannel == link.sourceChannel
                && l.destination == link.destination && l.destinationChannel == link.destinationChannel;
        });

        const juce::AudioProcessorGraph::Connection connection { { NodeID (sourceNodeId), sourceChannel + i },
                                                                { NodeID (destinationNodeId), destinationChannel + i } };
        if (known || ! innerGraph.addConnection (connection))
            break;

        links.push_back (link);
        added = true;
        noteInnerGraphChanged();
    }

    if (added)
        compensateLatenciesOnMessageThread();
}

void Graph::connectSeries (std::initializer_list<juce::uint32> nodeIdsInSignalOrder)
{
    const ScopedParentLock sl (*this);

    const auto* previous = nodeIdsInSignalOrder.begin();

    for (auto* next = previous + 1; next < nodeIdsInSignalOrder.end(); previous = next++)
        connect (*previous, *next, 0, 0, 2);
}

juce::Array<Processor*> Graph::getChildProcessors()
{
    const ScopedParentLock sl (*this);

    juce::Array<Processor*> children;

    for (auto* node : innerGraph.getNodes())
        if (auto* child = dynamic_cast<Processor*> (node->getProcessor()))
            children.add (child);

    return children;
}

//==============================================================================
void Graph::noteInnerGraphChanged()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        postRebuild (false);
}

void Graph::postRebuild (bool thenUpdateLatency)
{
    ++pendingRebuilds;

    // Posted by hand rather than with callAsyncSafe: a message that could not be posted
    // (no message manager, or it is shutting down) must not stay counted as outstanding.
    juce::WeakReference<Graph> weak (this);

    const auto posted = juce::MessageManager::callAsync ([weak, thenUpdateLatency]
    {
        if (auto* g = weak.get())
        {
            g->rebuildInnerGraphNow (true);

            if (thenUpdateLatency)
                g->updateLatency (true);

            --g->pendingRebuilds;
        }
    });

    if (! posted)
        --pendingRebuilds;
}

void Graph::rebuildInnerGraphNow (bool mayRestructure)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    const ScopedParentLock sl (*this);

    compensateLatencies (mayRestructure);

    if (restructurePending && ! mayRestructure)
        postRebuild (false);

    rebuildInnerGraphSynchronously();
}

void Graph::rebuildInnerGraphSynchronously()
{
    // JUCE 7.0.5 offers no public rebuild; a synchronous topology update on the message
    // thread is one. There are never illegal connections to remove: connect() only makes
    // connections the graph accepted.
    innerGraph.removeIllegalConnections (juce::AudioProcessorGraph::UpdateKind::sync);
}

void Graph::compensateLatenciesOnMessageThread()
{
    // Off the message thread, the rebuilds just posted set the delays.
    if (juce::MessageManager::existsAndIsCurrentThread() && compensateLatencies (true))
        rebuildInnerGraphSynchronously();
}

bool Graph::compensateLatencies (bool mayRestructure)
{
    restructurePending = false;

    // The latency at each node's output, counted from the graph's input along the links, as
    // the inner graph counts it; the delays' own latencies are left out.
    std::map<juce::uint32, int> outputLatency;

    std::function<int (juce::uint32)> inputLatency;
    const std::function<int (juce::uint32)> latencyAfter = [&] (juce::uint32 nodeId)
    {
        if (const auto found = outputLatency.find (nodeId); found != outputLatency.end())
            return found->second;

        const auto* node = innerGraph.getNodeForId (juce::AudioProcessorGraph::NodeID (nodeId));
        const auto latency = inputLatency (nodeId) + (node != nullptr ? node->getProcessor()->getLatencySamples() : 0);
        outputLatency[nodeId] = latency;
        return latency;
    };

    inputLatency = [&] (juce::uint32 nodeId)
    {
        auto latest = 0;

        for (const auto& link : links)
            if (link.destination == nodeId)
                latest = juce::jmax (latest, latencyAfter (link.source));

        return latest;
    };

    auto changed = false, restructured = false;

    std::vector<std::pair<juce::uint32, juce::uint32>> pairs;   // source and destination, each once

    for (const auto& link : links)
        if (std::find (pairs.begin(), pairs.end(), std::make_pair (link.source, link.destination)) == pairs.end())
            pairs.emplace_back (link.source, link.destination);

    for (const auto& pair : pairs)
    {
        auto existing = std::find_if (compensations.begin(), compensations.end(), [&pair] (const Compensation& c)
        {
            return c.source == pair.first && c.destination == pair.second;
        });

        std::vector<int> channels;

        for (const auto& link : links)
            if (link.source == pair.first && link.destination == pair.second)
                channels.push_back (link.sourceChannel);

        std::sort (channels.begin(), channels.end());
        channels.erase (std::unique (channels.begin(), channels.end()), channels.end());

        const auto delay = inputLatency (pair.second) - latencyAfter (pair.first);

        if (existing != compensations.end())
        {
            if (existing->delay->getDelay() != delay)
            {
                existing->delay->setDelay (delay);
                changed = true;
            }

            // A delay that lacks a newly linked channel is replaced by a wider one; until
            // then that channel's link is direct and the inner graph delays it.
            if (existing->channels == channels)
                continue;
        }
        else if (delay == 0)
        {
            continue;
        }

        if (! mayRestructure)
        {
            restructurePending = true;
            continue;
        }

        auto node = std::make_unique<CompensationDelay> ((int) channels.size());
        node->setRateAndBufferSizeDetails (sampleRate, blockSize);
        node->prepareToPlay (sampleRate, blockSize);
        node->setDelay (delay);
        auto* raw = node.get();
        const auto added = innerGraph.addNode (std::move (node));

        if (added == nullptr)
            continue;

        if (existing != compensations.end())
        {
            innerGraph.removeNode (juce::AudioProcessorGraph::NodeID (existing->delayNodeId));
            compensations.erase (existing);
        }

        compensations.push_back ({ pair.first, pair.second, added->nodeID.uid, channels, raw });
        restructured = true;
    }

    // Every edit of the routes rebuilds on the message thread, the last one with all the
    // delays set; a delay set without an edit still needs a rebuild.
    const auto edited = mayRestructure && routeLinks();

    return (changed || restructured) && ! edited;
}

bool Graph::routeLinks()
{
    using Connection = juce::AudioProcessorGraph::Connection;
    using NodeID = juce::AudioProcessorGraph::NodeID;

    std::vector<Connection> wanted;

    for (const auto& link : links)
    {
        const auto compensation = std::find_if (compensations.begin(), compensations.end(), [&link] (const Compensation& c)
        {
            return c.source == link.source && c.destination == link.destination;
        });

        if (compensation == compensations.end())
        {
            wanted.push_back ({ { NodeID (link.source), link.sourceChannel }, { NodeID (link.destination), link.destinationChannel } });
            continue;
        }

        const auto k = (int) (std::find (compensation->channels.begin(), compensation->channels.end(), link.sourceChannel)
                              - compensation->channels.begin());
        const NodeID delayNode (compensation->delayNodeId);
        wanted.push_back ({ { NodeID (link.source), link.sourceChannel }, { delayNode, k } });
        wanted.push_back ({ { delayNode, k }, { NodeID (link.destination), link.destinationChannel } });
    }

    std::sort (wanted.begin(), wanted.end());
    wanted.erase (std::unique (wanted.begin(), wanted.end()), wanted.end());

    auto edited = false;

    // New routes first, so that no link is ever missing from a rebuilt graph.
    for (const auto& connection : wanted)
        if (! innerGraph.isConnected (connection))
            edited = innerGraph.addConnection (connection) || edited;

    for (const auto& connection : innerGraph.getConnections())
        if (! std::binary_search (wanted.begin(), wanted.end(), connection))
            edited = innerGraph.removeConnection (connection) || edited;

    return edited;
}

bool Graph::hasPendingRebuild()
{
    if (pendingRebuilds.load() > 0)
        return true;

    // Asked before every offline block, outside the state lock on purpose: a busy lock means
    // an edit of the graph is under way, which counts as pending, so the caller's bounded
    // wait asks again rather than blocking. The nested graphs are kept in a list of their
    // own rather than found among all the nodes.
    if (const auto* parentLock = getParentLock())
    {
        const juce::ScopedTryLock tryLock (*parentLock);

        if (! tryLock.isLocked())
            return true;

        return anyChildGraphHasPendingRebuild();
    }

    return anyChildGraphHasPendingRebuild();
}

bool Graph::anyChildGraphHasPendingRebuild()
{
    for (auto* childGraph : childGraphs)
        if (childGraph->hasPendingRebuild())
            return true;

    return false;
}

bool Graph::waitForPendingRebuilds (int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMilliseconds);

    while (hasPendingRebuild())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

//==============================================================================
int Graph::computeFadeSamples() const
{
    const auto fadeSeconds = fadeTimeParameter->get() / 1000.0f;
    return (int) std::floor ((double) fadeSeconds * sampleRate);
}

float Graph::dryTarget() const
{
    return (bypassParameter->get() && ! muteParameter->get()) ? 1.0f : 0.0f;
}

float Graph::wetTarget() const
{
    return (muteParameter->get() || bypassParameter->get()) ? 0.0f : 1.0f;
}

void Graph::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    const ScopedParentLock sl (*this);

    sampleRate = newSampleRate;
    blockSize = maximumBlockSize;

    const auto fadeSamples = computeFadeSamples();
    dryGain.reset (fadeSamples);
    wetGain.reset (fadeSamples);

    const auto numChannels = juce::jmax (getNumNodeInputChannels(), getNumNodeOutputChannels());
    const auto numDelayed = juce::jmin (getNumNodeInputChannels(), getNumNodeOutputChannels());

    dryDelay.prepare (numDelayed, blockSize);

    // Every channel of a block (extra channels included) passes through dryBuffer, so it
    // is sized for all of them and makeCopyOf never reallocates on the audio thread.
    dryBuffer.setSize (numChannels, blockSize);
    prerollBuffer.setSize (numChannels, innerLatency);

    innerGraph.setPlayConfigDetails (getNumNodeInputChannels(), getNumNodeOutputChannels(), sampleRate, blockSize);
    innerGraph.prepareToPlay (sampleRate, blockSize);
    noteInnerGraphChanged();

    // The nodes have just been prepared at the new rate.
    compensateLatenciesOnMessageThread();

    reset();
}

void Graph::releaseResources()
{
    const ScopedParentLock sl (*this);
    innerGraph.releaseResources();
    noteInnerGraphChanged();
}

void Graph::reset()
{
    const ScopedParentLock sl (*this);

    dryGain.setCurrentAndTargetValue (dryTarget());
    wetGain.setCurrentAndTargetValue (wetTarget());
    dryDelay.clear();
    prerollPending = false;

    for (auto* node : innerGraph.getNodes())
        node->getProcessor()->reset();
}

void Graph::setNonRealtime (bool isNonRealtime) noexcept
{
    const ScopedParentLock sl (*this);
    Processor::setNonRealtime (isNonRealtime);
    innerGraph.setNonRealtime (isNonRealtime);
}

//==============================================================================
void Graph::parameterValueChanged (int parameterIndex, float)
{
    const ScopedParentLock sl (*this);

    if (parameterIndex == fadeTimeParameter->getParameterIndex())
    {
        const auto fadeSamples = computeFadeSamples();
        dryGain.reset (fadeSamples);
        wetGain.reset (fadeSamples);
        return;
    }

    if (parameterIndex != bypassParameter->getParameterIndex() && parameterIndex != muteParameter->getParameterIndex())
        return;

    dryGain.setTargetValue (dryTarget());
    wetGain.setTargetValue (wetTarget());

    if (! muteParameter->get() && ! bypassParameter->get())
    {
        // The wet path is about to be heard again: start it from a clean state, primed with
        // recent input so that it does not fade in from silence.
        for (auto* node : innerGraph.getNodes())
            node->getProcessor()->reset();

        if (innerLatency > 0)
            prerollPending = true;
    }
}

void Graph::audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails& details)
{
    const ScopedParentLock sl (*this);

    if (! details.latencyChanged)
        return;

    // Perhaps inside the inner graph's own rebuild (a node prepared there reports its new
    // latency): delays may be set here, but not added.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        rebuildInnerGraphNow (false);
        updateLatency (true);
        return;
    }

    postRebuild (true);
}

void Graph::updateLatency (bool recursive)
{
    const ScopedParentLock sl (*this);

    if (recursive)
    {
        std::function<void (Processor&)> walk = [&walk] (Processor& node)
        {
            for (auto* child : node.getChildProcessors())
            {
                if (auto* childGraph = dynamic_cast<Graph*> (child))
                    childGraph->updateLatency (false);

                walk (*child);
            }
        };

        walk (*this);
    }

    const auto previousLatency = innerLatency;
    innerLatency = innerGraph.getLatencySamples();
    setLatencySamples (innerLatency);

    const auto wantedMaximum = 2 * (blockSize + innerLatency);

    if (dryDelay.getMaximumDelay() < wantedMaximum)
        dryDelay.setMaximumDelay (wantedMaximum);

    // Clearing the delay when nothing changed would drop a bypassed graph out for a whole
    // latency's worth of samples.
    if (innerLatency != previousLatency || dryDelay.getDelay() != (float) innerLatency)
    {
        dryDelay.clear();
        dryDelay.setDelay ((float) juce::jlimit (0, dryDelay.getMaximumDelay(), innerLatency));
    }

    if (prerollBuffer.getNumSamples() != innerLatency)
        prerollBuffer.setSize (juce::jmax (getNumNodeInputChannels(), getNumNodeOutputChannels()), innerLatency);
}

//==============================================================================
void Graph::processInnerGraph (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Offline, JUCE's graph would sleep until the message thread rebuilt it, while we hold
    // the state lock that the rebuild needs. The owner waits for the rebuild before taking
    // the lock; should it not have, this block's wet path stays silent instead.
    if (innerGraph.isNonRealtime() && pendingRebuilds.load() > 0)
    {
        for (int ch = 0; ch < juce::jmin (buffer.getNumChannels(), getNumNodeOutputChannels()); ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());
        return;
    }

    innerGraph.processBlock (buffer, midi);
}

void Graph::runPreroll (int numChannels)
{
    prerollPending = false;

    if (innerLatency <= 0 || prerollBuffer.getNumSamples() < innerLatency)
        return;

    const auto numDelayed = juce::jmin (getNumNodeInputChannels(), getNumNodeOutputChannels());
    const auto prerollChannels = juce::jmin (numChannels, prerollBuffer.getNumChannels());

    for (int ch = 0; ch < prerollChannels; ++ch)
    {
        if (ch < numDelayed)
            dryDelay.readRecent (ch, prerollBuffer.getWritePointer (ch), innerLatency);
        else
            prerollBuffer.clear (ch, 0, innerLatency);
    }

    dryDelay.setDelay ((float) innerLatency);

    juce::MidiBuffer noMidi;

    for (int offset = 0; offset < innerLatency;)
    {
        const auto length = juce::jmin (innerLatency - offset, blockSize);
        juce::AudioBuffer<float> piece (prerollBuffer.getArrayOfWritePointers(), prerollChannels, offset, length);
        processInnerGraph (piece, noMidi);
        offset += length;
    }
}

void Graph::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const ScopedParentLock sl (*this);

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto inCh = getNumNodeInputChannels();
    const auto outCh = juce::jmin (getNumNodeOutputChannels(), numChannels);
    const auto muted = muteParameter->get();
    const auto bypassed = bypassParameter->get();
    const auto ramping = dryGain.isSmoothing() || wetGain.isSmoothing();

    if (innerLatency > 0 && prerollPending)
        runPreroll (numChannels);

    // The dry path is heard while it fades, muted or bypassed, and passes the channels the
    // graph has no output for; otherwise only the delay's history needs this block.
    const auto dryHeard = ramping || muted || bypassed;
    const auto dryNeeded = dryHeard || numChannels > getNumNodeOutputChannels();

    if (dryNeeded)
        dryBuffer.makeCopyOf (buffer, true);

    if (innerLatency > 0)
    {
        const auto numDelayed = juce::jmin (outCh, inCh, dryBuffer.getNumChannels());

        for (int start = 0; start < numSamples; start += dryDelay.getMaximumBlock())
        {
            const auto length = juce::jmin (numSamples - start, dryDelay.getMaximumBlock());

            for (int ch = 0; ch < numDelayed; ++ch)
            {
                dryDelay.write (ch, buffer.getReadPointer (ch, start), length);

                if (dryHeard)
                    dryDelay.readDelayed (ch, dryBuffer.getWritePointer (ch, start), length);
            }
        }

        if (dryHeard)
            for (int ch = inCh; ch < outCh; ++ch)
                dryBuffer.clear (ch, 0, numSamples);
    }

    if (ramping)
    {
        processInnerGraph (buffer, midi);

        for (int s = 0; s < numSamples; ++s)
        {
            const auto dry = dryGain.getNextValue();
            const auto wet = wetGain.getNextValue();

            for (int ch = 0; ch < outCh; ++ch)
                buffer.setSample (ch, s, buffer.getSample (ch, s) * wet + dryBuffer.getSample (ch, s) * dry);
        }
    }
    else if (muted)
    {
        for (int ch = 0; ch < outCh; ++ch)
            buffer.clear (ch, 0, numSamples);
    }
    else if (bypassed)
    {
        for (int ch = 0; ch < outCh; ++ch)
            buffer.copyFrom (ch, 0, dryBuffer, ch, 0, numSamples);
    }
    else
    {
        processInnerGraph (buffer, midi);
    }

    for (int ch = getNumNodeOutputChannels(); ch < numChannels; ++ch)
        buffer.copyFrom (ch, 0, dryBuffer, ch, 0, numSamples);
}
} // namespace kelp
