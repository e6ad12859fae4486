/*
 * Ties each chain id to its child of the preset's "FXS" tree and owns the list that edits it.
 * Construction only makes the lists; presetStateReplaced then points them at a preset's trees and
 * has them bind and write their switches. getSlotModules reads the graph directly and does not
 * depend on what the slots hold.
 */
#include "dsp/effects/FXManager.h"

#include "core/Engine.h"
#include "core/Identifiers.h"
#include "graph/AudioGraph.h"

namespace brc
{
namespace
{
// This table and the next are read with the same chain number, which is also the index into the
// lists, so their orders must change together.
const char* const chainIds[FXManager::numChains] { "InsertFx-InsertFx0", "InsertFx-InsertFx1", "MasterFx-MasterFx0" };
// Addresses are stored, not copies, so filling the table does not depend on the identifiers having
// been constructed yet.
const juce::Identifier* const chainStateTypes[FXManager::numChains] { &ids::FXS_SAMPLER_ENGINE_1, &ids::FXS_SAMPLER_ENGINE_2,
                                                                     &ids::FXS_MASTER };
} // namespace

FXManager::FXManager (Engine& ownerEngine, juce::ValueTree& tree)
    : engine (ownerEngine)
{
    for (int chain = 0; chain < numChains; ++chain)
        lists[(size_t) chain] = std::make_unique<FXList> (engine, chainIds[chain], findOrCreateChainTree (tree, chain));
}

FXManager::~FXManager()
{
    for (int chain = numChains; --chain >= 0;)
        lists[(size_t) chain].reset();
}

juce::ValueTree FXManager::findOrCreateChainTree (juce::ValueTree& presetState, int chain)
{
    auto fxs = presetState.getOrCreateChildWithName (ids::FXS, nullptr);
    return fxs.getOrCreateChildWithName (*chainStateTypes[chain], nullptr);
}

FXList* FXManager::getFXList (const juce::String& chainId) const noexcept
{
    for (const auto& list : lists)
        if (list->getId() == chainId)
            return list.get();

    return lists[0].get();
}

FXList* FXManager::getFXList (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numChains) ? lists[(size_t) index].get() : nullptr;
}

std::vector<ModuleInfo> FXManager::getSlotModules (const juce::String& chainId, int slotIndex) const
{
    juce::StringArray parts;
    parts.addTokens (chainId, "-", {});

    // "InsertFx-InsertFx1" splits into exactly two parts. Only the second, the group name, is used
    // in the search, which goes through every level.
    if (parts.size() != 2)
        return {};

    static const juce::StringArray routingTypes { "OutNode", "SlotNode", "InNode", "Bypass", "Crossfader",
                                                  "OutModule", "ADSR", "KeyFollow", "Limiter" };
    const auto& groupName = parts[1];
    const auto position = juce::String (slotIndex + 1);
    std::vector<ModuleInfo> result;
    juce::StringArray taken;

    for (auto* level : engine.getGraph().getLevels())
    {
        for (auto* group : level->getGroups())
        {
            if (group->getName() != groupName)
                continue;

            for (auto* module : group->getModules())
            {
                const auto& info = module->getInfo();

                // Slot index 1 looks for ids ending in "2". The position's bypass module ends that
                // way too, so the type must be checked as well. A type already taken is skipped,
                // which leaves the first record found for it.
                if (info.id.endsWith (position) && ! routingTypes.contains (info.type) && ! taken.contains (info.type))
                {
                    taken.add (info.type);
                    result.push_back (info);
                }
            }
        }
    }

    return result;
}

void FXManager::presetStateReplaced (juce::ValueTree& newState)
{
    for (int chain = 0; chain < numChains; ++chain)
    {
        auto& list = *lists[(size_t) chain];
        // The new tree must be in place before rebuilt() runs. From here on the list's edits go
        // into the new preset, and its rename check compares against this tree.
        list.parent = findOrCreateChainTree (newState, chain);
        list.rebuilt();
        list.sendFXPresetChanged();
    }
}
} // namespace brc
