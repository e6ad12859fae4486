#pragma once

#include <juce_events/juce_events.h>

namespace brc
{
/** Waits up to timeoutMs for the pool to hold no job, serving the message loop in 5 ms steps
    when called on the message thread (so that jobs handing results over to it can finish),
    sleeping otherwise. False on time-out. Any thread; blocks. */
inline bool waitForPoolJobs (juce::ThreadPool& pool, int timeoutMs)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (pool.getNumJobs() > 0)
    {
        if (juce::Time::getMillisecondCounter() > until)
            return false;

        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
            mm->runDispatchLoopUntil (5);
        else
            juce::Thread::sleep (5);
    }

    return true;
}
} // namespace brc
