#include "library/PresetManager.h"

#include <limits>

namespace brc
{
PresetManager::PresetManager()
{
    // Old transactions are in practice never dropped: the limits only guard against runaway
    // memory use, not against a long editing session.
    undoManager.setMaxNumberOfStoredUnits (std::numeric_limits<int>::max(), 10000);
}

PresetManager::~PresetManager()
{
    *alive = false;
}

void PresetManager::addPresetStateListener (PresetStateListener* listener)
{
    if (listener != nullptr)
        presetState.addListener (listener);
}

void PresetManager::removePresetStateListener (PresetStateListener* listener)
{
    presetState.removeListener (listener);
}

void PresetManager::updatePresetState (const juce::ValueTree& newState)
{
    if (!newState.isValid())
    {
        juce::Logger::writeToLog ("PresetManager::updatePresetState refused an invalid preset state");
        return;
    }

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager != nullptr && !messageManager->isThisTheMessageThread())
    {
        // The alive flag is written and read on the message thread only, so a manager deleted
        // before the call runs is seen as gone rather than used after it was freed.
        juce::MessageManager::callAsync ([this, stillAlive = alive, newState]
                                         {
                                             if (*stillAlive)
                                                 applyPresetState (newState); });
        return;
    }

    applyPresetState (newState);
}

void PresetManager::applyPresetState (const juce::ValueTree& newState)
{
    presetState = newState;
    undoManager.clearUndoHistory();
}
} // namespace brc
