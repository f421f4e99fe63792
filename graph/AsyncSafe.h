#pragma once

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

/*  Posting work to the message thread without ever touching a destroyed object.

    Each helper holds only a weak reference, so work posted for an object that is gone by the
    time the message thread runs is dropped. None of them checks the calling thread: callers
    that may already be on the message thread do the work directly. Posting allocates, so the
    audio thread posts only on changes, never every block.

    T must be weak-referenceable (JUCE_DECLARE_WEAK_REFERENCEABLE); every Component is.
*/
namespace kelp
{
/** Runs f(object) on the message thread if the object still exists then. Any thread. */
template <typename T, typename F>
void callAsyncSafe (T* object, F&& f)
{
    juce::WeakReference<T> weak (object);
    juce::MessageManager::callAsync ([weak, fn = std::forward<F> (f)]() mutable
    {
        if (auto* live = weak.get())
            fn (live);
    });
}

/** Runs f(component) on the message thread if the component still exists and is still a T. */
template <typename T, typename F>
void callAsyncSafeComponent (T* component, F&& f)
{
    juce::WeakReference<juce::Component> weak (component);
    juce::MessageManager::callAsync ([weak, fn = std::forward<F> (f)]() mutable
    {
        if (auto* live = dynamic_cast<T*> (weak.get()))
            fn (live);
    });
}

/** Runs f(object) once on the message thread, no earlier than the delay, if the object
    still exists then. */
template <typename T, typename F>
void callDelayedSafe (int milliseconds, T* object, F&& f)
{
    juce::WeakReference<T> weak (object);
    juce::Timer::callAfterDelay (milliseconds, [weak, fn = std::forward<F> (f)]() mutable
    {
        if (auto* live = weak.get())
            fn (live);
    });
}
} // namespace kelp
