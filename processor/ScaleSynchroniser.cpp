/*
 * Keeps one packed scale word in step with the host's key, scale type and note switches and with
 * the corrector's note switches. An edit goes through changeScale, which computes the next word
 * from the current one under scaleLock, stores it and then writes the switches, at once or later
 * from the message thread. Those writes call back into rootOrTypeChanged and noteSwitchChanged on
 * the same thread, where the suppression list makes them leave the word alone. scaleGeneration
 * tells a push that the word has changed since it was read.
 */
#include "processor/ScaleSynchroniser.h"

#include "pitch/PitchCorrector.h"
#include "processor/ParameterEdits.h"

#include <algorithm>

using Scales = PackedScales;

ScaleSynchroniser::ScaleSynchroniser (const LumenoParameters& hostParameters,
                                      juce::ChangeBroadcaster& scaleChangeBroadcaster)
    : parameters (hostParameters),
      changeBroadcaster (scaleChangeBroadcaster)
{
    scaleSyncSuppressors.reserve (8);
}

//==============================================================================
ScaleSynchroniser::ScopedSuppression::ScopedSuppression (ScaleSynchroniser& owner)
    : synchroniser (owner)
{
    const juce::ScopedLock sl (synchroniser.scaleLock);
    synchroniser.beginScaleSyncSuppression();
}

// Has to run on the thread that built the object, because the hold is looked up by the current
// thread's id.
ScaleSynchroniser::ScopedSuppression::~ScopedSuppression()
{
    const juce::ScopedLock sl (synchroniser.scaleLock);
    synchroniser.endScaleSyncSuppression();
}

void ScaleSynchroniser::beginScaleSyncSuppression()
{
    scaleSyncSuppressors.push_back (juce::Thread::getCurrentThreadId());
}

void ScaleSynchroniser::endScaleSyncSuppression()
{
    // Holds nest: a setScale inside a ScopedSuppression puts the same id in the list twice. Taking
    // out just one entry keeps the thread suppressed until the outer hold ends too.
    const auto found =
        std::find (scaleSyncSuppressors.begin(), scaleSyncSuppressors.end(), juce::Thread::getCurrentThreadId());

    if (found != scaleSyncSuppressors.end())
        scaleSyncSuppressors.erase (found);
}

// The caller holds scaleLock, which guards the list; the lambdas below call this from inside
// changeScale's lock.
bool ScaleSynchroniser::isScaleSyncOnForThisThread() const
{
    return scaleSyncFromParameters.load()
           && std::find (scaleSyncSuppressors.begin(), scaleSyncSuppressors.end(), juce::Thread::getCurrentThreadId())
                  == scaleSyncSuppressors.end();
}

//==============================================================================
void ScaleSynchroniser::setScale (PackedScale newScale)
{
    changeScale (ScalePush::now, [newScale] (PackedScale) -> std::optional<PackedScale> { return newScale; });
}

void ScaleSynchroniser::rootOrTypeChanged()
{
    const auto fromSwitches = [this] (PackedScale current) -> std::optional<PackedScale>
    {
        if (! isScaleSyncOnForThisThread())
            return std::nullopt;

        const auto root = parameters.paramScaleRoot->getIndex();
        const auto type = parameters.paramScaleType->getIndex();
        // D Major, root 2 and type 0: 0xAB5 rotated left by 2 gives 0xAD6, packed as 0x00020AD6.
        // For Custom the current mask stays, and just the root and type fields change.
        return Scales::packScale (Scales::maskForScale (type, root, Scales::getNoteMask (current)), root, type);
    };

    changeScale (deferredPushOffTheMessageThread(), fromSwitches);
}

void ScaleSynchroniser::noteSwitchChanged (int note)
{
    const auto on = lumeno::isOn (*parameters.paramNoteEnable[(size_t) note]);

    const auto withTheNoteSwitched = [this, note, on] (PackedScale current) -> std::optional<PackedScale>
    {
        const auto mask = Scales::getNoteMask (current);

        // A switch that already agrees with the mask leaves the word and its generation as they
        // are.
        if (! isScaleSyncOnForThisThread() || (((mask >> note) & 1) != 0) == on)
            return std::nullopt;

        // Switching C# off in the initial 0x05000FFF clears bit 1 and sets type 6, which gives
        // 0x06000FFD. The root field is kept.
        return Scales::packScale (mask ^ (1 << note), Scales::getRoot (current), Scales::custom);
    };

    changeScale (deferredPushOffTheMessageThread(), withTheNoteSwitched);
}

