#pragma once

#include <juce_events/juce_events.h>

namespace brc
{
/** True on the message thread, without the lock that juce::MessageManager::
    existsAndIsCurrentThread takes (JUCE guards its record of the message thread with a mutex,
    which the audio thread must not wait on). The record changes only when another thread
    becomes the message thread, which this system never does while audio runs. Any thread; no
    lock, no allocation. */
inline bool isMessageThread() noexcept
{
    const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && juce::Thread::getCurrentThreadId() == manager->getCurrentMessageThread();
}
} // namespace brc
