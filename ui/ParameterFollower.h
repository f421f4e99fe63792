#pragma once

#include "ui/ParameterRefreshPoller.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>

/*  Follows parameters on behalf of an owner (a control, a panel, the editor) and tells it of
    their changes on the message thread.

    This object, never its owner, is the listener that the parameters call, and the thread
    that changes a parameter touches nothing but this object's flags. So no other thread ever
    reaches an owner whose parts are being destroyed: a host may automate while a window
    closes. JUCE tells a parameter's listeners while holding the parameter's listener lock,
    which removeListener takes too, so once stop() returns no call is running on any thread
    and none will come; a change marked but not yet told is dropped. The destructor stops.

    A change made on another thread is told by the shared ParameterRefreshPoller within one
    tick, at most once per parameter and tick, however many came. A change made on the
    message thread is told at once, or at the next tick when the owner asks for it.

    The followed parameters belong to one processor: their indices tell them apart.

    Message thread, except the parameters' calls.
*/
class ParameterFollower final : private juce::AudioProcessorParameter::Listener,
                                private ParameterRefreshPoller::Client
{
public:
    enum class MessageThreadChanges
    {
        toldAtOnce,
        toldAtNextTick
    };

    /** onChange is given the changed parameter's index. */
    ParameterFollower (std::function<void (int parameterIndex)> onChange, MessageThreadChanges);
    ~ParameterFollower() override;

    /** Follows these parameters, after stopping. Nulls are left out. */
    void follow (std::initializer_list<juce::AudioProcessorParameter*> parametersToFollow);
    void follow (const juce::Array<juce::AudioProcessorParameter*>& parametersToFollow);

    /** Stops following: see above. */
    void stop();

    /** Lets go of the parameters without touching them: their processor has been deleted. */
    void forget();

    bool isFollowing() const noexcept { return ! parameters.isEmpty(); }

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void refreshFromParameter() override;

    /** Any thread. */
    void mark (int parameterIndex) noexcept;

    std::function<void (int)> onChange;
    const MessageThreadChanges messageThreadChanges;
    juce::Array<juce::AudioProcessorParameter*> parameters;
    std::unique_ptr<std::atomic<bool>[]> pending;   // by parameter index
    int numPending = 0;
    juce::SharedResourcePointer<ParameterRefreshPoller> poller;

    JUCE_DECLARE_NON_COPYABLE (ParameterFollower)
};
