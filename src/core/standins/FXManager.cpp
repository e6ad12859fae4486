#include "core/standins/FXManager.h"

#include "core/Identifiers.h"

namespace brc
{
FXManager::FXManager (Engine& ownerEngine, juce::ValueTree& tree)
    : engine (ownerEngine),
      presetTree (tree)
{
    juce::ignoreUnused (engine, presetTree);
    lists[0] = std::make_unique<FXList> ("InsertFx-InsertFx0", InsertEffectTypes);
    lists[1] = std::make_unique<FXList> ("InsertFx-InsertFx1", InsertEffectTypes);
    lists[2] = std::make_unique<FXList> ("MasterFx-MasterFx0", MasterEffectTypes);
}

FXManager::~FXManager() = default;

FXList* FXManager::getFXList (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numChains) ? lists[(size_t) index].get() : nullptr;
}
} // namespace brc