PackedScale ScaleSynchroniser::scaleFromParameters() const
{
    const auto root = parameters.paramScaleRoot->getIndex();
    const auto type = parameters.paramScaleType->getIndex();
    int switches = 0;

    for (int n = 0; n < Scales::numNotes; ++n)
        if (lumeno::isOn (*parameters.paramNoteEnable[(size_t) n]))
            switches |= 1 << n;

    // The switches count here for Custom; a named scale takes its mask from the template and
    // Chromatic takes all notes, whatever the switches say.
    return Scales::packScale (Scales::maskForScale (type, root, switches), root, type);
}

//==============================================================================
ScaleSynchroniser::ScalePush ScaleSynchroniser::deferredPushOffTheMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread() ? ScalePush::now : ScalePush::deferred;
}

template <typename Compute>
void ScaleSynchroniser::changeScale (ScalePush push, Compute&& compute)
{
    {
        const juce::ScopedLock sl (scaleLock);
        const std::optional<PackedScale> next = compute (scale.load());

        if (! next.has_value())
            return;

        // Word and generation change under one lock, so a push that reads both gets a matching
        // pair.
        scale = *next;
        ++scaleGeneration;

        if (push == ScalePush::now)
            beginScaleSyncSuppression();
    }

    if (push == ScalePush::deferred)
    {
        // Called inside the listener call of a key, scale type or note switch that another
        // thread changed (host automation): writing the other switches from here would take
        // their listener locks inside this one's, while the message thread may take them
        // the other way round. The corrector follows at once; the switches, from the
        // message thread.
        pushScaleToCorrector (scale.load());
        // Requests made before the message thread gets to them merge into one update. That is
        // enough, because pushDeferredScale writes the newest scale, not the one of this call.
        deferredScalePush.triggerAsyncUpdate();
        return;
    }

    // The writes below set off the parameters' reactions on this thread, which must not
    // rebuild the scale from a half-written set of switches: they are ignored until the
    // writes are done. Another thread's edits meanwhile still count.
    pushScaleToParameters();

    {
        const juce::ScopedLock sl (scaleLock);
        endScaleSyncSuppression();
    }

    changeBroadcaster.sendChangeMessage();
}

void ScaleSynchroniser::pushDeferredScale()
{
    {
        const juce::ScopedLock sl (scaleLock);
        beginScaleSyncSuppression();
    }

    pushScaleToParameters();

    {
        const juce::ScopedLock sl (scaleLock);
        endScaleSyncSuppression();
    }

    changeBroadcaster.sendChangeMessage();
}

void ScaleSynchroniser::pushScaleToCorrector (PackedScale target)
{
    if (pitchCorrector == nullptr)
        return;

    // setKeyDetectionActive merely stores its flag, so the corrector's switches take it up at the
    // next push.
    for (int n = 0; n < Scales::numNotes; ++n)
        lumeno::setNodeSwitch (*pitchCorrector->getNoteEnableParameter (n),
                               keyDetectionActive.load() || ((Scales::getNoteMask (target) >> n) & 1) != 0);
}

void ScaleSynchroniser::pushScaleToParameters()
{
    if (parameters.paramScaleRoot == nullptr || pitchCorrector == nullptr) // before init
        return;

    for (;;)
    {
        PackedScale target;
        juce::uint32 generation;

        {
            const juce::ScopedLock sl (scaleLock);
            target = scale.load();
            generation = scaleGeneration;
        }

        lumeno::setHostIndex (*parameters.paramScaleRoot, Scales::getRoot (target));
        lumeno::setHostIndex (*parameters.paramScaleType, Scales::getScaleType (target));
        pushScaleToCorrector (target);

        for (int n = 0; n < Scales::numNotes; ++n)
            lumeno::setHostIndex (*parameters.paramNoteEnable[(size_t) n],
                                  ((Scales::getNoteMask (target) >> n) & 1) != 0 ? 1 : 0);

        // Another thread that changed the scale meanwhile may have had its writes
        // overtaken by these: write the newest scale again.
        const juce::ScopedLock sl (scaleLock);

        // If generation 5 was read and another thread's edit has made it 6, the loop runs again
        // with the new word, and setHostIndex writes just the switches that still differ.
        if (generation == scaleGeneration)
            return;
    }
}
