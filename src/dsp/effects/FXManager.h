#pragma once

#include "dsp/effects/FXList.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <memory>
#include <vector>

namespace brc
{
class Engine;

/**
    The instance's three effect chains, in the order "InsertFx-InsertFx0" (the preset's
    "FXS_SAMPLER_ENGINE_1"), "InsertFx-InsertFx1" ("FXS_SAMPLER_ENGINE_2"), both holding the
    insert effect types, and "MasterFx-MasterFx0" ("FXS_MASTER", the master effect types).

    The chains live in the "FXS" child of the preset state; a preset without it (or without one
    of its three children) gets them, empty and without an undo step, when the chains bind to it.

    The engine tells the manager of a new preset state itself, after the parameters have taken
    the new preset's values (a preset-state listener registered here would hear of it before
    the parameters re-bind, and the switches it wrote would land in the old preset's tree).

    Thread: message thread. The engine's parameter manager and graph must outlive the manager.
*/
class FXManager
{
public:
    static constexpr int numChains = 3;

    /** Finds or creates "FXS" and its three children (no undo) and makes the three lists; the
        slots exist but are bound only by the first presetStateReplaced. */
    FXManager (Engine& engine, juce::ValueTree& presetTree);

    /** Master chain first, then insert chain 1, then insert chain 0. */
    ~FXManager();

    /** The chain with exactly that id; any other text gives insert chain 0. */
    FXList* getFXList (const juce::String& chainId) const noexcept;

    /** Chain 0..2 in the order above; null outside. */
    FXList* getFXList (int index) const noexcept;

    /** One record per effect type available at the slot position of the chain ("InsertFx-
        InsertFx0", slot index 0 gives the eight insert types of position 1), in graph order;
        empty for a chain id that is not "<level>-<group>". For the "Swap Effect" menus. */
    std::vector<ModuleInfo> getSlotModules (const juce::String& chainId, int slotIndex) const;

    /** The chains follow a new preset state: each list takes its child of the new "FXS" (made
        when missing), rebinds, writes its switches with source 2 and posts "FXRebuilt", then
        "FXPresetChanged". Slot parameters keep the values the preset brought. */
    void presetStateReplaced (juce::ValueTree& newState);

private:
    static juce::ValueTree findOrCreateChainTree (juce::ValueTree& presetState, int chain);

    Engine& engine;
    std::array<std::unique_ptr<FXList>, numChains> lists;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXManager)
};
} // namespace brc
