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
    // A client's tick may add or remove clients: one removed meanwhile is not visited, and
    // one skipped because the list shifted is visited at the next tick.
    for (int i = 0; i < clients.size(); ++i)
        clients.getUnchecked (i)->refreshTick();
}
