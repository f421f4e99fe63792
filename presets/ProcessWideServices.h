#pragma once

#include <functional>

/*  Lifetime of the services that every plug-in instance of a host process shares (settings
    file, preset folder watcher, instance groups, graphics and fonts).

    Each service registers itself here when it is created; every live processor holds an
    InstanceReference. When the last reference goes, every registered service is deleted,
    newest first, and a later instance creates them anew. A service created while no
    instance lives stays until the next time the last instance goes (or until JUCE shuts
    down, for services that are juce::DeletedAtShutdown).

    Thread safety: every function may be called from any thread. Deleters run on the thread
    that drops the last reference, with no lock of this class held.
*/
class ProcessWideServices
{
public:
    /** Counts one live plug-in instance for as long as it exists. */
    class InstanceReference
    {
    public:
        InstanceReference();
        ~InstanceReference();

        InstanceReference (const InstanceReference&) = delete;
        InstanceReference& operator= (const InstanceReference&) = delete;
    };

    /** Called by a service right after it was created, with the function that deletes it.
        The function must cope with the service being gone already. */
    static void registerService (std::function<void()> deleteService);

    static int getNumLiveInstances();

private:
    static void addInstance();
    static void removeInstance();
};
