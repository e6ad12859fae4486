#include "core/standins/SimplerManager.h"

namespace brc
{
SimplerManager::SimplerManager (Engine& ownerEngine, const juce::Identifier& id, juce::ValueTree& tree)
    : engine (ownerEngine),
      stateId (id),
      presetTree (tree)
{
    juce::ignoreUnused (engine);
}

SimplerManager::~SimplerManager() = default;

void SimplerManager::addSampler (AudioModule& player)
{
    samplers.addIfNotAlreadyThere (&player);
}
} // namespace brc
