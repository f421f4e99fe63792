#pragma once

#include "processor/LumenoParameters.h"

#include <atomic>
#include <optional>
#include <vector>

class PitchCorrector;

/*  The product's scale and the switches that follow it. `scale` is what the corrector
    snaps to; the key, scale type and twelve note switches among the host parameters
    follow it, and editing them changes it (while `scaleSyncFromParameters` is on).

    scaleLock guards every read-modify-write of the word and the sync bookkeeping, never a
    callout; the parameter writes that follow a change are repeated until no other change
    came in meanwhile, so overlapping changes from several threads end with every switch
    equal to the final scale.

    Threads: setScale and the parameter reactions run on any thread. A key, scale type or
    note switch changed off the message thread (host automation) changes the scale and the
    corrector at once and brings the other switches into line from the message thread: only
    the message thread ever writes one host parameter inside another's listener call, so
    their listener locks are never taken in opposite orders. The change message is sent
    after every change, and arrives on the message thread.
*/
class ScaleSynchroniser
{
public:
    ScaleSynchroniser (const LumenoParameters& hostParameters, juce::ChangeBroadcaster& scaleChangeBroadcaster);

    /** The corrector whose note switches follow the scale; set once the graph is built. */
    void setCorrector (PitchCorrector* corrector) noexcept { pitchCorrector = corrector; }

    PackedScale getScale() const noexcept { return scale.load(); }

    /** While on, editing the key, scale type or a note switch rebuilds the scale. The
        synchroniser's own writes of those switches are kept from doing so per thread (see
        ScopedSuppression), so nothing turns it off. */
    bool isSyncingFromParameters() const noexcept { return scaleSyncFromParameters.load(); }

    /** While set, the corrector's note switches are all on, whatever the scale. */
    bool isKeyDetectionActive() const noexcept { return keyDetectionActive.load(); }
    void setKeyDetectionActive (bool active) noexcept { keyDetectionActive = active; }

    /** Makes newScale the scale, brings the key, scale type and note switches (of the host
        and of the corrector) into line and sends the change message. */
    void setScale (PackedScale newScale);

    /** The reaction to a change of the key or the scale type. */
    void rootOrTypeChanged();

    /** The reaction to a change of the note switch of that pitch class. */
    void noteSwitchChanged (int note);

    /** The scale that the key, scale type and note switches describe. */
    PackedScale scaleFromParameters() const;

    /** Keeps this thread's writes of the switches from rebuilding the scale while it
        lives (a state restore writes them all, one by one); edits that other threads make
        meanwhile still do. */
    class ScopedSuppression
    {
    public:
        explicit ScopedSuppression (ScaleSynchroniser& owner);
        ~ScopedSuppression();

    private:
        ScaleSynchroniser& synchroniser;
        JUCE_DECLARE_NON_COPYABLE (ScopedSuppression)
    };

private:
    enum class ScalePush
    {
        now,
        deferred
    };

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

    const LumenoParameters& parameters;
    juce::ChangeBroadcaster& changeBroadcaster;
    PitchCorrector* pitchCorrector = nullptr;

    std::atomic<PackedScale> scale { PackedScales::initialScale };
    std::atomic<bool> scaleSyncFromParameters { true };
    std::atomic<bool> keyDetectionActive { false };

    juce::CriticalSection scaleLock;
    std::vector<juce::Thread::ThreadID> scaleSyncSuppressors; // under scaleLock; a thread per hold
    juce::uint32 scaleGeneration = 0;                         // under scaleLock

    struct DeferredScalePush : juce::AsyncUpdater
    {
        explicit DeferredScalePush (ScaleSynchroniser& s)
            : synchroniser (s)
        {
        }
        ~DeferredScalePush() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { synchroniser.pushDeferredScale(); }
        ScaleSynchroniser& synchroniser;
    };

    DeferredScalePush deferredScalePush { *this };

    JUCE_DECLARE_NON_COPYABLE (ScaleSynchroniser)
};
