#include "core/standins/InstrumentManager.h"

namespace brc
{
InstrumentManager::InstrumentManager (Engine& ownerEngine, const juce::Identifier& id, juce::ValueTree& tree)
    : engine (ownerEngine),
      stateId (id),
      presetTree (tree)
{
    juce::ignoreUnused (engine);
}

InstrumentManager::~InstrumentManager() = default;

void InstrumentManager::addSampler (AudioModule& player)
{
    samplers.addIfNotAlreadyThere (&player);
}
} // namespace brc
