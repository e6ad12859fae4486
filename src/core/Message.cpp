#include "core/Message.h"

#include <algorithm>
#include <memory>

namespace brc
{
void MessageBroadcaster::addListener (brc::MessageListener* listener, bool async)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock sl (lock);

    if (async)
        asyncListeners.add (listener);
    else
        syncListeners.add (listener);
}

void MessageBroadcaster::removeListener (brc::MessageListener* listener)
{
    const juce::ScopedLock sl (lock);
    asyncListeners.removeValue (listener);
    syncListeners.removeValue (listener);
}

void MessageBroadcaster::sendMessage (Message* message, int mode)
{
    if (message == nullptr)
        return;

    if (mode == sendPosted)
    {
        postMessage (message);
        return;
    }

    std::unique_ptr<Message> owned (message);

    if (mode == sendNow)
        deliver (*owned, syncListeners, true);
}

void MessageBroadcaster::handleMessage (const juce::Message& message)
{
    if (auto* busMessage = dynamic_cast<const Message*> (&message))
        deliver (*busMessage, asyncListeners, false);
}

void MessageBroadcaster::deliver (const Message& message, ListenerSet& set, bool holdLockDuringCall)
{
    // The sets are ordered by address, so walking upwards from the last listener served visits
    // every listener present at its turn exactly once, whatever the listeners add or remove
    // while they are called, and without copying the set.
    brc::MessageListener* previous = nullptr;

    for (;;)
    {
        const juce::ScopedLock sl (lock);

        // First element whose address is above the previous one.
        auto* const found = previous == nullptr ? set.begin() : std::upper_bound (set.begin(), set.end(), previous);

        if (found == set.end())
            return;

        auto* next = *found;
        previous = next;

        if (holdLockDuringCall)
        {
            next->messageReceived (message);
        }
        else
        {
            const juce::ScopedUnlock su (lock);
            next->messageReceived (message);
        }
    }
}

AsyncUpdaterWithMessage::~AsyncUpdaterWithMessage()
{
    cancelPendingUpdate();
}

void AsyncUpdaterWithMessage::triggerAsyncUpdateWithMessage (const Message& message)
{
    {
        const juce::ScopedLock sl (pendingLock);
        pendingMessage.tree = message.tree;
    }

    triggerAsyncUpdate();
}

void AsyncUpdaterWithMessage::handleAsyncUpdate()
{
    juce::ValueTree latest;

    {
        const juce::ScopedLock sl (pendingLock);
        latest = pendingMessage.tree;
    }

    const Message local (latest);
    listeners.call ([&local] (Listener& l)
                    { l.handleAsyncMessage (local); });
}
} // namespace brc
