// The least form of the effect manager until the effect chain is built: the three chains exist,
// in their fixed order, with the effect types each may hold, read their slots from the preset and
// keep the graph's slot switches in step with them.

#pragma once

#include "core/standins/FXList.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <memory>

namespace brc
{
class Engine;

/**
    The instance's three effect chains, in the order "InsertFx-InsertFx0" (the preset's
    "FXS_SAMPLER_ENGINE_1"), "InsertFx-InsertFx1" ("FXS_SAMPLER_ENGINE_2"), both holding the
    insert effect types, and "MasterFx-MasterFx0" ("FXS_MASTER", the master effect types).

    Every slot position of the graph sums one module per effect type and a bypass; the manager
    keeps exactly one of them on per position (see brc::FXList), when it is built and whenever a
    preset replaces the state, so that empty chains pass the sound through. A preset without
    "FXS" has empty chains; the manager does not add the tree.

    Thread: message thread. The engine's parameter manager must exist when the manager is built
    and outlive it.
*/
class FXManager
{
public:
    static constexpr int numChains = 3;

    /** Builds the chains on the live preset tree and writes their slot switches (source 2, the
        stored values of the preset; the engine's start-up then clears the undo history). */
    FXManager (Engine& engine, juce::ValueTree& presetTree);
    ~FXManager();

    /** Chain 0..2 in the order above; null outside. */
    FXList* getFXList (int index) const noexcept;

    /** The chains follow a new preset state: each reads its slots from the new tree and writes
        its switches with source 2, then announces "FXRebuilt". The engine calls this once the
        parameters hold the new preset's values (it hears of a new preset after every manager),
        so the switches written here are the ones that stay. */
    void presetStateReplaced (juce::ValueTree& newState);

private:
    void bindChains (const juce::ValueTree& presetState);

    Engine& engine;
    juce::ValueTree& presetTree; // the preset manager's live tree
    std::array<std::unique_ptr<FXList>, numChains> lists;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXManager)
};
} // namespace brc
