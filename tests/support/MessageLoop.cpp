/*
 * Gives tests one place to run the message loop, forwarding to the render helpers or straight to
 * JUCE.
 */
#include "support/MessageLoop.h"

#include "MessagePump.h"

namespace lumeno::test
{
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    return lumeno::render::pumpMessagesUntil (condition, timeoutMilliseconds);
}

void pumpMessagesFor (int milliseconds)
{
    // Zero gives pending messages a turn without waiting for later ones.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool drainMessages (int timeoutMilliseconds)
{
    return lumeno::render::drainMessageQueue (timeoutMilliseconds);
}
} // namespace lumeno::test
