/*
 * Passes its arguments straight to SamplerFeed, which holds the state and player list.
 */
#include "core/standins/SimplerManager.h"

namespace brc
{
SimplerManager::SimplerManager (Engine& ownerEngine, const juce::Identifier& id, juce::ValueTree& tree)
    : SamplerFeed (ownerEngine, id, tree)
{
}

SimplerManager::~SimplerManager() = default;
} // namespace brc
