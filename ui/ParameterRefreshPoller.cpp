#include "ui/ParameterRefreshPoller.h"

ParameterRefreshPoller::~ParameterRefreshPoller()
{
    stopTimer();
}

void ParameterRefreshPoller::add (Client& client)
{
    clients.addIfNotAlreadyThere (&client);

    if (! isTimerRunning())
        startTimer (intervalMilliseconds);
}

void ParameterRefreshPoller::remove (Client& client)
{
    clients.removeFirstMatchingValue (&client);

    if (clients.isEmpty())
        stopTimer();
}

void ParameterRefreshPoller::poll()
{
    // A refresh may unbind controls; a client removed meanwhile is not visited, and one
    // skipped because the list shifted keeps its mark for the next tick.
    for (int i = 0; i < clients.size(); ++i)
    {
        auto* client = clients.getUnchecked (i);

        const auto marked = client->refreshPending.exchange (false, std::memory_order_acquire);

        if (marked || client->everyTick)
            client->refreshFromParameter();
    }
}
