/*
 * Adds no behaviour of its own: registration and the state id come from SamplerFeed.
 */
#include "core/standins/InstrumentManager.h"

namespace brc
{
InstrumentManager::InstrumentManager (Engine& ownerEngine, const juce::Identifier& id, juce::ValueTree& tree)
    : SamplerFeed (ownerEngine, id, tree)
{
}

InstrumentManager::~InstrumentManager() = default;
} // namespace brc
