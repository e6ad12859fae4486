/*
 * Delays a callback on the message thread and runs it only if a component is still there. A
 * request from any other thread first passes a lookup by address, then takes the same path as a
 * direct one: a weak reference held through the delay. A small helper fills in missing value tree
 * properties.
 */
#include "ui/toolkit/controls/SafeAsyncCall.h"

namespace
{
// Compares addresses only and never dereferences wanted, so a pointer to a deleted component may
// be passed.
bool containsComponent (const juce::Component& root, const juce::Component* wanted)
{
    if (&root == wanted)
        return true;

    for (int i = 0; i < root.getNumChildComponents(); ++i)
        if (containsComponent (*root.getChildComponent (i), wanted))
            return true;

    return false;
}

bool isInAWindow (const juce::Component* component)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* top = desktop.getComponent (i))
            if (containsComponent (*top, component))
                return true;

    return false;
}
} // namespace

void SafeAsyncCall::scheduleOnMessageThread (int delayMs, juce::Component* component, std::function<void()> fn)
{
    jassert (fn != nullptr);
    juce::WeakReference<juce::Component> weak (component);

    juce::Timer::callAfterDelay (delayMs, [weak, fn = std::move (fn)]
    {
        if (weak.get() != nullptr && fn)
            fn();
    });
}

void SafeAsyncCall::postToMessageThread (int delayMs, juce::Component* component, std::function<void()> fn)
{
    jassert (fn != nullptr);

    // mutable lets the lambda move fn on instead of copying it.
    juce::MessageManager::callAsync ([delayMs, component, fn = std::move (fn)]() mutable
    {
        if (component == nullptr || ! isInAWindow (component))
            return;

        scheduleOnMessageThread (delayMs, component, std::move (fn));
    });
}

void ensureProperty (juce::ValueTree& tree, juce::Identifier name, juce::var value)
{
    if (! tree.hasProperty (name))
        tree.setProperty (name, value, nullptr);
}
