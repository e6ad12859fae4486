/*
 * Owns the effect chains and ties each to its subtree of the preset. Construction and preset
 * replacement both go through bindChains, which hands a chain its slots and then has it rewrite
 * its switches. The chains reach parameters through a lookup that calls back into the engine.
 */
#include "core/standins/FXManager.h"

#include "core/Engine.h"
#include "core/Identifiers.h"

namespace brc
{
namespace
{
// Indexed like lists, so the two orders must match. Holding addresses means the identifiers need
// not be constructed before this array.
const juce::Identifier* const chainStateTypes[FXManager::numChains] { &ids::FXS_SAMPLER_ENGINE_1, &ids::FXS_SAMPLER_ENGINE_2,
                                                                     &ids::FXS_MASTER };
} // namespace

FXManager::FXManager (Engine& ownerEngine, juce::ValueTree& tree)
    : engine (ownerEngine),
      presetTree (tree)
{
    const auto lookup = [this] (const juce::String& id) { return engine.getParam (id); };

    lists[0] = std::make_unique<FXList> ("InsertFx-InsertFx0", InsertEffectTypes, lookup);
    lists[1] = std::make_unique<FXList> ("InsertFx-InsertFx1", InsertEffectTypes, lookup);
    lists[2] = std::make_unique<FXList> ("MasterFx-MasterFx0", MasterEffectTypes, lookup);

    // The lists must exist by now, because bindChains dereferences them.
    bindChains (presetTree);
}

FXManager::~FXManager() = default;

FXList* FXManager::getFXList (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numChains) ? lists[(size_t) index].get() : nullptr;
}

void FXManager::presetStateReplaced (juce::ValueTree& newState)
{
    bindChains (newState);

    // Announced after every chain is bound, so a listener does not meet one chain updated and
    // another still on the old preset.
    for (auto& list : lists)
        list->sendFXRebuilt();
}

void FXManager::bindChains (const juce::ValueTree& presetState)
{
    // Without FXS this is an invalid tree whose child lookups are invalid too, so the chains count
    // zero slots and switch their bypasses on.
    const auto fxs = presetState.getChildWithName (ids::FXS);

    for (int chain = 0; chain < numChains; ++chain)
    {
        auto& list = *lists[(size_t) chain];
        list.setState (fxs.getChildWithName (*chainStateTypes[chain]));
        list.updateModuleOnParams (ParamChangeSource::presetBinding);
    }
}
} // namespace brc
