/*
 * A mutex-guarded count and a list of deleters sit in one registry; when the count falls to zero,
 * the whole list is taken and run in reverse, so a service goes before those registered earlier,
 * which it may still use.
 */
#include "presets/ProcessWideServices.h"

#include <mutex>
#include <vector>

namespace
{
struct Registry
{
    std::mutex mutex;
    int numLiveInstances = 0;
    std::vector<std::function<void()>> deleters;   // in creation order
};

// First callers on several threads get the same registry, since C++ initialises a function's
// static once.
Registry& getRegistry()
{
    // Never destroyed: instances and services may outlive static destruction order.
    static auto* registry = new Registry();
    return *registry;
}
} // namespace

ProcessWideServices::InstanceReference::InstanceReference()  { addInstance(); }
ProcessWideServices::InstanceReference::~InstanceReference() { removeInstance(); }

void ProcessWideServices::registerService (std::function<void()> deleteService)
{
    auto& registry = getRegistry();
    const std::lock_guard<std::mutex> lock (registry.mutex);
    registry.deleters.push_back (std::move (deleteService));
}

int ProcessWideServices::getNumLiveInstances()
{
    auto& registry = getRegistry();
    const std::lock_guard<std::mutex> lock (registry.mutex);
    return registry.numLiveInstances;
}

void ProcessWideServices::addInstance()
{
    auto& registry = getRegistry();
    const std::lock_guard<std::mutex> lock (registry.mutex);
    ++registry.numLiveInstances;
}

void ProcessWideServices::removeInstance()
{
    auto& registry = getRegistry();
    std::vector<std::function<void()>> toRun;

    {
        const std::lock_guard<std::mutex> lock (registry.mutex);

        if (--registry.numLiveInstances > 0)
            return;

        // Lifts a count that fell below zero back to it, so that the next instance counts as one.
        registry.numLiveInstances = 0;
        // The swap leaves the registry empty: each deleter runs once, and a service registered
        // while they run waits for the next fall to zero.
        toRun.swap (registry.deleters);
    }

    // Outside the lock: a service's destructor may itself look at other services.
    for (auto it = toRun.rbegin(); it != toRun.rend(); ++it)
        (*it)();
}
