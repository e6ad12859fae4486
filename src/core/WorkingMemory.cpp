/*
 * Compares what each on-demand module wants with what it holds, and gives or takes memory where
 * the two differ. Parameter callbacks only ask for that pass: on the message thread through an
 * async update, elsewhere through a flag the timer polls. The module list is filled once, at
 * construction.
 */
#include "core/WorkingMemory.h"
#include "core/MessageThread.h"

namespace brc
{
WorkingMemorySteward::WorkingMemorySteward (const AudioGraph& graph, const juce::CriticalSection& callbackLock)
    : lock (callbackLock)
{
    juce::Array<AudioParam*> params;

    for (auto* module : graph.getAllModules())
    {
        if (! module->hasOnDemandMemory())
            continue;

        modules.push_back (module);
        module->addWorkingMemoryParams (params);
    }

    for (auto* param : params)
        param->addListener (this);

    startTimer (checkIntervalMs);
}

WorkingMemorySteward::~WorkingMemorySteward()
{
    stopTimer();
    cancelPendingUpdate();
    stopListeningToAllParams();
}

void WorkingMemorySteward::prepare()
{
    for (auto* module : modules)
        module->setWorkingMemory (module->wantsWorkingMemory());
}

void WorkingMemorySteward::reconcile()
{
    for (auto* module : modules)
    {
        const bool wanted = module->wantsWorkingMemory();

        if (wanted != module->hasWorkingMemory())
        {
            // Staged before the lock is taken, so this step adds nothing to the time the lock is
            // held.
            if (wanted)
                module->stageWorkingMemory();

            const juce::ScopedLock held (lock);
            module->setWorkingMemory (wanted);
        }
    }
}

void WorkingMemorySteward::audioParamChanged (const juce::String&, int, float, int)
{
    // The parameter's listener lock is held here: the work waits for the next message.
    if (brc::isMessageThread())
        triggerAsyncUpdate();
    else
        changedElsewhere.store (true, std::memory_order_relaxed);
}

void WorkingMemorySteward::handleAsyncUpdate()
{
    reconcile();
}

void WorkingMemorySteward::timerCallback()
{
    if (changedElsewhere.load (std::memory_order_relaxed))
    {
        // Cleared before the pass: a change arriving during reconcile sets the flag again for the
        // next tick, where clearing afterwards would lose it.
        changedElsewhere.store (false, std::memory_order_relaxed);
        reconcile();
    }
}
} // namespace brc
