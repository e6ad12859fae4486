#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Runs code later on the message thread on behalf of a component, and drops it when the
    component has been deleted meanwhile. The component's weak reference is taken and tested on
    the message thread only (JUCE's component weak references are not thread-safe).
*/
struct SafeAsyncCall
{
    /** Runs fn once, delayMs milliseconds from now, if the component still exists then.
        Message thread only (asserted); fn must not be empty. */
    template <typename T>
    static void after (int delayMs, T* component, std::function<void()> fn)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        scheduleOnMessageThread (delayMs, static_cast<juce::Component*> (component), std::move (fn));
    }

    /** The same from any thread: the request hops to the message thread first, where the weak
        reference is taken and the delay starts; the calling thread never touches the component
        (its address is only carried). When the hop arrives, the component counts as existing
        only while it is still part of a window on the desktop (found by address among the
        desktop's components and their children, nothing dereferenced before that); a component
        outside any window, or deleted meanwhile, drops the call. When the delay ends the weak
        reference is tested again. */
    template <typename T>
    static void asyncAfter (int delayMs, T* component, std::function<void()> fn)
    {
        postToMessageThread (delayMs, static_cast<juce::Component*> (component), std::move (fn));
    }

private:
    static void scheduleOnMessageThread (int delayMs, juce::Component* component, std::function<void()> fn);
    static void postToMessageThread (int delayMs, juce::Component* component, std::function<void()> fn);
};

/** Gives the tree the property when it has none (no undo, one change notification); an existing
    value, even an empty one, is left untouched and nothing is announced. Message thread. */
void ensureProperty (juce::ValueTree& tree, juce::Identifier name, juce::var value);
