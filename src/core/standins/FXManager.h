// The least form of the effect manager until the effect chain is built: the three chains exist,
// in their fixed order, with the effect types each may hold, and all are empty.

#pragma once

#include "core/standins/FXList.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <memory>

namespace brc
{
class Engine;

/**
    The instance's three effect chains, in the order "InsertFx-InsertFx0",
    "InsertFx-InsertFx1" (both holding the insert effect types) and "MasterFx-MasterFx0" (the
    master effect types). The preset's effect trees are not read yet.

    Thread: message thread.
*/
class FXManager
{
public:
    static constexpr int numChains = 3;

    FXManager (Engine& engine, juce::ValueTree& presetTree);
    ~FXManager();

    /** Chain 0..2 in the order above; null outside. */
    FXList* getFXList (int index) const noexcept;

private:
    Engine& engine;
    juce::ValueTree& presetTree; // the preset manager's live tree
    std::array<std::unique_ptr<FXList>, numChains> lists;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXManager)
};
} // namespace brc
