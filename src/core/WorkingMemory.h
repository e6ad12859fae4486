#pragma once

#include "graph/AudioGraph.h"
#include "params/AudioParam.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <vector>

namespace brc
{
/**
    Hands out the large working memory of the graph's modules (AudioModule::hasOnDemandMemory)
    while they are in use, and takes it back when they are not: effects in no slot, a sampler
    that plays no warped sample, a layer that is switched off hold none. What is in use follows
    the modules' enable switches and the other parameters they name, and the layer switching.

    prepare gives and takes at once, without a lock (the processor is being prepared). Later
    changes are handled on the message thread: a change made there is followed at its next
    message; one made on another thread (a host automating a switch from its audio thread) is
    noticed by a slow timer. Each module's memory is allocated or freed under the processor's
    callback lock, so no render sees it half made; until it has come, the module passes its
    input through.

    Threads: construction, prepare, reconcile and destruction on the message thread (prepare on
    the thread that prepares the processor); the parameter callbacks on any thread.
*/
class WorkingMemorySteward : private juce::AsyncUpdater,
                             private juce::Timer,
                             private AudioParam::Listener
{
public:
    /** Follows every module of the graph that has memory on demand. */
    WorkingMemorySteward (const AudioGraph& graph, const juce::CriticalSection& callbackLock);
    ~WorkingMemorySteward() override;

    /** Memory for exactly the modules in use, without the lock. */
    void prepare();

    /** The same for every module whose need changed, each under the callback lock. Message
        thread. */
    void reconcile();

    /** Asks for a reconcile at the next message (after a change the parameters do not show, such
        as the layer switching). Message thread. */
    void scheduleReconcile() { triggerAsyncUpdate(); }

    /** How often the timer looks for changes made off the message thread. */
    static constexpr int checkIntervalMs = 250;

private:
    void audioParamChanged (const juce::String& parameterID, int parameterIndex, float value, int source) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    const juce::CriticalSection& lock;
    std::vector<AudioModule*> modules;
    std::atomic<bool> changedElsewhere { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkingMemorySteward)
};
} // namespace brc
